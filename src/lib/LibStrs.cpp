/*
 * Implements the header's text, date, duration, number, code-page and password routines as free
 * functions over UTF-8 texts. Helpers in the anonymous namespace do the shared work. ReadInt
 * parses whole integers for the date and duration readers, and Part and FirstChar cut stored forms
 * and separators. Format3 lays out the three date fields, and ConvertTexts walks a Variant's texts
 * for both code-page directions. Date readers turn unreadable input into a zero date or "0".
 * Conversion errors and broken password forms go to the logging routines of LibSys.
 */
#include "src/lib/LibStrs.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/core/Strings.h"
#include "platform/text/CodePage.h"
#include "src/lib/LibSys.h"

namespace {
// A whole decimal integer with an optional sign, blanks around it allowed.
template <typename Int>
std::optional<Int> ReadInt(std::string_view text) {
    // Trimming first lets blanks surround the number. A leading '+' is dropped by hand because
    // from_chars accepts only '-' as a sign.
    text = TrimView(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    Int value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole trimmed text must be consumed, so " 12x" stops at 'x' and gives nothing. An
    // out-of-range value gives result_out_of_range, which also gives nothing.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Callers choose what an unreadable part means: ParseDateByOrder passes -1, the stored-form
// readers pass 0.
int ReadIntOr(std::string_view text, int def) { return ReadInt<int>(text).value_or(def); }

// Only the first character of a date separator counts.
std::string_view FirstChar(std::string_view separator) {
    // The separator is cut to the length Utf8CharLen reports at position 0. An empty separator
    // stays empty, which the callers read as no separator.
    return separator.empty() ? separator : separator.substr(0, Utf8CharLen(separator, 0));
}

// Substring by 1-based character position as the stored forms are laid out
// (they are ASCII digits); out-of-range parts are empty.
std::string_view Part(std::string_view text, size_t from, size_t count) {
    // from is 1-based; from 0 wraps to the largest size_t and so also gives the empty view. substr
    // clips count at the end, so Part("2024", 3, 4) is "24".
    return from - 1 < text.size() ? text.substr(from - 1, count) : std::string_view();
}

std::string Pad(std::string_view text, int width, char pad, bool left) {
    // The length counts characters, not bytes; a non-positive width returns the text unchanged.
    const size_t length = Utf8Length(text);
    if (width <= 0 || length >= static_cast<size_t>(width)) return std::string(text);
    const std::string fill(static_cast<size_t>(width) - length, pad);
    return left ? fill + std::string(text) : std::string(text) + fill;
}

std::string Format3(const char* layout, int a, std::string_view sep, int b, int c) {
    // The separator is copied into a std::string because a string_view need not end in a null, and
    // snprintf reads "%s" up to one.
    const std::string s(sep);
    char buf[80];
    std::snprintf(buf, sizeof buf, layout, a, s.c_str(), b, s.c_str(), c);
    return buf;
}

// The duration fields of one text, or nothing when the text is not a duration.
std::optional<int64_t> DurationSeconds(std::string_view text) {
    const std::string_view trimmed = TrimView(text);
    // A duration needs at least 8 characters and exactly three ':' fields. "01:02:03" gives 3723
    // seconds, while "1:2:3" is too short.
    if (trimmed.size() < 8 || CountFields(trimmed, ":") != 3) return std::nullopt;
    // Every character of the untrimmed text must be a digit or ':', so a sign or a blank is
    // refused here.
    for (char c : text)
        if (c != ':' && (c < '0' || c > '9')) return std::nullopt;
    const auto h = ReadInt<int>(GetField(trimmed, ":", 1));
    const auto m = ReadInt<int>(GetField(trimmed, ":", 2));
    const auto s = ReadInt<int>(GetField(trimmed, ":", 3));
    if (!h || !m || !s) return std::nullopt;
    // The fields are widened to int64_t before multiplying. Minutes and seconds are not
    // range-checked, so "0000:90:00" gives 5400.
    return int64_t{*h} * 3600 + int64_t{*m} * 60 + *s;
}

unsigned char RotateRight(unsigned char b, unsigned k) {
    // Reducing k modulo 8 leaves shift amounts 1..7 for the two opposite shifts; 0 returns the
    // byte unchanged.
    k %= 8;
    return k == 0 ? b : static_cast<unsigned char>((b >> k) | (b << (8 - k)));
}

// Rotating left by k equals rotating right by 8 - k mod 8: k = 3 rotates right by 5, and a
// multiple of 8 gives 8, which RotateRight reduces to 0.
unsigned char RotateLeft(unsigned char b, unsigned k) { return RotateRight(b, 8 - k % 8); }

// -1 marks any non-hexadecimal character; DecodeSQLSa treats it as a broken stored form.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Encoded in place of an empty password, and turned back into the empty text when decoded.
constexpr std::string_view EmptyPasswordMarker = "QV_Say_NoPassWord_ThePassWordIsEmpty";
constexpr std::string_view PasswordErrorMarker = "QV_Say_Password_Error";

// Walks a value's texts as the variant conversions describe, converting in place.
template <typename Convert>
void ConvertTexts(Variant& v, const Convert& convert) {
    // A scalar text is replaced by its conversion; other scalars are left as they are.
    if (v.IsString()) {
        v = convert(v.StringRef());
    } else if (v.IsArray()) {
        const bool nested = v.DimCount() == 1;   // only one-dimensional arrays nest
        // Text elements are converted at every dimension count, but array elements are walked only
        // when the array is one-dimensional.
        for (Variant& e : v.MutableElements()) {
            if (e.IsString())
                e = convert(e.StringRef());
            else if (nested && e.IsArray())
                ConvertTexts(e, convert);
        }
    }
}

template <typename Convert>
Variant ConvertVariant(const Variant& v, const char* logTag, const Convert& convert) {
    // The conversion works on a copy, so the caller's value is untouched. If convert throws
    // partway, the texts already converted stay converted in the returned copy.
    Variant copy = v;
    try {
        ConvertTexts(copy, convert);
    } catch (const std::exception& e) {
        // The tag goes in front of the exception message. Period "D" makes WriteAlertLog stamp the
        // file with the full day.
        WriteAlertLog("libstrs", std::string(logTag) + e.what(), "D");
    }
    return copy;
}

std::string ToCodePage(int codePage, std::string_view wide) {
    // A code page IsSupportedCodePage refuses falls back to SystemCodePage, which reads the
    // registry setting or the locale.
    return Utf8ToCodePage(IsSupportedCodePage(codePage) ? codePage : SystemCodePage(), wide);
}

std::string FromCodePage(int codePage, std::string_view narrow) {
    return CodePageToUtf8(IsSupportedCodePage(codePage) ? codePage : SystemCodePage(), narrow);
}
}  // namespace

// ---- texts -----------------------------------------------------------------

std::string PadLeft(std::string_view text, int width, char pad) { return Pad(text, width, pad, true); }
std::string PadRight(std::string_view text, int width, char pad) { return Pad(text, width, pad, false); }

std::string GetField(std::string_view text, std::string_view separator, int n) {
    // Fields count from 1, so 0 or a negative n always gives the empty text.
    if (n < 1) return {};
    if (separator.empty()) return n == 1 ? std::string(text) : std::string();
    size_t start = 0;
    for (int field = 1; field < n; ++field) {
        const size_t p = text.find(separator, start);
        if (p == std::string_view::npos) return {};
        start = p + separator.size();
    }
    // For the last field find gives npos, and the length npos - start reaches past the end, which
    // substr clips to the rest. GetField("a,b,c", ",", 2) skips to start 2 and returns "b".
    return std::string(text.substr(start, text.find(separator, start) - start));
}

int CountFields(std::string_view text, std::string_view separator) {
    if (text.empty()) return 0;
    int count = 1;
    if (separator.empty()) return count;
    // Each search starts past the previous match, so matches never overlap: "aaa" with separator
    // "aa" counts 2 fields.
    for (size_t p = text.find(separator); p != std::string_view::npos; p = text.find(separator, p + separator.size()))
        ++count;
    return count;
}

std::string CutToken(std::string& text, std::string_view separator) {
    const size_t p = separator.empty() ? std::string::npos : text.find(separator);
    std::string token;
    if (p == std::string::npos) {
        // Swapping hands the whole text to the token and leaves `text` empty.
        token.swap(text);
    } else {
        token = text.substr(0, p);
        text.erase(0, p + separator.size());
    }
    return token;
}

std::string FormatIntZero(int digits, int64_t value) {
    char buf[64];
    // The precision is clamped to 0..40, so the 64-byte buffer holds a sign and 40 digits. A
    // negative value keeps its '-' before the zeros: digits 4 and -7 give "-0007".
    std::snprintf(buf, sizeof buf, "%.*lld", digits < 0 ? 0 : (digits > 40 ? 40 : digits),
                  static_cast<long long>(value));
    return buf;
}

std::string ReplaceAll(std::string_view text, std::string_view oldText, std::string_view newText, bool trim) {
    std::string result;
    // SameText ignores case, so replacing "abc" by "ABC" returns the text as it is.
    if (oldText.empty() || SameText(oldText, newText)) {
        result = text;
    } else {
        result.reserve(text.size());
        size_t start = 0;
        // Searching continues in the original text just past each match, so inserted text is never
        // searched. Replacing "a" by "aa" in "aa" gives "aaaa".
        for (size_t p = text.find(oldText); p != std::string_view::npos; p = text.find(oldText, start)) {
            result.append(text.substr(start, p - start));
            result.append(newText);
            start = p + oldText.size();
        }
        result.append(text.substr(start));
    }
    return trim ? Trim(result) : result;
}

std::string FormatMessage(std::string_view text, const std::vector<Variant>& args) {
    std::string out;
    out.reserve(text.size() + 32);
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A '%' as the last character, or before any other character, is copied as it is.
        if (text[i] == '%' && i + 1 < text.size()) {
            const char c = text[i + 1];
            if (c == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (c == 's' || c == 'S' || c == 'd' || c == 'D') {
                if (next < args.size()) out += args[next].AsString();
                // next advances even past the end of args, so with two arguments a third
                // placeholder gives nothing.
                ++next;
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}


Variant IIf(bool flag, const Variant& ifTrue, const Variant& ifFalse) { return flag ? ifTrue : ifFalse; }

bool IsEmptyOrNull(const Variant& v) noexcept { return v.IsClear(); }

int64_t StrToInt(std::string_view text) {
    if (const auto value = ReadInt<int64_t>(text)) return *value;
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

int64_t StrToIntDef(std::string_view text, int64_t def) noexcept { return ReadInt<int64_t>(text).value_or(def); }

bool IsLoopback(std::string_view address) noexcept { return address == "127.0.0.1"; }

// ---- dates and times ---------------------------------------------------------

std::string FormatDateByOrder(int order, std::string_view separator, TDateTime date) {
    // Value 0 is the zero date and is shown as the empty text.
    if (date.Value == 0) return {};
    int y, m, d;
    DecodeDate(date, y, m, d);
    const std::string_view sep = FirstChar(separator);
    switch (order) {
    // Each layout receives the fields in the order's sequence. For orders 4 and 5 the year is
    // minus 1911: year 2024, month 3, day 5 in order 5 with '/' gives "113/03/05".
    case 2: return Format3("%.2d%s%.2d%s%.4d", m, sep, d, y);
    case 3: return Format3("%.2d%s%.2d%s%.4d", d, sep, m, y);
    case 4: return Format3("%.2d%s%.2d%s%.2d", y - 1911, sep, m, d);
    case 5: return Format3("%.3d%s%.2d%s%.2d", y - 1911, sep, m, d);
    default: return Format3("%.4d%s%.2d%s%.2d", y, sep, m, d);
    }
}

std::string FormatDateTimeByOrder(int order, std::string_view separator, TDateTime dateTime) {
    // Checked here too, so a zero value gives the empty text rather than a lone time.
    if (dateTime.Value == 0) return {};
    int h, n, s, ms;
    DecodeTime(dateTime, h, n, s, ms);
    char time[32];
    std::snprintf(time, sizeof time, " %.2d:%.2d:%.2d:%.3d", h, n, s, ms);
    return FormatDateByOrder(order, separator, dateTime) + time;
}

TDateTime ParseDateByOrder(std::string_view text, int order, std::string_view separator) {
    // Orders outside 1..5 are refused here, unlike FormatDateByOrder, which falls back to order 1.
    if (TrimView(text).empty() || order < 1 || order > 5) return TDateTime(0);
    const std::string_view sep = FirstChar(separator);
    std::string rest(text);
    int p[3];
    // Three CutToken calls take the parts in turn, and a missing or non-numeric part reads as -1,
    // refused below. With an empty separator the whole text goes to the first part, so such a text
    // is never read.
    for (int& part : p) part = ReadIntOr(CutToken(rest, sep), -1);
    if (p[0] <= 0 || p[1] <= 0 || p[2] <= 0) return TDateTime(0);
    int year, month, day;
    switch (order) {
    case 1: year = p[0], month = p[1], day = p[2]; break;
    case 2: year = p[2], month = p[0], day = p[1]; break;
    case 3: year = p[2], month = p[1], day = p[0]; break;
    // Orders 4 and 5 both read the era year and add 1911, so "113/03/05" is 2024.
    default: year = p[0] + 1911, month = p[1], day = p[2]; break;
    }
    TDateTime first;
    // The month is checked with day 1 so that a day beyond the month's end is not refused; a month
    // of 13 still fails.
    if (!TryEncodeDate(year, month, 1, first)) return TDateTime(0);
    return TDateTime(first.Value + (day - 1));
}

std::string DateTextToYMD(std::string_view text, int order, std::string_view separator) {
    const std::string_view trimmed = TrimView(text);
    // A blank text gives the same "0" as an unreadable one.
    if (trimmed.empty()) return "0";
    std::string_view raw[3];
    std::string rest(trimmed), cut[3];
    const std::string_view sep = FirstChar(separator);
    if (!sep.empty()) {
        // The views in raw point into the strings in cut, which stay alive for the reads below.
        for (int i = 0; i < 3; ++i) raw[i] = cut[i] = CutToken(rest, sep);
    } else {
        raw[0] = Part(trimmed, 1, 4), raw[1] = Part(trimmed, 5, 2), raw[2] = Part(trimmed, 7, 2);
    }
    int p[3];
    for (int i = 0; i < 3; ++i) p[i] = ReadIntOr(raw[i], 0);
    if (p[0] <= 0 || p[1] <= 0 || p[2] <= 0) return "0";
    switch (order) {
    case 2: return FormatIntZero(4, p[2]) + FormatIntZero(2, p[0]) + FormatIntZero(2, p[1]);
    case 3: return FormatIntZero(4, p[2]) + FormatIntZero(2, p[1]) + FormatIntZero(2, p[0]);
    case 4:
    // The era year is widened before adding 1911: "113/3/5" in order 4 gives "20240305".
    case 5: return FormatIntZero(4, int64_t{p[0]} + 1911) + FormatIntZero(2, p[1]) + FormatIntZero(2, p[2]);
    default: return FormatIntZero(4, p[0]) + FormatIntZero(2, p[1]) + FormatIntZero(2, p[2]);
    }
}

TDateTime YMDToDate(std::string_view text) {
    if (text.size() != 8) return TDateTime(0);
    TDateTime date;
    // A non-numeric part reads as 0, which TryEncodeDate refuses, so "2024AB05" gives 0.
    if (!TryEncodeDate(ReadIntOr(text.substr(0, 4), 0), ReadIntOr(text.substr(4, 2), 0),
                       ReadIntOr(text.substr(6, 2), 0), date))
        return TDateTime(0);
    return date;
}

bool IsValidYMD(std::string_view text) {
    if (text.empty()) return true;
    // The parts are read at fixed places. The range test compares the text itself, so a valid date
    // before 1753 is still refused.
    return IsValidDate(ReadIntOr(Part(text, 1, 4), 0), ReadIntOr(Part(text, 5, 2), 0), ReadIntOr(Part(text, 7, 2), 0)) &&
           text >= "17530101" && text <= "99991231";
}

TDateTime YMDHMSToDateTime(std::string_view text) {
    const auto at = [&](size_t from, size_t count) { return ReadIntOr(Part(text, from, count), 0); };
    const int y = at(1, 4), m = at(5, 2), d = at(7, 2);
    const int h = at(9, 2), n = at(11, 2), s = at(13, 2), ms = at(15, 3);
    // The time parts are range-checked before EncodeTime, which then receives only values inside
    // its ranges.
    if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999) return TDateTime(0);
    const double time = EncodeTime(h, n, s, ms).Value;
    // Zeros in the date part give the time alone: "00000000093000000" gives 09:30.
    if (y == 0 || m == 0 || d == 0) return TDateTime(time);
    TDateTime date;
    if (!TryEncodeDate(y, m, d, date)) return TDateTime(0);
    return TDateTime(date.Value + time);
}

// ---- durations -----------------------------------------------------------------

std::string SecondsToDuration(int64_t seconds) {
    if (seconds == INT64_MIN) return "0000:00:00";   // has no absolute value
    // Hours are not wrapped at 24 and show at least four digits, so -90061 gives "-0025:01:01".
    const uint64_t a = static_cast<uint64_t>(seconds < 0 ? -seconds : seconds);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%.4llu:%.2llu:%.2llu", seconds < 0 ? "-" : "",
                  static_cast<unsigned long long>(a / 3600), static_cast<unsigned long long>(a / 60 % 60),
                  static_cast<unsigned long long>(a % 60));
    return buf;
}

Variant AddDurations(std::string_view first, std::string_view second, int sign) {
    const auto a = DurationSeconds(first);
    const auto b = DurationSeconds(second);
    if (!a || !b || (sign != 1 && sign != -1)) return Variant::ArrayOf({0, "000:00:00"});
    // A sign of -1 subtracts the second duration: "0001:00:00" minus "0002:30:00" is -5400, shown
    // as "-0001:30:00".
    const int64_t total = *a + sign * *b;
    return Variant::ArrayOf({total, SecondsToDuration(total)});
}

// ---- numbers -----------------------------------------------------------------

double RoundTo(int decimals, double value) {
    // NaN and infinities are returned unchanged.
    if (!std::isfinite(value)) return value;
    // A binary value lies just beside its decimal text (2.675 is 2.67499...);
    // the nudge away from zero makes the decimal half round outwards.
    const double nudged = value > 0 ? value + 1e-12 : value - 1e-12;
    // The places are clamped to 0..30, and printf's decimal rounding does the work when the text
    // is parsed back. 400 bytes hold the widest double with 30 decimals.
    const int places = decimals < 0 ? 0 : (decimals > 30 ? 30 : decimals);
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", places, nudged);
    const double result = std::strtod(buf, nullptr);
    return result == 0 ? 0.0 : result;   // no negative zero
}

int CompareFloat(double x, double y) noexcept {
    // The tolerance is absolute, not scaled to the size of the values.
    if (std::fabs(x - y) < 1e-10) return 0;
    return x < y ? -1 : 1;
}

// ---- code pages --------------------------------------------------------------

std::string WideToNarrow(std::string_view wide, int codePage) { return ToCodePage(codePage, wide); }

std::string NarrowToWide(std::string_view narrow, int codePage) { return FromCodePage(codePage, narrow); }

Variant VariantWideToNarrow(const Variant& v, int codePage) {
    return ConvertVariant(v, "LINE[2735] ", [codePage](std::string_view s) { return ToCodePage(codePage, s); });
}

Variant VariantNarrowToWide(const Variant& v, int codePage) {
    return ConvertVariant(v, "LINE[115] ", [codePage](std::string_view s) { return FromCodePage(codePage, s); });
}

// ---- captions and passwords --------------------------------------------------

std::string ButtonCaption(std::string_view buttonName) {
    static constexpr std::pair<std::string_view, std::string_view> captions[] = {
        {"Yes", "是(&Y)"},     {"No", "否(&N)"},       {"OK", "确定"},         {"Cancel", "取消"},
        {"Abort", "中断(&A)"}, {"Retry", "重试(&R)"},  {"Ignore", "忽略(&I)"}, {"All", "全部(&A)"},
        {"NoToAll", "全否(&o)"}, {"YesToAll", "全是(&A)"}, {"Help", "帮助(&H)"},
    };
    // Linear search with an exact, case-sensitive name match over the eleven pairs.
    for (const auto& [name, caption] : captions)
        if (name == buttonName) return std::string(caption);
    return std::string(buttonName);
}

std::string EncodePasswordText(std::string_view plain) {
    if (plain.empty()) plain = EmptyPasswordMarker;
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(plain.size() * 2);
    for (size_t i = 0; i < plain.size(); ++i) {
        // Position i + 1 sets the rotation, reduced mod 8 in RotateRight: byte 0x41 at position 1
        // becomes 0xA0, written "A0".
        const unsigned char b = RotateRight(static_cast<unsigned char>(plain[i]), static_cast<unsigned>(i + 1));
        out += hex[b >> 4];
        out += hex[b & 0xF];
    }
    return out;
}

std::string DecodeSQLSa(std::string_view stored) {
    std::string plain;
    plain.reserve(stored.size() / 2);
    for (size_t i = 0; i + 1 < stored.size(); i += 2) {
        const int hi = HexDigit(stored[i]), lo = HexDigit(stored[i + 1]);
        if (hi < 0 || lo < 0) {
            // The report's location is the encoded form of the routine's name.
            WriteExceptionReport(nullptr, EncodePasswordText("DecodeSQLSa"), "解析 Sa 时发生错误!");
            return std::string(PasswordErrorMarker);
        }
        // Pair i/2 sits at position i/2 + 1, matching the encoding's rotation: "A0" at position 1
        // rotates left by 1 back to 0x41.
        plain += static_cast<char>(RotateLeft(static_cast<unsigned char>(hi * 16 + lo), static_cast<unsigned>(i / 2 + 1)));
    }
    return plain == EmptyPasswordMarker ? std::string() : plain;
}
