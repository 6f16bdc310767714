// Two inputs, told apart by the first byte:
//  - even: arbitrary SQL text. The rewriter must return or raise ESqlRewriteError,
//    never crash, and never add, drop or move a quote (texts in quotes are never
//    rewritten, so a condition cannot be turned into other SQL).
//  - odd: a user's value, as the query model puts it into a condition of the main
//    select (quoted, quotes doubled). Whatever it holds (quotes, comment markers,
//    statement separators, "$$", another database's "X..", "top"), the rewritten
//    statement keeps the literal exactly and changes only the statement around it.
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

void RewriteValueCondition(const std::string& value) {
    const std::string literal = QuotedStr(value);
    const std::string sql = "select top 10 AJSMB.* from $$AJSMB AJSMB where (AJSMB.MB001 = " + literal + ")";
    const std::string expected = "select AJSMB.* from AJSMB AJSMB where (AJSMB.MB001 = " + literal + ") LIMIT 10";
    if (RewriteSql(sql, "DEMO") != expected) __builtin_trap();   // raising is a failure too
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
