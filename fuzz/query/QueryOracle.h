#pragma once
// What the query fuzz targets share: a query model over a main table shaped like
// the program's, and the oracle on the SQL text it builds. Whatever the values
// hold, what they add to the text is a quoted literal or a number: outside the
// literals the condition holds only the fields' expressions, the operators, the
// words like, IN, AND and OR, numbers, blanks, commas and balanced parentheses;
// no literal is left open, and no comment marker or statement separator appears.
#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"
#include "platform/vcl/StringAlignGrid.h"
#include "src/query/QvQBE.h"

namespace fuzz_query {

struct TQuery {
    TClientDataSet data{nullptr};
    TStringAlignGrid grid{nullptr};
    TStringList generation;
    TQBEEnvironment env;
    std::unique_ptr<TQBEModel> model;
    std::set<std::string> words;   // what may stand outside the literals

    TQuery() {
        const struct {
            const char* name;
            TFieldType type;
        } fields[] = {{"MB001", TFieldType::ftString},  {"MB002C", TFieldType::ftString},
                      {"MB005", TFieldType::ftInteger}, {"MB006", TFieldType::ftCurrency},
                      {"MB048", TFieldType::ftString},  {"MODI_DATE", TFieldType::ftString}};
        for (const auto& f : fields) data.FieldDefs().Add(f.name, f.type, 20);
        data.CreateDataSet();
        generation.SetText("逐张\t1\n汇总\t2");
        env.HeadPickList = [this](const TField& f) -> const TStrings* {
            return f.FieldName() == "MB048" ? &generation : nullptr;
        };
        model = std::make_unique<TQBEModel>(grid, env);
        model->Prepare(&data, "AJSMB", false, "CMSMQ.MQ002 MB002C", "MB001");
        for (const auto& f : fields) words.insert(std::string("AJSMB.") + f.name);
        words.insert({"CMSMQ.MQ002", "like", "IN", "AND", "OR", "SUBSTRING"});
    }
};

// The text outside the literals, each literal replaced by "?"; traps on an open literal.
inline std::string Skeleton(const std::string& sql) {
    std::string out;
    for (size_t i = 0; i < sql.size(); ++i) {
        if (sql[i] != '\'') {
            out += sql[i];
            continue;
        }
        for (++i;; ++i) {
            if (i >= sql.size()) __builtin_trap();
            if (sql[i] == '\'' && !(i + 1 < sql.size() && sql[i + 1] == '\'')) break;
            if (sql[i] == '\'') ++i;
        }
        out += '?';
    }
    return out;
}

inline void Check(const TQuery& q, const std::string& sql) {
    const std::string s = Skeleton(sql);
    if (s.find("--") != std::string::npos || s.find("/*") != std::string::npos || s.find(';') != std::string::npos)
        __builtin_trap();
    int depth = 0;
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '(' || c == ')') {
            depth += c == '(' ? 1 : -1;
            if (depth < 0) __builtin_trap();
            ++i;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            size_t end = i;
            while (end < s.size() && (std::isalnum(static_cast<unsigned char>(s[end])) || s[end] == '.' || s[end] == '_'))
                ++end;
            if (!q.words.count(s.substr(i, end - i))) __builtin_trap();
            i = end;
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '.' || s[i] == '+' ||
                                    s[i] == '-'))
                ++i;   // a number, with its exponent
        } else if (std::string_view(" ,?=<>+-\r\n").find(c) != std::string_view::npos) {
            ++i;
        } else {
            __builtin_trap();
        }
    }
    if (depth != 0) __builtin_trap();
}

}  // namespace fuzz_query
