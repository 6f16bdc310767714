// TdmRadical: the field display and entry formats, the lookups on entry and
// the value checks against the server's tables.
#include <charconv>
#include <cstdio>

#include "platform/core/DateTime.h"
#include "platform/core/Strings.h"
#include "platform/db/Fields.h"
#include "src/data/KnlRadical.h"
#include "src/data/RadicalCD.h"
#include "src/lib/LibRTTI.h"
#include "src/lib/LibStrs.h"
#include "src/server/Brokers.h"

namespace {

// The era of orders 4 and 5 counts its years from 1912.
constexpr int kEraOffset = 1911;

// A floating-point number in the "C" form; false when the whole text is not one.
bool TryStrToFloat(std::string_view text, double& value) {
    // Trims the text and parses it with from_chars; true only when something is left after
    // trimming and every remaining character was used, so "12abc" and an empty text both give
    // false.
    const std::string_view t = TrimView(text);
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    return !t.empty() && ec == std::errc() && end == t.data() + t.size();
}

std::string Mid(std::string_view text, size_t from, size_t count) {
    // Empty when `from` lies past the end; substr shortens `count` to what is left, so Mid("0315",
    // 2, 4) gives "15".
    return from < text.size() ? std::string(text.substr(from, count)) : std::string();
}

bool IsDateField(const TField* field) {
    // Only date and date-time fields hold real dates; every other type keeps the "YYYYMMDD" text
    // form, and the date handlers branch on this.
    return field->DataType() == TFieldType::ftDate || field->DataType() == TFieldType::ftDateTime;
}

bool Editing(const TField* field) {
    const TDataSet* dataSet = field->DataSet();
    // A field with no dataset counts as not editing, so validation handlers skip it.
    return dataSet && (dataSet->State() == TDataSetState::dsEdit || dataSet->State() == TDataSetState::dsInsert);
}

// The value a validation handler checks: nothing to check when the field is
// not being edited or is empty.
bool HasValueToCheck(const TField* field) { return Editing(field) && !field->AsString().empty(); }

std::string YMDOf(TDateTime date) {
    int y, m, d;
    // Each part is zero padded to a fixed width: four digits of year, then two each of month and
    // day, so year 987 gives "0987…".
    DecodeDate(date, y, m, d);
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", y, m, d);
    return text;
}

// The first value of the first row of a lookup's answer (a row of values, or
// rows of values).
Variant FirstValue(const Variant& answer) {
    // Anything that is not a non-empty one-dimensional array is returned unchanged, including a
    // clear answer and a single value.
    if (!answer.IsArray() || answer.DimCount() != 1 || answer.Count() == 0) return answer;
    const Variant& first = answer[answer.LowBound()];
    // Rows of values give the first value of the first row; a single row, such as ["A01","name"],
    // gives "A01".
    if (first.IsArray() && first.DimCount() == 1 && first.Count() > 0) return first[first.LowBound()];
    return first;
}

}  // namespace

// ---- edit masks and number formats ----

namespace {

// An empty separator gives an empty text, so the masks join their parts with nothing between them.
std::string SeparatorOf(const std::string& separator) { return separator.substr(0, 1); }

// Orders outside 1..5 give an empty year part, so the masks below keep only the month and day
// parts or the bare ";1; " suffix.
std::string YearMask(int order) {
    switch (order) {
        case 1: case 2: case 3: return "9999";
        case 4: return "99";
        case 5: return "999";
        default: return "";
    }
}

// Orders 2 and 3 both put the year last; DateFieldEditMask writes the same "99" + "99" shape for
// either of them.
bool MonthFirst(int order) { return order == 2 || order == 3; }

}  // namespace

// In each mask the suffix ";1; " keeps the literals in the entered text and blanks each empty
// position with a space, so an untouched time arrives as "  :  ".
void TdmRadical::TimeFieldEditMask(std::string& mask) const { mask = "99:99;1; "; }
void TdmRadical::DayFieldEditMask(std::string& mask) const { mask = "99;1; "; }
void TdmRadical::MonthFieldEditMask(std::string& mask) const { mask = "99;1; "; }
void TdmRadical::PercentFieldEditMask(std::string& mask) const { mask = "###.##%;1; "; }
void TdmRadical::SecondFieldEditMask(std::string& mask) const { mask = "9999:99:99;1; "; }

void TdmRadical::DateFieldEditMask(std::string& mask) const {
    const std::string sep = SeparatorOf(DateSeparator), year = YearMask(DateFormatType);
    // Order 1 with "/" gives "9999/99/99;1; ", order 5 gives "999/99/99;1; ", order 2 with "-"
    // gives "99-99-9999;1; ".
    mask = MonthFirst(DateFormatType) ? "99" + sep + "99" + sep + year + ";1; " : year + sep + "99" + sep + "99" + ";1; ";
}

void TdmRadical::YMFieldEditMask(std::string& mask) const {
    const std::string sep = SeparatorOf(DateSeparator), year = YearMask(DateFormatType);
    // Order 4 with "." gives "99.99;1; "; order 3 with "/" gives "99/9999;1; ".
    mask = MonthFirst(DateFormatType) ? "99" + sep + year + ";1; " : year + sep + "99" + ";1; ";
}

void TdmRadical::MDFieldEditMask(std::string& mask) const {
    const std::string sep = SeparatorOf(DateSeparator);
    // The mask always has two two-digit parts; MDFieldGetText and MDFieldSetText swap day and
    // month for order 3.
    mask = "99" + sep + "99" + ";1; ";
}

// An order outside 1..5 leaves only ";1; ".
void TdmRadical::YearFieldEditMask(std::string& mask) const { mask = YearMask(DateFormatType) + ";1; "; }

void TdmRadical::NumberFieldDisplayFormat(std::string& format, int digits) const {
    if (digits < 0) return;
    // Digits 2 give "#,##0.00"; digits 15 are capped at 11 zeros after the point.
    format = digits == 0 ? "#,##0.#######" : "#,##0." + std::string(static_cast<size_t>(std::min(digits, 11)), '0');
}

void TdmRadical::NumberFieldEditFormat(std::string& format) const { format = "##0.#######"; }

// ---- times, days and months ----

void TdmRadical::TimeFieldGetText(TField* sender, std::string& text, bool) {
    if (sender->IsNull()) {
        text.clear();
        return;
    }
    text = sender->AsString();
    // Stored "0930" shows as "09:30"; a text shorter than two characters gets the colon at its
    // end, so "9" shows as "9:".
    text.insert(std::min<size_t>(2, text.size()), ":");
}

void TdmRadical::TimeFieldSetText(TField* sender, const std::string& text) {
    // The blank mask text clears the field; a part that is not a number counts as 0.
    if (text == "  :  ") {
        sender->Clear();
        return;
    }
    const long long hours = StrToIntDef(Trim(GetField(text, ":", 1)), 0);
    const long long minutes = StrToIntDef(Trim(GetField(text, ":", 2)), 0);
    // No range check happens here: "25:70" is stored as "2570", and TimeFieldValidate rejects it
    // later.
    sender->SetAsString(FormatIntZero(2, hours) + FormatIntZero(2, minutes));
}

void TdmRadical::DayFieldSetText(TField* sender, const std::string& text) {
    // A blank text clears the field; StrToInt raises EConvertError for non-numeric input, and that
    // error is let through.
    if (Trim(text).empty()) {
        sender->Clear();
        return;
    }
    // Typed "7" is stored as "07".
    sender->SetAsString(FormatIntZero(2, StrToInt(text)));
}

// A month is entered with the same two-digit rule as a day.
void TdmRadical::MonthFieldSetText(TField* sender, const std::string& text) { DayFieldSetText(sender, text); }

void TdmRadical::TimeFieldValidate(TField* sender) {
    if (!HasValueToCheck(sender)) return;
    const std::string text = sender->AsString();
    // The stored form must be exactly four characters; Reject never returns, so the checks below
    // see "HHMM".
    if (text.size() != 4) Reject("100187");
    const long long hours = StrToInt(text.substr(0, 2));
    const long long minutes = StrToInt(text.substr(2, 2));
    // Allowed range is 00:00 to 23:59, so "2360" is rejected for minute 60.
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59) Reject("100187");
}

void TdmRadical::DayFieldValidate(TField* sender) {
    if (!HasValueToCheck(sender)) return;
    const long long day = StrToInt(sender->AsString());
    // Only the range 1..31 is checked; the day is not checked against any month.
    if (day <= 0 || day >= 32) Reject("000005");
}

void TdmRadical::MonthFieldValidate(TField* sender) {
    if (!HasValueToCheck(sender)) return;
    const long long month = StrToInt(sender->AsString());
    if (month <= 0 || month > 12) Reject("100002");
}

// ---- dates ----

void TdmRadical::DateFieldGetText(TField* sender, std::string& text, bool) {
    if (sender->IsNull()) {
        text.clear();
        return;
    }
    // A text field is read from its "YYYYMMDD" form before it is formatted in the window's date
    // order.
    const TDateTime date = IsDateField(sender) ? sender->AsDateTime() : YMDToDate(sender->AsString());
    text = FormatDateByOrder(DateFormatType, DateSeparator, date);
}

void TdmRadical::DateFieldSetText(TField* sender, const std::string& text) {
    if (IsDateField(sender)) {
        const TDateTime date = ParseDateByOrder(text, DateFormatType, DateSeparator);
        // A parsed date not above zero clears the field instead of storing it.
        if (date.Value > 0)
            sender->SetAsDateTime(date);
        else
            sender->Clear();
        return;
    }
    const std::string ymd = DateTextToYMD(text, DateFormatType, DateSeparator);
    // The converter's "0" result is stored as an empty text.
    sender->SetAsString(ymd == "0" ? std::string() : ymd);
}

void TdmRadical::DateTimeFieldGetText(TField* sender, std::string& text, bool) {
    if (sender->IsNull()) {
        text.clear();
        return;
    }
    // A text field is read from its stored date-time text before formatting.
    const TDateTime value = IsDateField(sender) ? sender->AsDateTime() : YMDHMSToDateTime(sender->AsString());
    text = FormatDateTimeByOrder(DateFormatType, DateSeparator, value);
}

void TdmRadical::DateFieldValidate(TField* sender) {
    if (!HasValueToCheck(sender)) return;
    // A date field is checked in its stored text form.
    const std::string text = IsDateField(sender) ? YMDOf(sender->AsDateTime()) : sender->AsString();
    // Reuses the same "000005" message as DayFieldValidate.
    if (!IsValidYMD(text)) Reject("000005");
}

void TdmRadical::MDFieldGetText(TField* sender, std::string& text, bool) {
    if (sender->IsNull()) {
        text.clear();
        return;
    }
    const std::string stored = sender->AsString(), sep = SeparatorOf(DateSeparator);
    // Stored "0315" gives month "03" and day "15"; order 3 shows "15/03", every other order
    // "03/15". A short stored text yields empty parts.
    const std::string month = Mid(stored, 0, 2), day = Mid(stored, 2, 2);
    text = DateFormatType == 3 ? day + sep + month : month + sep + day;
}

void TdmRadical::MDFieldSetText(TField* sender, const std::string& text) {
    const std::string sep = SeparatorOf(DateSeparator);
    // The blank text is built from the first separator character, matching what MDFieldEditMask
    // produces for an untouched entry.
    if (text == "  " + sep + "  ") {
        sender->Clear();
        return;
    }
    const long long first = StrToIntDef(Trim(GetField(text, sep, 1)), 0);
    const long long second = StrToIntDef(Trim(GetField(text, sep, 2)), 0);
    // Order 3 reads day first: typed "15/03" gives month 3 and day 15, stored "0315".
    const long long month = DateFormatType == 3 ? second : first;
    const long long day = DateFormatType == 3 ? first : second;
    sender->SetAsString(FormatIntZero(2, month) + FormatIntZero(2, day));
}

void TdmRadical::MDFieldValidate(TField* sender) {
    if (!HasValueToCheck(sender)) return;
    int year, month, day;
    // The month-day is checked as a date of the local clock's current year (the global ::Today,
    // not the server date in the Today member).
    DecodeDate(::Today(), year, month, day);
    if (!IsValidYMD(FormatIntZero(4, year) + sender->AsString())) Reject("000005");
}

// ---- year-months and years ----

namespace {

// A year of the stored form shown in the order; empty for orders outside 1..5.
std::string ShowYear(int order, long long year) {
    switch (order) {
        case 1: case 2: case 3: return FormatIntZero(4, year);
        // Order 4 is unpadded and order 5 padded to three digits: year 1990 shows as "79" or
        // "079". Years before 1912 give zero or negative values.
        case 4: return std::to_string(year - kEraOffset);
        case 5: return FormatIntZero(3, year - kEraOffset);
        default: return "";
    }
}

// A typed year in the stored form: padded to 4 characters, era years moved
// into the common era; empty for orders outside 1..5.
std::string StoreYear(int order, std::string_view typed) {
    // A non-numeric or blank typed year counts as 0.
    long long year = StrToIntDef(Trim(typed), 0);
    if (order == 4 || order == 5)
        year += kEraOffset;
    else if (order < 1 || order > 3)
        return "";
    // Order 4 typed "79" becomes 1990, stored "1990"; order 1 typed "99" is stored "0099".
    return PadLeft(std::to_string(year), 4, '0');
}

}  // namespace

void TdmRadical::YMFieldGetText(TField* sender, std::string& text, bool) {
    text.clear();
    const std::string stored = sender->IsNull() ? std::string() : sender->AsString();
    // Null and blank stored values both show as empty.
    if (Trim(stored).empty()) return;
    const std::string year = Mid(stored, 0, 4), month = Mid(stored, 4, 2);
    // The text comparison rejects parts that sort at or below "0": an empty part, "0" itself, or
    // one beginning with a space or "-".
    if (year <= "0" || month <= "0" || DateFormatType <= 0 || DateFormatType > 5) return;
    try {
        // A year part that is not a number raises EConvertError from StrToInt, which ends up as an
        // empty display.
        const std::string shown = ShowYear(DateFormatType, StrToInt(year));
        const std::string sep = SeparatorOf(DateSeparator);
        // Stored "199003" with "/" shows as "79/03" in order 4 and "03/1990" in order 2.
        text = MonthFirst(DateFormatType) ? month + sep + shown : shown + sep + month;
    } catch (const EConvertError&) {
        text.clear();
    }
}

void TdmRadical::YMFieldSetText(TField* sender, const std::string& text) {
    // A blank entry stores an empty text rather than clearing the field to null.
    if (Trim(text).empty()) {
        sender->SetAsString("");
        return;
    }
    std::string rest = text;
    const std::string sep = SeparatorOf(DateSeparator);
    const std::string p1 = Trim(CutToken(rest, sep));
    const std::string p2 = Trim(CutToken(rest, sep));
    // As in YMFieldGetText, either part sorting at or below "0" as text, or an order outside 1..5,
    // stores an empty text.
    if (!(p1 > "0" && p2 > "0") || DateFormatType < 1 || DateFormatType > 5) {
        sender->SetAsString("");
        return;
    }
    const std::string& typedYear = MonthFirst(DateFormatType) ? p2 : p1;
    const std::string& typedMonth = MonthFirst(DateFormatType) ? p1 : p2;
    // Order 4 typed "79/3" is stored as "1990" + "03" = "199003".
    sender->SetAsString(StoreYear(DateFormatType, typedYear) + PadLeft(typedMonth, 2, '0'));
}

void TdmRadical::YMFieldValidate(TField* sender) {
    if (!HasValueToCheck(sender)) return;
    const std::string text = sender->AsString();
    const bool shortText = text.size() < 6;
    // A text shorter than six characters counts as year 0, so it is rejected with the year message
    // "200820" before the month is looked at.
    const long long year = shortText ? 0 : StrToInt(text.substr(0, 4));
    const long long month = shortText ? 0 : StrToInt(text.substr(4, 2));
    // Years outside 1753..9999 are rejected; StrToInt on non-digits raises EConvertError instead.
    if (year < 1753 || year > 9999) Reject("200820");
    if (shortText || month < 1 || month > 12) Reject("100002");
}

void TdmRadical::YearFieldGetText(TField* sender, std::string& text, bool) {
    text.clear();
    const std::string stored = sender->IsNull() ? std::string() : sender->AsString();
    if (Trim(stored).empty()) return;
    const std::string year = Mid(stored, 0, 4);
    // A year part of "0" or empty displays as empty.
    if (year <= "0") return;
    try {
        text = ShowYear(DateFormatType, StrToInt(year));
    } catch (const EConvertError&) {
        text.clear();
    }
}

void TdmRadical::YearFieldSetText(TField* sender, const std::string& text) {
    // A blank entry still stores a year: "0000" for orders 1..3, "1911" for orders 4 and 5; other
    // orders store an empty text.
    sender->SetAsString(StoreYear(DateFormatType, text));
}

// ---- percentages and durations ----

void TdmRadical::PercentFieldGetText(TField* sender, std::string& text, bool) {
    if (sender->IsNull()) {
        text.clear();
        return;
    }
    char buffer[64];
    // The fraction is shown as a percentage: 0.125 gives "12.50%".
    std::snprintf(buffer, sizeof buffer, "%3.2f%%", sender->AsFloat() * 100);
    text = buffer;
}

void TdmRadical::PercentFieldSetText(TField* sender, const std::string& text) {
    // The mask gives "integer.fraction%"; without a "." the integer part ends
    // at the "%".
    std::string rest = text;
    // "12.50%" splits into "12" and "50", parsed as 12.50 and stored as 0.125.
    const bool hasPoint = text.find('.') != std::string::npos;
    std::string integer = CutToken(rest, hasPoint ? "." : "%");
    const std::string fraction = hasPoint ? CutToken(rest, "%") : std::string();
    double value = 0;
    // Any text that does not parse as a whole number is stored as 0.
    if (!TryStrToFloat(Trim(integer) + "." + Trim(fraction), value)) value = 0;
    sender->SetAsFloat(value / 100);
}

void TdmRadical::SecondFldGetText(TField* sender, std::string& text, bool) {
    text = sender->IsNull() ? std::string() : SecondsToDuration(sender->AsInteger());
}

void TdmRadical::SecondFldSetText(TField* sender, const std::string& text) {
    // A plain "0" stores zero seconds without going through the duration parser.
    if (text == "0") {
        sender->SetAsInteger(0);
        return;
    }
    const long long hours = StrToIntDef(Trim(GetField(text, ":", 1)), 0);
    const long long minutes = StrToIntDef(Trim(GetField(text, ":", 2)), 0);
    const long long seconds = StrToIntDef(Trim(GetField(text, ":", 3)), 0);
    // "1:2:3" is rebuilt as "0001:02:03"; parts that are not numbers count as 0.
    const std::string rebuilt =
        FormatIntZero(4, hours) + ":" + FormatIntZero(2, minutes) + ":" + FormatIntZero(2, seconds);
    // The rebuilt text must be ten characters long, so the hours must fit in four digits; negative
    // hours, or minutes or seconds above 59, fail this check. For example "12:75:00" is rejected
    // with "100187".
    const bool valid = rebuilt.size() == 10 && StrToIntDef(rebuilt.substr(0, 4), -1) >= 0 &&
                       StrToIntDef(rebuilt.substr(5, 2), -1) >= 0 && StrToIntDef(rebuilt.substr(5, 2), -1) <= 59 &&
                       StrToIntDef(rebuilt.substr(8, 2), -1) >= 0 && StrToIntDef(rebuilt.substr(8, 2), -1) <= 59;
    if (!valid) Reject("100187");
    // The value stored in the field is element 0 of what AddDurations returns for the rebuilt text
    // plus a zero duration.
    sender->SetValue(AddDurations(rebuilt, "0000:00:00", 1)[0]);
}

// ---- code-page conversion ----

void TdmRadical::DOGetText(TField* sender, std::string& text, bool) { text = ProgramToUI(sender->AsString()); }

// The reverse of DOGetText: typed interface text is stored in program text.
void TdmRadical::DOSetText(TField* sender, const std::string& text) { sender->SetAsString(UIToProgram(text)); }

void TdmRadical::InstallTextConversion() {
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* dataSet = dynamic_cast<TClientDataSet*>(Components(i));
        if (!dataSet) continue;
        TDisabledControls disabled(dataSet);
        for (int f = 0; f < dataSet->FieldCount(); ++f) {
            TField* field = dataSet->Fields(f);
            // Display labels are converted for every field, not just text fields, because this
            // happens before the type test.
            field->SetDisplayLabel(ProgramToUI(field->DisplayLabel()));
            // Only string and memo fields get the conversion handlers.
            if (field->DataType() != TFieldType::ftString && field->DataType() != TFieldType::ftMemo) continue;
            // A handler the field already has is kept, and only the missing one of the two is
            // added.
            if (!field->OnGetText)
                field->OnGetText = [this](TField* s, std::string& t, bool d) { DOGetText(s, t, d); };
            if (!field->OnSetText) field->OnSetText = [this](TField* s, const std::string& t) { DOSetText(s, t); };
        }
    }
}

// ---- lookups on entry ----

namespace {

// Kind "63" becomes "64"; a kind that is not a number becomes "1".
std::string KindPlusOne(const std::string& kind) { return std::to_string(StrToIntDef(kind, 0) + 1); }

}  // namespace

void TdmRadical::StoreTyped(TField* field, const std::string& text) { field->SetAsString(UIToProgram(text)); }

void TdmRadical::LookupAndStore(TField* field, const std::string& text, const std::string& table,
                                const std::string& kind, Variant values) {
    // When no lookup values are given, the typed text alone is the value looked up.
    if (!values.IsArray() && values.AsString().empty()) values = Variant::ArrayOf({text});
    // Every value, whether one or an array, is converted to program text before the server sees
    // it.
    if (values.IsArray())
        for (Variant& value : values.MutableElements()) value = UIToProgram(value.AsString());
    else
        values = UIToProgram(values.AsString());
    // Without a broker the answer is clear, so the typed text is stored unchanged.
    const Variant answer = Brokers ? Brokers->OpenPikvalo(table, kind, values, {}, true, false) : Variant();
    // An array answer stores its first value; any other answer, meaning nothing found, stores the
    // typed text.
    if (answer.IsArray())
        field->SetAsString(FirstValue(answer).AsString());
    else
        StoreTyped(field, text);
    // Focus returns to the field's control after either outcome.
    field->FocusControl();
}

void TdmRadical::BarCodeFieldSetText(TField* sender, const std::string& text, const Variant& values,
                                     const std::string& kind, const std::string& table) {
    // An empty entry stores an empty text and does no lookup.
    if (text.empty()) {
        sender->SetAsString("");
        return;
    }
    // With the type field at "2", the text is first looked up in "INVMH" with kind "01"; a found,
    // non-empty row stores its first value and skips the SYS053 lookup modes.
    if (BarCodeTypeField && BarCodeTypeField->AsString() == "2" && Brokers) {
        Variant row;
        if (Brokers->CheckValue("INVMH", "01", Variant::ArrayOf({UIToProgram(text)}), row) && !row.IsClear()) {
            sender->SetAsString(FirstValue(row).AsString());
            sender->FocusControl();
            return;
        }
    }
    // SYS053 "1" stores the text as typed, "2" looks it up with kind plus one, and "3" with the
    // kind as given; any other value, including no broker, leaves the field unchanged.
    const std::string mode = Brokers ? Brokers->GetSysParam("SYS053") : std::string();
    if (mode == "1")
        StoreTyped(sender, text);
    else if (mode == "2")
        LookupAndStore(sender, text, table, KindPlusOne(kind), values);
    else if (mode == "3")
        LookupAndStore(sender, text, table, kind, values);
}

void TdmRadical::CustomerFieldSetText(TField* sender, const std::string& text) {
    const std::string mode = Brokers ? Brokers->GetSysParam("SYS054") : std::string();
    // An empty entry or mode "1" stores the text as typed. Mode "2" looks it up with kind "62" and
    // any other mode with "61". Without a broker this ends up storing the typed text.
    if (text.empty() || mode == "1") {
        StoreTyped(sender, text);
        return;
    }
    LookupAndStore(sender, text, "COPMA", mode == "2" ? "62" : "61", Variant::ArrayOf({text}));
}

void TdmRadical::ProviderFieldSetText(TField* sender, const std::string& text, const std::string& kind) {
    const std::string mode = Brokers ? Brokers->GetSysParam("SYS055") : std::string();
    if (text.empty() || mode == "1") {
        StoreTyped(sender, text);
        return;
    }
    // Passing no values makes LookupAndStore look up the typed text itself.
    LookupAndStore(sender, text, "PURMA", mode == "2" ? KindPlusOne(kind) : kind, {});
}

void TdmRadical::CostFieldSetText(TField* sender, const std::string& text, const Variant& values,
                                  const std::string& kind, const std::string& table) {
    const std::string mode = Brokers ? Brokers->GetSysParam("SYS056") : std::string();
    if (text.empty() || mode == "1") {
        StoreTyped(sender, text);
        return;
    }
    LookupAndStore(sender, text, table, mode == "2" ? KindPlusOne(kind) : kind, values);
}

// ---- value checks against tables ----

bool TdmRadical::CheckFieldValue(TField* field, const std::string& table, const std::string& messageKind,
                                 Variant& result, const Variant& values, const std::string& kind) {
    const std::string text = field->AsString();
    // An empty field passes without asking the server.
    if (text.empty()) return true;
    Variant lookup = values;
    // Clear or blank values are replaced by the field's own text; a single value is wrapped in a
    // one-element array; arrays are passed on as they are.
    if (lookup.IsClear() || (lookup.IsString() && Trim(lookup.StringRef()).empty()))
        lookup = Variant::ArrayOf({text});
    else if (!lookup.IsArray())
        lookup = Variant::ArrayOf({lookup});
    // Without a broker the check fails, so kind "E" still aborts, just without showing a message.
    if (Brokers && Brokers->CheckValue(table, kind, lookup, result)) return true;
    if (messageKind == "E") {
        if (Brokers) Brokers->ShowMessageByCode("E", "000001", {field->DisplayLabel()});
        Abort();
    }
    if (messageKind == "W" && Brokers) {
        // Raises the silent abort unless the user answers OK.
        Brokers->ShowMessageByCode("W", "000004", {field->DisplayLabel()});
    }
    // Reached for kind "W" answered OK and for any other kind; result keeps whatever CheckValue
    // left in it.
    return false;
}

bool TdmRadical::CheckFieldAndFill(TField* field, const std::string& table, const std::string& messageKind,
                                   const Variant& values, const std::string& fieldList, const std::string& kind) {
    Variant result;
    const bool ok = CheckFieldValue(field, table, messageKind, result, values, kind);
    // Fields are filled only while editing and only after a successful check.
    if (!Editing(field) || !ok) return ok;
    TDataSet* dataSet = field->DataSet();
    const std::vector<std::string> names = SplitString(fieldList, ',');
    if (field->AsString().empty()) {
        for (const std::string& name : names) SetFieldValue(dataSet->FindField(Trim(name)), "", false);
    } else if (result.IsArray()) {
        // Names and values are paired in order up to the shorter list: list "A,B,C" with two
        // values fills A and B and leaves C alone.
        for (size_t i = 0; i < names.size() && static_cast<int>(i) < result.Count(); ++i)
            SetFieldValue(dataSet->FindField(Trim(names[i])),
                          result[result.LowBound() + static_cast<int>(i)].AsString(), false);
    }
    return ok;
}

bool TdmRadical::CheckFieldSilently(TField* field, const std::string& table, Variant& result, const Variant& values,
                                    const std::string& kind) {
    // Kind "N" is neither "E" nor "W", so a failed check shows nothing and raises nothing.
    return CheckFieldValue(field, table, "N", result, values, kind);
}

bool TdmRadical::QueryFieldValues(TField* field, const std::string& table, Variant& rows, const Variant& values,
                                  const std::string& kind) {
    Variant result;
    // The counted array is built even when the check fails.
    const bool ok = CheckFieldSilently(field, table, result, values, kind);
    std::vector<Variant> items;
    if (result.IsArray())
        items = result.Elements();
    else if (!result.IsClear())
        items.push_back(result);
    // Result ["A01","Name"] gives rows [2,"A01","Name"]; a single value "A01" gives [1,"A01"]; a
    // clear result gives [0].
    std::vector<Variant> counted{Variant(static_cast<long long>(items.size()))};
    counted.insert(counted.end(), items.begin(), items.end());
    rows = Variant::ArrayOf(std::move(counted));
    return ok;
}
