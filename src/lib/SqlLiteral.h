#pragma once
// SQL literals in the texts the module sends to the server: the one place where a
// value becomes SQL. Every value of a query condition, and every value the
// framework puts into its own lookups, goes through here: as a quoted text, or as
// a bare number only when it reads as one, so that no value can end its literal,
// start a comment or a second statement, or reach another table.
#include <string>
#include <string_view>

// The text in single quotes, each single quote inside doubled: O'K gives 'O''K'.
std::string QuotedStr(std::string_view text);

// True when the text is a plain decimal number and nothing else: an optional
// sign, digits with at most one decimal point (at least one digit), and an
// optional exponent ("12", "-0.5", ".5", "1e3"). No blanks, no other characters.
bool IsSqlNumber(std::string_view text);

// The text read as a number (surrounding blanks allowed, a leading "+" too) and
// written back in its shortest decimal form: "010.50" gives "10.5", "-0" gives
// "0". Plain decimal notation from 1e-5 up to 1e15, an exponent beyond that
// ("1e+20"). Empty when the text does not read as a finite number.
std::string ShortestNumber(std::string_view text);
