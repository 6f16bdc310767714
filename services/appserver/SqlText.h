#pragma once
// SQL text safety: the one place that decides what the server may write into SQL
// text itself. Values are bound as parameters wherever the engine allows it;
// what cannot be bound (table, column and schema names, a role name, a setting's
// value, a literal inside a generated expression) passes through here.
//
//  - A plain identifier is 1 to 30 characters: an ASCII letter, then ASCII
//    letters, digits or "_". Table, column, company database and rule component
//    names must be plain before they are written into a statement unquoted.
//  - A quoted identifier is the name in double quotes, each double quote doubled.
//  - A text literal is the text in single quotes, each single quote doubled.
//    Backslashes stay as they are (standard-conforming strings, on both engines).
#include <string>
#include <string_view>

#include "platform/core/Exception.h"

VELMORA_DECLARE_EXCEPTION(ESqlTextError, Exception);

bool IsPlainIdentifier(std::string_view name) noexcept;

// Raises ESqlTextError for a name with a NUL character.
std::string QuoteIdentifier(std::string_view name);

// Raises ESqlTextError for a text with a NUL character, which neither engine keeps.
std::string QuoteLiteral(std::string_view text);
