// Number display and entry of TdmBase: decimals by quantity, fixed and
// currency settings, the currency cache, the user's display settings, the
// range check of typed numbers; and the SQL key condition and basic-data
// rights built on the main dataset's keys.
#include <gtest/gtest.h>

#include "platform/db/Fields.h"
#include "src/lib/LibRTTI.h"
#include "src/server/UserSettings.h"
#include "tests/src/data/DataFixture.h"
#include "tests/support/vcl/DialogAnswerer.h"

namespace {

class NumbersTest : public DataModuleTest {
protected:
    NumbersTest() {
        // The counter fake serves two functions. "GetUserDefine" returns userDefine. "SimpleSql"
        // takes the first bound value as the currency code and returns its row, or an empty
        // Variant for an unknown code. Anything else gets an empty answer.
        counter->On("GETCOUNTER", [this](OleArgs& a) -> Variant {
            const std::string function = a[0].AsString();
            if (function == "GetUserDefine") return userDefine;
            if (function != "SimpleSql") return {};
            const Variant& code = a[1][4][0];
            auto it = currencies.find(code.AsString());
            return it == currencies.end() ? Variant() : Variant::ArrayOf({it->second});
        });
        // Each currency row holds the code and then four digit counts. The first test reads them
        // as price, money, unit cost and costs amount, so RMB gives 4, 2, 3 and 1.
        currencies["RMB"] = Variant::ArrayOf({"RMB", 4, 2, 3, 1});
        currencies["JPY"] = Variant::ArrayOf({"JPY", 1, 0, 2, 0});
        // The three rows carry the currencies RMB, JPY and an unlisted XXX, with CNT values 3, 4
        // and 5.
        ServeMain({{"K5", "0001", "a", 1.0, 12.3456, "RMB", 1234.567, 3},
                   {"K5", "0002", "b", 1.0, 1.0, "JPY", 1234.567, 4},
                   {"K5", "0003", "c", 1.0, 1.0, "XXX", 1234.567, 5}});
        // The map is added before connecting because opening is what attaches the currency formats
        // to AMT.
        dm->CurrencyFieldMap.Add("CUR||cdtMoney=cdsMain:AMT");
        EXPECT_TRUE(dm->ConnectServer());
    }
    int CurrencyQueries() const {
        int n = 0;
        // Counts only the SimpleSql calls to GETCOUNTER; each match adds the bool as 0 or 1.
        for (const auto& call : counter->Calls) n += call.Member == "GETCOUNTER" && call.Args[0].AsString() == "SimpleSql";
        return n;
    }
    TField* Main(const char* name) { return dm->cdsMain->FieldByName(name); }
    void GoTo(const char* mb002) { ASSERT_TRUE(dm->cdsMain->Locate("MB002", mb002)); }

    Variant userDefine;
    std::map<std::string, Variant> currencies;
};

TEST_F(NumbersTest, CurrencyDecimalsComeFromTheCurrencyMasterOncePerCode) {
    EXPECT_EQ(dm->CurrencyDigits("RMB", TCurrencyDigitType::cdtPrice), 4);
    EXPECT_EQ(dm->CurrencyDigits("RMB", TCurrencyDigitType::cdtMoney), 2);
    EXPECT_EQ(dm->CurrencyDigits("RMB", TCurrencyDigitType::cdtUnitCost), 3);
    EXPECT_EQ(dm->CurrencyDigits("RMB", TCurrencyDigitType::cdtCostsAmount), 1);
    // An empty code answers -1. The query count is taken only after this call, so the caching
    // check below covers just NONE and RMB.
    EXPECT_EQ(dm->CurrencyDigits("", TCurrencyDigitType::cdtMoney), -1);
    const int asked = CurrencyQueries();
    EXPECT_EQ(dm->CurrencyDigits("NONE", TCurrencyDigitType::cdtMoney), 0) << "an unknown code has no decimals";
    EXPECT_EQ(dm->CurrencyDigits("NONE", TCurrencyDigitType::cdtPrice), 0);
    EXPECT_EQ(dm->CurrencyDigits("RMB", TCurrencyDigitType::cdtMoney), 2);
    // NONE is queried once and then cached, and RMB was cached earlier, so three calls cost
    // exactly one query.
    EXPECT_EQ(CurrencyQueries(), asked + 1) << "each code is asked for once, known or not";

    // The code travels as a bound value: a quote in it cannot change the SQL text.
    dm->CurrencyDigits("X' OR '1'='1", TCurrencyDigitType::cdtMoney);
    // In the recorded arguments, [0] is the SQL text with a placeholder, [1] the column list, [2]
    // the company and [4] the bound values.
    const OleArgs last = counter->Last("GETCOUNTER");
    EXPECT_EQ(last[1][0].AsString(), "select top 1 MF001,MF003,MF004,MF005,MF006 from $$CMSMF CMSMF where MF001=?");
    EXPECT_EQ(last[1][1].AsString(), "MF001,MF003,MF004,MF005,MF006");
    EXPECT_EQ(last[1][2].AsString(), "DEMO");
    EXPECT_EQ(last[1][4], Variant::ArrayOf({"X' OR '1'='1"}));
}

TEST_F(NumbersTest, FieldDecimalsByQuantityFixedAndCurrencySettings) {
    dm->QuantityFields = "cdsMain:QTY";
    dm->DigitFieldMap.Add("4=cdsMain:CNT,OTHER");
    dm->DigitFieldMap.Add("x=cdsMain:BAD");
    brokers->SetSysParam("SYS068", "2");
    GoTo("0001");
    const struct {
        const char* field;
        int decimals;
    } cases[] = {{"QTY", 2}, {"CNT", 4}, {"OTHER", 4}, {"BAD", -1}, {"AMT", 2}, {"QT", -1}, {"MB019", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(dm->FieldDecimals(c.field), c.decimals);
    }
    GoTo("0002");
    EXPECT_EQ(dm->FieldDecimals("AMT"), 0) << "the current record's currency decides";
    brokers->SetSysParam("SYS068", "9");
    // SYS068 was already read, so changing it to 9 leaves the answer at 2.
    EXPECT_EQ(dm->FieldDecimals("QTY"), 2) << "SYS068 is read once";

    // A fresh module has its own settings. A SYS068 that is not a number gives 3, and a map entry
    // naming SYS003 takes that parameter's value, RMB, as the currency.
    TdmBase* other = NewDataModule<TdmBase>(window.get());
    other->Brokers = brokers;
    other->QuantityFields = "QTY";
    brokers->SetSysParam("SYS068", "many");
    EXPECT_EQ(other->FieldDecimals("QTY"), 3) << "not a number: 3";
    other->CurrencyFieldMap.Add("SYS003||cdtPrice=cdsMain:PRICE");
    brokers->SetSysParam("SYS003", "RMB");
    EXPECT_EQ(other->CurrencyDecimals("PRICE"), 4) << "the home currency";
    other->CurrencyFieldMap.Add("NOFIELD||cdtPrice=cdsMain:COST");
    // NOFIELD names neither a field nor a parameter with a value, so the currency is unknown and
    // the answer is -1.
    EXPECT_EQ(other->CurrencyDecimals("COST"), -1);
}

TEST_F(NumbersTest, MoneyIsShownWithTheCurrencysDecimalsAndTheUsersSettings) {
    TField* amount = Main("AMT");
    ASSERT_TRUE(static_cast<bool>(amount->OnGetText)) << "opening attaches the currency formats";
    const struct {
        const char* record;
        bool thousand, autoZero;
        double value;
        const char* shown;
    } cases[] = {
        {"0001", true, true, 1234.567, "1,234.57"}, {"0001", false, true, 1234.567, "1234.57"},
        {"0001", true, false, 1234.5, "1,234.5"},   {"0001", true, true, 1234.5, "1,234.50"},
        {"0002", true, true, 1234.567, "1,235"},    {"0003", true, true, 1234.567, "1,235"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.record) + " " + c.shown);
        GoTo(c.record);
        dm->MoneyFieldThousand = c.thousand;
        dm->MoneyFieldAutoZero = c.autoZero;
        dm->cdsMain->Edit();
        amount->SetValue(c.value);
        EXPECT_EQ(amount->DisplayText(), c.shown);
        dm->cdsMain->Cancel();
    }
    EXPECT_EQ(static_cast<TNumericField*>(amount)->EditFormat(), "##0.##") << "set on open for the first record's currency";
    // Attaching CUR makes a change of currency on the record re-apply AMT's formats; JPY's 0
    // decimals give "##0.".
    dm->AttachCurrencyField(Main("CUR"));
    GoTo("0002");
    dm->cdsMain->Edit();
    Main("CUR")->SetAsString("JPY");
    EXPECT_EQ(static_cast<TNumericField*>(amount)->EditFormat(), "##0.") << "a change of currency re-applies";
    dm->cdsMain->Cancel();
}

TEST_F(NumbersTest, TypedNumbersAreRoundedAndRangeChecked) {
    // "5.2" means five digits with two of them decimals, so AMT is capped at 999.99. "6.3" caps
    // QTY at 999.999.
    dm->NumberPrecision.Add("AMT=5.2");
    dm->NumberPrecision.Add("QTY=6.3");
    GoTo("0001");
    dm->cdsMain->Edit();
    TField* amount = Main("AMT");
    const struct {
        const char* field;
        const char* typed;
        double stored;
        const char* message;   // "" none
    } cases[] = {
        {"AMT", "12.345", 12.35, ""},
        {"AMT", " 1,234.5 ", 0, "E/100280:金额;999.99 "},
        {"AMT", "-1000", 0, "E/100288:金额;-999.99 "},
        {"AMT", "999.99", 999.99, ""},
        {"AMT", "", 0, ""},
        {"AMT", "abc", 0, ""},
        {"QTY", "123.4567", 123.4567, ""},   // no decimals configured: kept, and the scale allows 3
        {"QTY", "1000", 0, "E/100280:QTY;999.999 "},
    };
    amount->SetDisplayLabel("金额");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " [" + c.typed + "]");
        TField* field = Main(c.field);
        // The field is preset to 7.0, so a stored 0 shows that the handler wrote a value rather
        // than leaving the field untouched.
        field->SetValue(7.0);
        TDialogAnswerer answerer;
        // OK is clicked only when a message is expected, and exactly one dialog must have been
        // shown.
        if (*c.message) answerer.Click("OK");
        dm->NumberFieldSetText(field, c.typed);
        EXPECT_DOUBLE_EQ(field->AsFloat(), c.stored);
        if (*c.message) {
            ASSERT_EQ(answerer.Shown().size(), 1u);
            EXPECT_EQ(answerer.Shown()[0].Text, c.message);
        }
    }
    Main("CNT")->SetValue(1);
    // CNT holds whole numbers, so the typed 2.6 is rounded to 3.
    dm->NumberFieldSetText(Main("CNT"), "2.6");
    EXPECT_EQ(Main("CNT")->AsInteger(), 3) << "whole-number fields take whole numbers";
    Main("MB019")->SetAsString("text");
    dm->NumberFieldSetText(Main("MB019"), "5");
    EXPECT_EQ(Main("MB019")->AsString(), "text") << "only numeric fields are handled";
}

TEST_F(NumbersTest, NumberDisplaySettingsComeFromTheUsersGroup) {
    const struct {
        const char* name;
        Variant stored;
        bool quantityAutoZero, quantityThousand, moneyAutoZero, moneyThousand;
    } cases[] = {
        {"all false", TNumberFieldsSetting{false, false, false, false}.Text(), false, false, false, false},
        {"case and missing keys", "<NumberFieldsSetting><QuantityFieldAutoZero>TRUE</QuantityFieldAutoZero>"
                                  "<MoneyFieldAutoZero>no</MoneyFieldAutoZero></NumberFieldsSetting>",
         true, true, false, true},
        {"not XML: unchanged", "<NumberFieldsSetting>", true, true, false, true},
        {"nothing stored: unchanged", Variant::Null(), true, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        userDefine = c.stored;
        dm->LoadNumberSettings();
        EXPECT_EQ(dm->QuantityFieldAutoZero, c.quantityAutoZero);
        EXPECT_EQ(dm->QuantityFieldThousand, c.quantityThousand);
        EXPECT_EQ(dm->MoneyFieldAutoZero, c.moneyAutoZero);
        EXPECT_EQ(dm->MoneyFieldThousand, c.moneyThousand);
    }
    const OleArgs last = counter->Last("GETCOUNTER");
    // The setting is looked up by company, user, program and setting name.
    EXPECT_EQ(last[1], Variant::ArrayOf({"DEMO", "DS", "TOVI58", "NumberFieldsSetting"}));
}

TEST_F(NumbersTest, QuantitiesAreShownWithoutRounding) {
    dm->QuantityFields = "QTY";
    brokers->SetSysParam("SYS068", "2");
    // Two decimals with auto zero show 12.3456 as "12.35". Once auto zero is off, 1.5 shows as
    // "1.5". A decimals value of -1 gives seven optional decimal places, and the unknown dataset
    // cdsNone is passed over without an error.
    dm->FormatNumberFields("cdsMain:QTY", 2, false);
    GoTo("0001");
    EXPECT_EQ(Main("QTY")->DisplayText(), "12.35");
    dm->QuantityFieldAutoZero = false;
    dm->cdsMain->Edit();
    Main("QTY")->SetValue(1.5);
    EXPECT_EQ(Main("QTY")->DisplayText(), "1.5");
    EXPECT_EQ(static_cast<TNumericField*>(Main("QTY"))->EditFormat(), "##0.##");
    dm->FormatNumberFields("cdsMain:CNT;cdsNone:X", -1, false);
    EXPECT_EQ(static_cast<TNumericField*>(Main("CNT"))->DisplayFormat(), "#,##0.#######");
    EXPECT_EQ(static_cast<TNumericField*>(Main("CNT"))->EditFormat(), "##0.#######");
}

TEST_F(NumbersTest, PrecisionsAreAddedOnceFromTheNumberDictionary) {
    validator->On("QueryData", [](OleArgs& a) {
        // The dictionary answers three entries. AMT is already present and keeps 5.2, QTY is added
        // as "10.3", and the non-array "junk" entry is skipped.
        a[4] = Variant::ArrayOf({Variant::ArrayOf({"AMT", 16, 4}), Variant::ArrayOf({"QTY", 10, 3}), Variant("junk")});
        return Variant(true);
    });
    dm->NumberPrecision.Add("AMT=5.2");
    dm->LoadNumberPrecision("AJSMB");
    EXPECT_EQ(dm->NumberPrecision.Text(), "AMT=5.2\r\nQTY=10.3\r\n");
    EXPECT_EQ(validator->Last("QueryData")[0], Variant("NUMFD"));
}

TEST_F(NumbersTest, KeyConditionsQuoteTextsSafely) {
    GoTo("0001");
    dm->cdsMain->Edit();
    SetFieldValue(Main("MB019"), "O'Brien", false);
    std::string text;
    // The qualified MB001 keeps its prefix. MB019 is written as T2.REMARK from the extra list. CNT
    // gets the AJSMB prefix and stays unquoted as a number. NOPE is no field and is dropped. The
    // quote in O'Brien is doubled.
    dm->KeyCondition(dm->cdsMain, "AJSMB.MB001,MB019,CNT,NOPE", text, "AJSMB", ",T2.REMARK");
    EXPECT_EQ(text, "AJSMB.MB001='K5' and T2.REMARK='O''Brien' and AJSMB.CNT=3");
    SetFieldValue(Main("MB019"), "x' or 1=1 --", false);
    // With an empty table and no extra list the field is unprefixed, and the injected quote is
    // doubled so the condition stays a single literal.
    dm->KeyCondition(dm->cdsMain, "MB019", text, "", "");
    EXPECT_EQ(text, "MB019='x'' or 1=1 --'");
}

TEST_F(NumbersTest, BasicDataRightsOfTheRecords) {
    brokers->ServerData.Add("M11_KEY=MB001,MB002");
    brokers->ServerData.Add("M11_TABLE=AJSMB");
    std::string keys;
    // The fake answers a result code and a key list. With -1 the records are permitted, and the
    // call is made with "M11_", the key condition of the current record and the record count 3.
    server->BaseLimited = Variant::ArrayOf({-1, ""});
    EXPECT_TRUE(dm->CheckBaseRights(dm->cdsMain, "M11", keys));
    EXPECT_EQ(server->BaseLimitedArgs, (OleArgs{"M11_", "AJSMB.MB001='K5' and AJSMB.MB002='0001'", 3}));

    server->BaseLimited = Variant::ArrayOf({3, ""});
    // Passing "M11_", which already ends in an underscore, also works.
    EXPECT_TRUE(dm->CheckBaseRights(dm->cdsMain, "M11_", keys)) << "every record permitted";

    server->BaseLimited = Variant::ArrayOf({0, ""});
    EXPECT_FALSE(dm->CheckBaseRights(dm->cdsMain, "M11", keys));
    EXPECT_EQ(keys, "ALL");

    // The server returns "K5-0002". keys then lists the other two records, and the cursor is left
    // on "0001", the first record not permitted.
    server->BaseLimited = Variant::ArrayOf({1, "K5-0002"});
    EXPECT_FALSE(dm->CheckBaseRights(dm->cdsMain, "M11", keys));
    EXPECT_EQ(keys, "K5-0001;K5-0003");
    EXPECT_EQ(Main("MB002")->AsString(), "0001") << "on the first record not permitted";

    // An empty answer counts as permitted, and keys is cleared.
    server->BaseLimited = Variant();   // the server fails: logged, permitted
    EXPECT_TRUE(dm->CheckBaseRights(dm->cdsMain, "M11", keys));
    EXPECT_EQ(keys, "");
}

TEST_F(NumbersTest, TextFieldsGetTheCodeConversionHandlersUnlessTheyHaveTheirOwn) {
    bool own = false;
    // CUR already has its own OnGetText before installation; the test expects it to stay in place
    // rather than be replaced.
    Main("CUR")->OnGetText = [&own](TField*, std::string& text, bool) {
        own = true;
        text = "own";
    };
    dm->InstallTextConversion();
    EXPECT_TRUE(static_cast<bool>(Main("MB019")->OnGetText));
    EXPECT_TRUE(static_cast<bool>(Main("MB019")->OnSetText));
    EXPECT_FALSE(static_cast<bool>(Main("QTY")->OnSetText)) << "numbers are no texts";
    EXPECT_EQ(Main("CUR")->DisplayText(), "own");
    EXPECT_TRUE(own);
    GoTo("0002");
    // With no interface conversion configured, the installed handlers pass text through unchanged
    // both ways.
    EXPECT_EQ(Main("MB019")->DisplayText(), "b") << "no interface conversion configured";
    dm->cdsMain->Edit();
    Main("MB019")->SetText("typed");
    EXPECT_EQ(Main("MB019")->AsString(), "typed");
}

}  // namespace
