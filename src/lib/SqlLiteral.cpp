/*
 * Builds SQL literal text. QuotedStr wraps text in single quotes and doubles each quote inside.
 * IsSqlNumber checks a text by hand against a strict decimal grammar. ShortestNumber applies that
 * check, parses the value with from_chars and writes it back with to_chars in its shortest form.
 */
#include "src/lib/SqlLiteral.h"

#include <charconv>
#include <cmath>

#include "platform/core/Strings.h"

std::string QuotedStr(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

bool IsSqlNumber(std::string_view t) {
    size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    }
    // Digits before and after the point both count, so "5." and ".5" pass while ".", "-" and ""
    // fail.
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
        size_t exponent = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++exponent;
        if (exponent == 0) return false;
    }
    return i == t.size();
}

std::string ShortestNumber(std::string_view text) {
    std::string_view t = TrimView(text);
    // from_chars does not accept a leading '+', so it is removed before the check and the parse.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (!IsSqlNumber(t)) return {};
    double value = 0;
    const auto read = std::from_chars(t.data(), t.data() + t.size(), value);
    if (read.ec != std::errc() || !std::isfinite(value)) return {};
    // This also catches -0, so the result is "0" rather than "-0".
    if (value == 0) return "0";
    const double magnitude = std::fabs(value);
    // to_chars without a precision writes the shortest text that reads back to the same double:
    // 1e20 gives "1e+20", and 0.000001 gives "1e-06".
    const auto format = magnitude >= 1e-5 && magnitude < 1e15 ? std::chars_format::fixed : std::chars_format::scientific;
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    return std::string(buffer, written.ptr);
}
