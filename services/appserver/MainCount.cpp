/*
 * Decides how a main query is counted. Tokens turns SQL into words and symbols, dropping comments
 * and string literals. In the constructor, TSelectReader walks the select's tokens once and
 * collects the main FROM text, the joined names, the AS names and the joined-only columns.
 * lookups_ records whether the whole select matched the lookup-join shape. Sql then tokenizes the
 * client's condition with ConditionNamesAJoin and picks either the count over the main table or
 * the wrapped select.
 */
#include "services/appserver/MainCount.h"

#include <cctype>

#include "platform/core/Strings.h"

namespace {

// The words and symbols of SQL text; quoted texts and comments are dropped, a
// quoted identifier is a word.
struct TToken {
    std::string Text;
    bool Word = false;
};

// Bytes from 0x80 up keep UTF-8 names whole, and '$' keeps "$$T" a single word.
bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '#' || c == '@' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// An unterminated comment or quote runs to the end of the text.
std::vector<TToken> Tokens(std::string_view s) {
    std::vector<TToken> tokens;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            const size_t end = s.find('\n', i);
            i = end == std::string_view::npos ? s.size() : end;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            const size_t end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? s.size() : end + 2;
        } else if (c == '\'' || c == '"' || c == '[') {
            // A doubled quote inside is a quote, not the end.
            const char close = c == '[' ? ']' : c;
            std::string text;
            size_t j = i + 1;
            for (; j < s.size(); ++j) {
                if (s[j] != close) {
                    text += s[j];
                } else if (close != ']' && j + 1 < s.size() && s[j + 1] == close) {
                    text += s[j++];
                } else {
                    break;
                }
            }
            // Double-quoted and bracketed names become words of their inner text, so "[Order]"
            // compares like Order.
            if (c != '\'') tokens.push_back({text, true});
            else tokens.push_back({"'", false});   // a literal: a value, never a name
            // For an unterminated quote j equals the size, and the outer loop ends.
            i = j + 1;
        } else if (IsWordChar(c)) {
            size_t j = i;
            while (j < s.size() && IsWordChar(s[j])) ++j;
            tokens.push_back({std::string(s.substr(i, j - i)), true});
            i = j;
        } else {
            // Every other character is a one-character symbol, so "<=" is two tokens.
            tokens.push_back({std::string(1, c), false});
            ++i;
        }
    }
    return tokens;
}

bool Contains(const std::vector<std::string>& names, std::string_view name) {
    for (const std::string& n : names)
        if (SameText(n, name)) return true;
    return false;
}

// A table name as the module may write it: "$$T" stands for T of the session's database.
std::string TableName(const std::string& word) { return word.rfind("$$", 0) == 0 ? word.substr(2) : word; }

// Words that may follow a table name and so are never its alias; in "FROM AJSMB LEFT JOIN" there
// is no alias.
bool IsJoinWord(std::string_view word) {
    for (std::string_view k : {"LEFT", "RIGHT", "INNER", "OUTER", "FULL", "CROSS", "JOIN", "ON", "WHERE", "GROUP",
                               "ORDER", "HAVING", "UNION", "LIMIT", "NATURAL"})
        if (SameText(word, k)) return true;
    return false;
}

// Reads the select; every step that finds something else returns false.
class TSelectReader {
public:
    // Holds references to the table name and lookup, so the reader must not outlive them;
    // TMainCount uses it only as a temporary.
    TSelectReader(std::vector<TToken> tokens, const std::string& mainTable, const TMainCount::TTableInfo& tableInfo)
        : t_(std::move(tokens)), mainTable_(mainTable), tableInfo_(tableInfo) {}

    bool Read(std::string& mainFrom, std::vector<std::string>& joinedNames, std::vector<std::string>& outputNames,
              std::vector<std::string>& joinedOnly) {
        if (!Keyword("SELECT")) return false;
        // Depth keeps a FROM inside parentheses in the select list from ending the list.
        int depth = 0;
        for (; i_ < t_.size(); ++i_) {
            const TToken& k = t_[i_];
            if (k.Text == "(") ++depth;
            if (k.Text == ")") --depth;
            if (depth == 0 && k.Word && SameText(k.Text, "FROM")) break;
            // AS names are collected at any depth.
            if (k.Word && SameText(k.Text, "AS") && i_ + 1 < t_.size() && t_[i_ + 1].Word)
                outputNames.push_back(t_[i_ + 1].Text);
        }
        if (!Keyword("FROM") || !WordHere() || !SameText(TableName(t_[i_].Text), mainTable_)) return false;
        mainFrom = t_[i_++].Text;
        // The names an ON may refer to: the main table, its alias, then each earlier join's alias.
        std::vector<std::string> earlier{mainTable_};
        if (WordHere() && !IsJoinWord(t_[i_].Text)) {
            mainFrom += " " + t_[i_].Text;
            earlier.push_back(t_[i_++].Text);
        }
        const std::vector<std::string> mainColumns = tableInfo_(mainTable_).Columns;
        while (i_ < t_.size()) {
            // Anything after the FROM other than LEFT [OUTER] JOIN, such as WHERE, makes the
            // select unreadable.
            if (!Keyword("LEFT")) return false;
            Keyword("OUTER");
            if (!Keyword("JOIN") || !WordHere()) return false;
            const std::string table = TableName(t_[i_++].Text);
            std::string alias = table;
            if (WordHere() && !IsJoinWord(t_[i_].Text)) alias = t_[i_++].Text;
            if (!Keyword("ON")) return false;
            std::vector<std::string> keyColumns;
            // At least one equality, then more joined by AND.
            do {
                if (!Equality(alias, earlier, keyColumns)) return false;
            } while (Keyword("AND"));
            const TMainCount::TTable info = tableInfo_(table);
            // The key columns must match in number and each key column must appear: for key
            // (MQ001, MQ002), "Q1.MQ001 = A.MB002 AND Q1.MQ001 = A.MB003" fails, since MQ002 is
            // missing.
            if (info.PrimaryKey.empty() || keyColumns.size() != info.PrimaryKey.size()) return false;
            for (const std::string& k : info.PrimaryKey)
                if (!Contains(keyColumns, k)) return false;
            // Both the table and its alias are kept, so a condition naming either one is caught.
            joinedNames.push_back(table);
            joinedNames.push_back(alias);
            for (const std::string& c : info.Columns)
                if (!Contains(mainColumns, c)) joinedOnly.push_back(c);
            earlier.push_back(alias);
        }
        // Reached only when every token has been read.
        return true;
    }

private:
    bool WordHere() const { return i_ < t_.size() && t_[i_].Word; }
    // Consumes only on a match, so optional words like OUTER can simply be tried.
    bool Keyword(std::string_view word) {
        if (!WordHere() || !SameText(t_[i_].Text, word)) return false;
        ++i_;
        return true;
    }
    bool Symbol(std::string_view symbol) {
        if (i_ >= t_.size() || t_[i_].Word || t_[i_].Text != symbol) return false;
        ++i_;
        return true;
    }
    // "qualifier.column"
    bool Column(std::string& qualifier, std::string& column) {
        if (!WordHere()) return false;
        qualifier = t_[i_++].Text;
        if (!Symbol(".") || !WordHere()) return false;
        column = t_[i_++].Text;
        return true;
    }
    // "a.x = b.y", one side the joined alias, the other a table named before it.
    bool Equality(const std::string& alias, const std::vector<std::string>& earlier, std::vector<std::string>& keyColumns) {
        std::string q1, c1, q2, c2;
        if (!Column(q1, c1) || !Symbol("=") || !Column(q2, c2)) return false;
        // Puts the joined alias on the left: "A.MB002 = Q1.MQ001" becomes q1 = Q1, c1 = MQ001.
        if (SameText(q2, alias)) {
            std::swap(q1, q2);
            std::swap(c1, c2);
        }
        if (!SameText(q1, alias) || !Contains(earlier, q2)) return false;
        keyColumns.push_back(c1);
        return true;
    }

    std::vector<TToken> t_;
    size_t i_ = 0;
    const std::string& mainTable_;
    const TMainCount::TTableInfo& tableInfo_;
};

}  // namespace

// When Read fails at any step lookups_ is false, and the partly filled lists are never consulted,
// since Sql tests lookups_ first.
TMainCount::TMainCount(std::string_view mainSelect, const std::string& mainTable, const TTableInfo& tableInfo)
    : select_(mainSelect) {
    lookups_ = TSelectReader(Tokens(mainSelect), mainTable, tableInfo).Read(mainFrom_, joinedNames_, outputNames_, joinedOnly_);
}

// A word before "." is a qualifier and is checked against the joined names. A word after "." is a
// column of its qualifier and is skipped. Any other word is checked against the AS names and
// joined-only columns, so "Q1.MQ002 > 5" names a join.
bool TMainCount::ConditionNamesAJoin(std::string_view condition) const {
    const std::vector<TToken> t = Tokens(condition);
    for (size_t i = 0; i < t.size(); ++i) {
        if (!t[i].Word) continue;
        const bool qualifier = i + 1 < t.size() && t[i + 1].Text == "." && !t[i + 1].Word;
        const bool qualified = i > 0 && t[i - 1].Text == "." && !t[i - 1].Word;
        if (qualifier && Contains(joinedNames_, TableName(t[i].Text))) return true;
        if (!qualifier && !qualified && (Contains(outputNames_, t[i].Text) || Contains(joinedOnly_, t[i].Text)))
            return true;
    }
    return false;
}

std::string TMainCount::Sql(std::string_view condition) const {
    // Parentheses keep an OR in the condition from escaping the WHERE: mainFrom_ "AJSMB A" with
    // "MB001 = 'x'" gives "SELECT COUNT(*) FROM AJSMB A WHERE (MB001 = 'x')".
    const std::string where = condition.empty() ? std::string() : " WHERE (" + std::string(condition) + ")";
    if (lookups_ && !ConditionNamesAJoin(condition)) return "SELECT COUNT(*) FROM " + mainFrom_ + where;
    return "SELECT COUNT(*) FROM (" + select_ + where + ") Q";
}
