/*
 * Checks three helpers. QuotedStr wraps text in single quotes and doubles each quote inside it.
 * IsSqlNumber decides whether text is a plain number. ShortestNumber gives that number's shortest
 * form, or empty text.
 */
#include "src/lib/SqlLiteral.h"

#include <gtest/gtest.h>

namespace {

TEST(SqlLiteral, QuotesAndNumbers) {
    EXPECT_EQ(QuotedStr("O'K"), "'O''K'");
    EXPECT_EQ(QuotedStr(""), "''");
    EXPECT_EQ(QuotedStr("''"), "''''''");
    struct Case {
        const char* text;
        bool plain;
        const char* shortest;
    };
    // The two number helpers do not agree on every input. "1e400" counts as plain but has an empty
    // shortest form, while " 7 " is refused as plain yet still shortens to "7".
    const Case cases[] = {
        {"010.50", true, "10.5"}, {"10", true, "10"},      {"-0", true, "0"},        {".5", true, "0.5"},
        {"1e3", true, "1000"},    {"100000", true, "100000"}, {"1e20", true, "1e+20"}, {"0.000001", true, "1e-06"},
        {"+5", true, "5"},        {" 7 ", false, "7"},     {"5.", true, "5"},        {"-", false, ""},
        {".", false, ""},         {"1e", false, ""},       {"inf", false, ""},       {"nan", false, ""},
        {"0x10", false, ""},      {"1e400", true, ""},     {"1,5", false, ""},       {"1 OR 1=1", false, ""},
        {"--", false, ""},        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsSqlNumber(c.text), c.plain);
        EXPECT_EQ(ShortestNumber(c.text), c.shortest);
    }
}

}  // namespace
