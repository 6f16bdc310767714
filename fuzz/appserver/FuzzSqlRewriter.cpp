// Two inputs, told apart by the first byte:
//  - even: arbitrary SQL text. The rewriter must return or raise ESqlRewriteError,
//    never crash, and never add, drop or move a quote (texts in quotes are never
//    rewritten, so a condition cannot be turned into other SQL).
//  - odd: a user's value, as the query model puts it into a condition of the main
//    select (quoted, quotes doubled: compared, in a like pattern, as IN items).
//    Whatever it holds (quotes, comment markers, statement separators, "$$",
//    another database's "X..", "top", line breaks, concatenation, the scheme
//    text's control characters), the rewritten statement keeps the literals
//    exactly and changes only the statement around them.
// Seeds with such values: fuzz/appserver/seeds/sql_rewriter.
#include <algorithm>
#include <cstdint>
#include <string>

#include "services/appserver/SqlRewriter.h"
#include "src/lib/SqlLiteral.h"

namespace {

void RewriteAnySql(const std::string& sql) {
    try {
        const std::string out = RewriteSql(sql, "DEMO");
        for (char q : {'\'', '"'})
            if (std::count(out.begin(), out.end(), q) != std::count(sql.begin(), sql.end(), q)) __builtin_trap();
    } catch (const ESqlRewriteError&) {
    }
}

// The main select with one condition of the query dialog's forms.
void RewriteCondition(const std::string& condition) {
    const std::string sql = "select top 10 AJSMB.* from $$AJSMB AJSMB where (" + condition + ")";
    const std::string expected = "select AJSMB.* from AJSMB AJSMB where (" + condition + ") LIMIT 10";
    if (RewriteSql(sql, "DEMO") != expected) __builtin_trap();   // raising is a failure too
}

// The value as the dialog puts it: compared, in a like pattern, and as the
// items of an IN list (split at commas, each quoted).
void RewriteValueCondition(const std::string& value) {
    RewriteCondition("AJSMB.MB001 = " + QuotedStr(value));
    RewriteCondition("AJSMB.MB002 like " + QuotedStr("%" + value + "%"));
    std::string items;
    size_t from = 0;
    for (size_t comma; (comma = value.find(',', from)) != std::string::npos; from = comma + 1)
        items += QuotedStr(value.substr(from, comma - from)) + ",";
    items += QuotedStr(value.substr(from));
    RewriteCondition("AJSMB.MB001 IN (" + items + ")");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0)
        RewriteAnySql(text);
    else
        RewriteValueCondition(text);
    return 0;
}
