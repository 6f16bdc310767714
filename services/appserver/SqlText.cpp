/*
 * Checks names against the plain identifier rule and wraps names or texts in SQL quotes. Both
 * quoting functions share one routine that refuses NUL characters.
 */
#include "services/appserver/SqlText.h"

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

std::string Quote(std::string_view text, char quote, const char* what) {
    std::string out(1, quote);
    out.reserve(text.size() + 2);
    for (char c : text) {
        if (c == '\0') throw ESqlTextError(std::string(what) + " with a NUL character cannot be written into SQL");
        // Doubling the quote keeps it inside the literal: O'Brien becomes 'O''Brien'.
        if (c == quote) out += quote;
        out += c;
    }
    out += quote;
    return out;
}

}  // namespace

bool IsPlainIdentifier(std::string_view name) noexcept {
    // The tests are byte-wise ASCII, so any non-ASCII byte fails the check.
    if (name.empty() || name.size() > 30 || !IsAsciiLetter(name[0])) return false;
    for (char c : name)
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '_') return false;
    return true;
}

std::string QuoteIdentifier(std::string_view name) { return Quote(name, '"', "A name"); }

std::string QuoteLiteral(std::string_view text) { return Quote(text, '\'', "A text"); }
