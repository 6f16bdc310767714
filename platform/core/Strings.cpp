/*
 * Implements byte-level text helpers over std::string_view: ASCII-only case folding and
 * comparison, trimming, splitting, and UTF-8 measuring, cutting, decoding and encoding. The UTF-8
 * functions all go through Utf8CharLen, which measures one character at a time and treats any
 * malformed byte as a one-byte character, so counting, cutting, decoding and column measuring
 * always move forward and never split a valid sequence.
 */
#include "platform/core/Strings.h"

namespace {
// Only 'a'..'z' and 'A'..'Z' change; bytes of 0x80 and up, as in multi-byte UTF-8 characters, are
// left alone.
char Up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char Low(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
// Every byte from 0 to 0x20 counts as blank: space, tab, CR, LF and NUL alike.
bool IsBlank(unsigned char c) { return c <= ' '; }
}  // namespace

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = Up(c);
    return r;
}

std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = Low(c);
    return r;
}

bool SameText(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Up(a[i]) != Up(b[i])) return false;
    return true;
}

// The upper-cased bytes are compared as unsigned values, e.g. "a_" against "AB": 'A' equals 'A',
// then '_' (0x5F) is above 'B' (0x42), giving 1. A proper prefix sorts first.
int CompareText(std::string_view a, std::string_view b) noexcept {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(Up(a[i]));
        const auto y = static_cast<unsigned char>(Up(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string_view TrimView(std::string_view s) noexcept {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && IsBlank(static_cast<unsigned char>(s[e - 1]))) --e;
    // The result is a view into s and must not outlive the text behind it; an all-blank s gives an
    // empty view.
    return s.substr(b, e - b);
}

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

std::string TrimLeft(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && IsBlank(static_cast<unsigned char>(s[b]))) ++b;
    return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
    size_t e = s.size();
    while (e > 0 && IsBlank(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(0, e));
}

// E.g. "a,,b" gives {"a", "", "b"}, "" gives one empty part, and a trailing separator adds an
// empty last part.
std::vector<std::string> SplitString(std::string_view s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t p = s.find(sep, start);
        if (p == std::string_view::npos) {
            parts.emplace_back(s.substr(start));
            return parts;
        }
        parts.emplace_back(s.substr(start, p - start));
        start = p + 1;
    }
}

// pos must be below s.size(). Lead bytes 0xC0–0xDF announce 2 bytes, 0xE0–0xEF 3, and 0xF0–0xF7 4;
// a stray continuation byte, 0xF8 and above, a sequence cut off at the end or a missing
// continuation byte all give 1.
size_t Utf8CharLen(std::string_view s, size_t pos) noexcept {
    const auto c = static_cast<unsigned char>(s[pos]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (len == 1 || pos + len > s.size()) return 1;
    for (size_t k = 1; k < len; ++k)
        if ((static_cast<unsigned char>(s[pos + k]) & 0xC0) != 0x80) return 1;
    return len;
}

bool IsValidUtf8(std::string_view s) noexcept {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) { ++i; continue; }
        const size_t len = Utf8CharLen(s, i);
        if (len == 1) return false;
        // Reject overlong forms, surrogates and code points past U+10FFFF.
        const auto c1 = static_cast<unsigned char>(s[i + 1]);
        // Lead bytes 0xC0 and 0xC1 can only encode values below 0x80, an overlong form.
        if (len == 2 && c < 0xC2) return false;
        // E0 followed by less than A0 is overlong; ED followed by A0 or more encodes
        // U+D800–U+DFFF.
        if (len == 3 && ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0))) return false;
        // F0 followed by less than 0x90 is overlong; F4 followed by 0x90 or more, or a lead of
        // F5–F7, is past U+10FFFF.
        if (len == 4 && ((c == 0xF0 && c1 < 0x90) || c > 0xF4 || (c == 0xF4 && c1 >= 0x90))) return false;
        i += len;
    }
    return true;
}

size_t Utf8Length(std::string_view s) noexcept {
    size_t n = 0;
    // E.g. "é!" (C3 A9 21) counts 2, and a lone 0x80 counts 1.
    for (size_t i = 0; i < s.size(); i += Utf8CharLen(s, i)) ++n;
    return n;
}

std::string_view Utf8Left(std::string_view s, size_t maxChars) noexcept {
    size_t i = 0;
    // maxChars 0 gives an empty view, and a maxChars past the end gives all of s.
    for (size_t n = 0; n < maxChars && i < s.size(); ++n) i += Utf8CharLen(s, i);
    return s.substr(0, i);
}

char32_t Utf8Decode(std::string_view s, size_t& pos) noexcept {
    const auto c = static_cast<unsigned char>(s[pos]);
    const size_t len = Utf8CharLen(s, pos);
    // E.g. C3 A9: (0x03 << 6) | 0x29 = 0xE9. An invalid byte has len 1 and keeps its whole value.
    char32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : len == 4 ? (c & 0x07) : c;
    for (size_t i = 1; i < len; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[pos + i]) & 0x3F);
    pos += len;
    return cp;
}

// E.g. 0xFFFD takes the third branch and gives EF BF BD; the value is not range-checked here.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsWideChar(char32_t c) noexcept {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

int DisplayColumns(std::string_view s) noexcept {
    int columns = 0;
    for (size_t pos = 0; pos < s.size();) {
        const char32_t c = Utf8Decode(s, pos);
        // Control characters and DEL take no column, e.g. "a中\t" gives 1 + 2 = 3.
        if (c < 0x20 || c == 0x7F) continue;
        columns += IsWideChar(c) ? 2 : 1;
    }
    return columns;
}
