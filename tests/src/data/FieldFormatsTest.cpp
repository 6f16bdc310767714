// The display and entry handlers of TdmRadical: texts typed in and the values
// stored, values stored and the texts shown, and the checks with the message
// each failure shows.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/DateTime.h"
#include "platform/db/Fields.h"
#include "tests/src/data/DataFixture.h"
#include "tests/support/vcl/DialogAnswerer.h"

namespace {

using SetText = void (TdmRadical::*)(TField*, const std::string&);
using GetText = void (TdmRadical::*)(TField*, std::string&, bool);
using Validate = void (TdmRadical::*)(TField*);

// Fixture with an in-memory dataset holding one field per stored type (text, date, float, integer)
// and one appended record. Typed, Shown and Checked each call a TdmRadical handler, given as a
// member pointer, against a field of that record.
class FieldFormatsTest : public DataModuleTest {
protected:
    FieldFormatsTest() {
        values = new TClientDataSet(dm);
        values->SetName("cdsValues");
        TFieldDefs& defs = values->FieldDefs();
        defs.Add("TXT", TFieldType::ftString, 20);
        defs.Add("DAT", TFieldType::ftDate);
        defs.Add("PCT", TFieldType::ftFloat);
        defs.Add("SEC", TFieldType::ftInteger);
        // CreateDataSet must run before Append. Append leaves the record in insert state, and the
        // checks rely on that: ChecksRunOnlyWhileEditing posts the record first and then sees
        // TimeFieldValidate do nothing.
        values->CreateDataSet();
        values->Append();
    }

    // The stored value after typing `text` with the handler.
    Variant Typed(SetText handler, const std::string& text, const char* field = "TXT") {
        TField* f = values->FieldByName(field);
        // std::invoke with a member pointer and *dm amounts to (dm->*handler)(s, t), so SetText
        // goes through the handler rather than the field's default conversion.
        f->OnSetText = [this, handler](TField* s, const std::string& t) { std::invoke(handler, *dm, s, t); };
        f->SetText(text);
        // Clears the hook so the field goes back to plain text entry. If SetText throws, as in
        // DurationsAreStoredAsSeconds, this line is skipped, but the next Typed call replaces the
        // hook anyway.
        f->OnSetText = nullptr;
        return f->Value();
    }
    // The text shown for a stored value.
    std::string Shown(GetText handler, const Variant& stored, const char* field = "TXT") {
        TField* f = values->FieldByName(field);
        f->SetValue(stored);
        // A sentinel: a handler that writes nothing returns "unchanged", while one that writes an
        // empty text returns "".
        std::string text = "unchanged";
        // Every call passes true for the bool parameter of the GetText signature.
        std::invoke(handler, *dm, f, text, true);
        return text;
    }
    // The message code a check shows for the stored text ("" when it passes).
    std::string Checked(Validate handler, const std::string& stored) {
        TField* f = values->FieldByName("TXT");
        f->SetAsString(stored);
        // MessageCodes keeps growing through a test, so the count taken here lets only a message
        // added by this check be reported.
        const size_t before = MessageCodes().size();
        TDialogAnswerer answerer;
        // Answers OK to any dialog the check opens, so a failing check shows its message and the
        // test does not block.
        answerer.Click("OK");
        try {
            std::invoke(handler, *dm, f);
        } catch (const EAbort&) {
            const auto codes = MessageCodes();
            // An abort that adds no code returns a marker text, so it can never pass as the empty
            // "passed" result.
            return codes.size() > before ? codes.back() : "abort without a message";
        }
        return "";
    }
    // Sets the date order and separator on the data module. The date, year-month, month-day and
    // year handlers and masks in these tests all change with these two values.
    void Order(int order, const char* separator) {
        dm->DateFormatType = order;
        dm->DateSeparator = separator;
    }

    TClientDataSet* values = nullptr;
};

TEST_F(FieldFormatsTest, EditMasksFollowTheDateOrderAndSeparator) {
    const struct {
        int order;
        const char* sep;
        const char *date, *ym, *md, *year;
    } cases[] = {
        {1, "/", "9999/99/99;1; ", "9999/99;1; ", "99/99;1; ", "9999;1; "},
        {2, "/", "99/99/9999;1; ", "99/9999;1; ", "99/99;1; ", "9999;1; "},
        {3, "-", "99-99-9999;1; ", "99-9999;1; ", "99-99;1; ", "9999;1; "},
        {4, ".", "99.99.99;1; ", "99.99;1; ", "99.99;1; ", "99;1; "},
        {5, "/-", "999/99/99;1; ", "999/99;1; ", "99/99;1; ", "999;1; "},   // only the first character counts
        {0, "/", "/99/99;1; ", "/99;1; ", "99/99;1; ", ";1; "},
    };
    // The year part has four digits in orders 1 to 3, two in order 4, three in order 5 and none in
    // order 0; order 0 keeps the separator but drops the year digits. The month-day mask is "99" +
    // separator + "99" in every order.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        Order(c.order, c.sep);
        std::string date, ym, md, year;
        dm->DateFieldEditMask(date);
        dm->YMFieldEditMask(ym);
        dm->MDFieldEditMask(md);
        dm->YearFieldEditMask(year);
        EXPECT_EQ(date, c.date);
        EXPECT_EQ(ym, c.ym);
        EXPECT_EQ(md, c.md);
        EXPECT_EQ(year, c.year);
    }
    // These three masks do not depend on the order. The duration mask allows four hour digits,
    // which matches SecondFldSetText refusing "10000:00:00".
    std::string mask;
    dm->TimeFieldEditMask(mask);
    EXPECT_EQ(mask, "99:99;1; ");
    dm->PercentFieldEditMask(mask);
    EXPECT_EQ(mask, "###.##%;1; ");
    dm->SecondFieldEditMask(mask);
    EXPECT_EQ(mask, "9999:99:99;1; ");
}

TEST_F(FieldFormatsTest, NumberFormatsByDigits) {
    const struct {
        int digits;
        const char* format;
    } cases[] = {{0, "#,##0.#######"}, {2, "#,##0.00"}, {11, "#,##0.00000000000"}, {15, "#,##0.00000000000"},
                 {-1, "kept"}};
    // Digits 0 gives seven optional decimals, and 2 or 11 give that many fixed zeros. Fifteen is
    // capped at eleven zeros. A negative count leaves the text as passed in.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        std::string format = "kept";
        dm->NumberFieldDisplayFormat(format, c.digits);
        EXPECT_EQ(format, c.format);
    }
    std::string edit;
    dm->NumberFieldEditFormat(edit);
    // The edit format has no thousands grouping and seven optional decimals.
    EXPECT_EQ(edit, "##0.#######");
}

TEST_F(FieldFormatsTest, DatesTypedInEachOrderAreStoredAsText) {
    const struct {
        int order;
        const char* sep;
        const char* typed;
        const char* stored;
    } cases[] = {
        {1, "/", "2024/03/05", "20240305"},  {2, "/", "03/05/2024", "20240305"},
        {3, "-", "05-03-2024", "20240305"},  {4, "/", "113/03/05", "20240305"},
        {5, "/", "113/3/5", "20240305"},     {5, "/", "001/01/01", "19120101"},   // the era counts from 1912
        {1, "/", "    /  /  ", ""},          {1, "/", "2024/00/05", ""},
        {1, "", "20240305", "20240305"},
    };
    // Every order stores yyyymmdd text. Order 3 reads "05-03-2024" as day, month, year. Order 4
    // adds 1911 to the year, so 113 + 1911 = 2024, and order 5 also takes unpadded parts. A blank
    // mask or month 00 stores "", and an empty separator reads the eight digits as they are.
    for (const auto& c : cases) {
        // The order alone is not unique here, so the trace names the typed text as well.
        SCOPED_TRACE(std::to_string(c.order) + " " + c.typed);
        Order(c.order, c.sep);
        EXPECT_EQ(Typed(&TdmRadical::DateFieldSetText, c.typed).AsString(), c.stored);
    }
}

TEST_F(FieldFormatsTest, DatesAreShownInEachOrder) {
    const struct {
        int order;
        const char* sep;
        const char* shown;
    } cases[] = {{1, "/", "2024/03/05"}, {2, "/", "03/05/2024"}, {3, "-", "05-03-2024"},
                 {4, "/", "113/03/05"},  {5, ".", "113.03.05"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        Order(c.order, c.sep);
        // Text and real date values give the same output, so the handler reads both the yyyymmdd
        // string and the date field.
        EXPECT_EQ(Shown(&TdmRadical::DateFieldGetText, "20240305"), c.shown);
        EXPECT_EQ(Shown(&TdmRadical::DateFieldGetText, EncodeDate(2024, 3, 5), "DAT"), c.shown);
    }
    Order(4, "/");
    // In order 4, 1912 - 1911 = 1 is shown as "01", while order 5 showed 113 with three digits.
    EXPECT_EQ(Shown(&TdmRadical::DateFieldGetText, "19120101"), "01/01/01") << "at least two digits";
    EXPECT_EQ(Shown(&TdmRadical::DateFieldGetText, Variant::Null()), "");
    Order(1, "/");
    // An eight-digit date is shown with a zero time. A 14-digit value shows its hh, mm and ss, and
    // both cases show milliseconds as 000.
    EXPECT_EQ(Shown(&TdmRadical::DateTimeFieldGetText, "20240305"), "2024/03/05 00:00:00:000");
    EXPECT_EQ(Shown(&TdmRadical::DateTimeFieldGetText, "20240305140501"), "2024/03/05 14:05:01:000");
}

TEST_F(FieldFormatsTest, DateFieldsTakeADateOrBecomeNull) {
    Order(3, "-");
    // On a real date field the typed date is stored as a date. A blank mask or month 13 stores
    // null and raises nothing.
    EXPECT_EQ(Typed(&TdmRadical::DateFieldSetText, "05-03-2024", "DAT").AsDate(), EncodeDate(2024, 3, 5));
    EXPECT_TRUE(Typed(&TdmRadical::DateFieldSetText, "  -  -    ", "DAT").IsNull());
    EXPECT_TRUE(Typed(&TdmRadical::DateFieldSetText, "05-13-2024", "DAT").IsNull());
}

TEST_F(FieldFormatsTest, DateChecksKeepTheStoredRange) {
    const struct {
        const char* stored;
        const char* code;
    } cases[] = {{"17530101", ""},         {"17521231", "E/000005"}, {"99991231", ""},
                 {"20240230", "E/000005"}, {"20240229", ""},         {"", ""}};
    // Dates from 1753-01-01 to 9999-12-31 pass, and the day before that range fails. 2024-02-29
    // passes because 2024 is a leap year, 2024-02-30 fails, and an empty text passes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(Checked(&TdmRadical::DateFieldValidate, c.stored), c.code);
    }
}

TEST_F(FieldFormatsTest, TimesTypedShownAndChecked) {
    // Times are stored as four-digit hhmm text. Unpadded parts are zero-filled (" 9: 5" becomes
    // "0905"), a non-numeric hour becomes 00, and a blank mask stores null.
    EXPECT_EQ(Typed(&TdmRadical::TimeFieldSetText, "14:05").AsString(), "1405");
    EXPECT_EQ(Typed(&TdmRadical::TimeFieldSetText, " 9: 5").AsString(), "0905");
    EXPECT_EQ(Typed(&TdmRadical::TimeFieldSetText, "ab:05").AsString(), "0005");
    EXPECT_TRUE(Typed(&TdmRadical::TimeFieldSetText, "  :  ").IsNull());
    EXPECT_EQ(Shown(&TdmRadical::TimeFieldGetText, "1405"), "14:05");
    EXPECT_EQ(Shown(&TdmRadical::TimeFieldGetText, Variant::Null()), "");
    const struct {
        const char* stored;
        const char* code;
    } cases[] = {{"2359", ""}, {"0000", ""}, {"2460", "E/100187"}, {"2400", "E/100187"}, {"125", "E/100187"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(Checked(&TdmRadical::TimeFieldValidate, c.stored), c.code);
    }
    // Non-digits in the stored time raise EConvertError instead of showing a message, so Checked
    // lets it through.
    EXPECT_THROW(Checked(&TdmRadical::TimeFieldValidate, "1x05"), EConvertError);
}

TEST_F(FieldFormatsTest, DaysAndMonths) {
    // The day is trimmed and padded to two digits, and blank stores null. A non-numeric month
    // throws EConvertError out of SetText.
    EXPECT_EQ(Typed(&TdmRadical::DayFieldSetText, " 5 ").AsString(), "05");
    EXPECT_EQ(Typed(&TdmRadical::MonthFieldSetText, "12").AsString(), "12");
    EXPECT_TRUE(Typed(&TdmRadical::DayFieldSetText, "  ").IsNull());
    EXPECT_THROW(Typed(&TdmRadical::MonthFieldSetText, "x"), EConvertError);
    const struct {
        Validate check;
        const char* stored;
        const char* code;
    } cases[] = {
        {&TdmRadical::DayFieldValidate, "01", ""},          {&TdmRadical::DayFieldValidate, "31", ""},
        {&TdmRadical::DayFieldValidate, "00", "E/000005"},  {&TdmRadical::DayFieldValidate, "32", "E/000005"},
        {&TdmRadical::MonthFieldValidate, "12", ""},        {&TdmRadical::MonthFieldValidate, "13", "E/100002"},
        {&TdmRadical::MonthFieldValidate, "00", "E/100002"},
    };
    // Days must be 1 to 31 and months 1 to 12. Each bound's neighbour fails with its own code.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(Checked(c.check, c.stored), c.code);
    }
}

TEST_F(FieldFormatsTest, MonthDaysFollowTheOrder) {
    Order(1, "/");
    // Month-day is always stored as mmdd. In order 1 it is typed month first; after the switch to
    // order 3 it is typed and shown day first.
    EXPECT_EQ(Typed(&TdmRadical::MDFieldSetText, "3/5").AsString(), "0305");
    EXPECT_EQ(Shown(&TdmRadical::MDFieldGetText, "0305"), "03/05");
    EXPECT_TRUE(Typed(&TdmRadical::MDFieldSetText, "  /  ").IsNull());
    Order(3, "-");
    EXPECT_EQ(Typed(&TdmRadical::MDFieldSetText, "05-03").AsString(), "0305");
    EXPECT_EQ(Shown(&TdmRadical::MDFieldGetText, "0305"), "05-03");
    {
        // FixedClock pins the current date for its scope. February 29 passes under a 2024 clock
        // and fails under 2025, so the check uses the current year. The inner block ends the first
        // clock before the second is created.
        FixedClock leap(EncodeDate(2024, 6, 1));
        EXPECT_EQ(Checked(&TdmRadical::MDFieldValidate, "0229"), "");
    }
    FixedClock common(EncodeDate(2025, 6, 1));
    EXPECT_EQ(Checked(&TdmRadical::MDFieldValidate, "0229"), "E/000005");
    EXPECT_EQ(Checked(&TdmRadical::MDFieldValidate, "1231"), "");
}

TEST_F(FieldFormatsTest, YearMonthsTypedAndShownInEachOrder) {
    const struct {
        int order;
        const char* typed;
        const char* stored;
    } typed[] = {
        {1, "2024/03", "202403"}, {2, "3/2024", "202403"}, {3, "03/2024", "202403"}, {4, "113/03", "202403"},
        {5, "113/3", "202403"},   {2, "0/2024", ""},       {1, "  ", ""},           {6, "2024/03", ""},
    };
    // Year-month is stored as yyyymm. Order 4 adds 1911 (113 gives 2024). Month 0, a blank text,
    // or the order 6 that no case handles all store "".
    for (const auto& c : typed) {
        SCOPED_TRACE(std::to_string(c.order) + " " + c.typed);
        Order(c.order, "/");
        EXPECT_EQ(Typed(&TdmRadical::YMFieldSetText, c.typed).AsString(), c.stored);
    }
    const struct {
        int order;
        const char* stored;
        const char* shown;
    } shown[] = {
        {1, "202403", "2024/03"}, {2, "202403", "03/2024"}, {3, "202403", "03/2024"}, {4, "202403", "113/03"},
        {5, "191503", "004/03"},  {4, "191503", "4/03"},    {0, "202403", ""},        {1, "2024", ""},
        {1, "abcd03", ""},
    };
    // Order 5 pads the era year to three digits (1915 - 1911 = 4 gives "004"), while order 4 does
    // not ("4"). Order 0, a value without a month, and a non-numeric year all show "".
    for (const auto& c : shown) {
        SCOPED_TRACE(std::to_string(c.order) + " " + c.stored);
        Order(c.order, "/");
        EXPECT_EQ(Shown(&TdmRadical::YMFieldGetText, c.stored), c.shown);
    }
}

TEST_F(FieldFormatsTest, YearMonthChecksTheYearFirst) {
    const struct {
        const char* stored;
        const char* code;
    } cases[] = {{"202412", ""},          {"175301", ""},          {"175212", "E/200820"},
                 {"202413", "E/100002"},  {"202400", "E/100002"}, {"2024", "E/200820"}};
    // The year is checked before the month. "175212" fails on the year although month 12 is valid,
    // and the four-character "2024" also fails with the year code.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(Checked(&TdmRadical::YMFieldValidate, c.stored), c.code);
    }
}

TEST_F(FieldFormatsTest, YearsCountedFromTheEraIn4And5) {
    const struct {
        int order;
        const char* typed;
        const char* stored;
    } typed[] = {{1, "", "0000"},   {3, "24", "0024"}, {1, "x", "0000"},  {4, "113", "2024"},
                 {4, "", "1911"},   {5, "1", "1912"},  {0, "2024", ""}};
    // Orders 1 and 3 pad to four digits, and empty or non-numeric text gives "0000". Orders 4 and
    // 5 add 1911, so an empty text gives "1911" and "1" gives "1912". Order 0 stores "".
    for (const auto& c : typed) {
        SCOPED_TRACE(std::to_string(c.order) + " [" + c.typed + "]");
        Order(c.order, "/");
        EXPECT_EQ(Typed(&TdmRadical::YearFieldSetText, c.typed).AsString(), c.stored);
    }
    const struct {
        int order;
        const char* stored;
        const char* shown;
    } shown[] = {{1, "2024", "2024"}, {4, "2024", "113"}, {5, "1912", "001"}, {4, "1912", "1"}, {6, "2024", ""}};
    // Display reverses this: order 4 subtracts 1911 without padding, order 5 pads to three digits,
    // and order 6 shows "".
    for (const auto& c : shown) {
        SCOPED_TRACE(std::to_string(c.order) + " " + c.stored);
        Order(c.order, "/");
        EXPECT_EQ(Shown(&TdmRadical::YearFieldGetText, c.stored), c.shown);
    }
}

TEST_F(FieldFormatsTest, PercentagesAreStoredAsFractions) {
    const struct {
        const char* typed;
        double stored;
    } cases[] = {{"  5.50%", 0.055}, {" 12. 5 %", 0.125}, {"100.00%", 1.0}, {"12%", 0.12}, {"abc", 0}, {"   .  %", 0}};
    // Spaces and the percent sign are dropped and the number is divided by 100, so " 12. 5 %"
    // becomes 12.5 and then 0.125. Non-numeric text and a blank mask store 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_DOUBLE_EQ(Typed(&TdmRadical::PercentFieldSetText, c.typed, "PCT").AsDouble(), c.stored);
    }
    // Display multiplies by 100 and keeps two decimals: 1.234 is shown as "123.40%". Null is shown
    // as "".
    EXPECT_EQ(Shown(&TdmRadical::PercentFieldGetText, 0.055, "PCT"), "5.50%");
    EXPECT_EQ(Shown(&TdmRadical::PercentFieldGetText, 1.234, "PCT"), "123.40%");
    EXPECT_EQ(Shown(&TdmRadical::PercentFieldGetText, 0.0, "PCT"), "0.00%");
    EXPECT_EQ(Shown(&TdmRadical::PercentFieldGetText, Variant::Null(), "PCT"), "");
}

TEST_F(FieldFormatsTest, DurationsAreStoredAsSeconds) {
    // Hours, minutes and seconds become seconds: 1*3600 + 30*60 + 5 = 5405, and "1: 2:5" gives
    // 3600 + 120 + 5 = 3725. A bare "0" stores 0.
    EXPECT_EQ(Typed(&TdmRadical::SecondFldSetText, "0001:30:05", "SEC").AsInteger(), 5405);
    EXPECT_EQ(Typed(&TdmRadical::SecondFldSetText, "1: 2:5", "SEC").AsInteger(), 3725);
    EXPECT_EQ(Typed(&TdmRadical::SecondFldSetText, "0", "SEC").AsInteger(), 0);
    // Display always pads the hours to four digits: 3725 is shown as "0001:02:05".
    EXPECT_EQ(Shown(&TdmRadical::SecondFldGetText, 3725, "SEC"), "0001:02:05");
    EXPECT_EQ(Shown(&TdmRadical::SecondFldGetText, Variant::Null(), "SEC"), "");
    for (const char* invalid : {"0001:75:00", "0001:00:60", "10000:00:00", "-1:00:00"}) {
        SCOPED_TRACE(invalid);
        TDialogAnswerer answerer;
        answerer.Click("OK");
        // The field is preset to 7 so the last assertion can tell whether the refused text wrote
        // anything.
        values->FieldByName("SEC")->SetValue(7);
        EXPECT_THROW(Typed(&TdmRadical::SecondFldSetText, invalid, "SEC"), EAbort);
        EXPECT_EQ(MessageCodes().back(), "E/100187");
        EXPECT_EQ(values->FieldByName("SEC")->AsInteger(), 7) << "the refused text changes nothing";
    }
}

TEST_F(FieldFormatsTest, ChecksRunOnlyWhileEditing) {
    // After Post the dataset is no longer editing, so an out-of-range "2460" raises nothing and
    // shows no message.
    TField* time = values->FieldByName("TXT");
    time->SetAsString("2460");
    values->Post();
    EXPECT_NO_THROW(dm->TimeFieldValidate(time));
    EXPECT_TRUE(MessageCodes().empty()) << "browsing: nothing checked";
}

}  // namespace
