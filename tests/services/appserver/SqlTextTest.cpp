/*
 * Checks the SQL text helpers through tables of cases. IsPlainIdentifier must accept an ASCII
 * letter followed by ASCII letters, digits or underscores, up to thirty characters, and refuse
 * anything else. QuoteLiteral and QuoteIdentifier must wrap text in single or double quotes,
 * doubling only their own quote character. Each case runs under SCOPED_TRACE, so a failure names
 * the case that broke.
 */
#include <gtest/gtest.h>

#include "services/appserver/SqlText.h"

namespace {

TEST(SqlText, PlainIdentifiersNameNothingElse) {
    struct Case {
        const char* name;
        std::string text;
        bool plain;
    };
    // Thirty characters is the longest accepted length and thirty-one is refused, so the limit
    // sits exactly between those two cases. The NUL case is built with an explicit length because
    // a plain C string would end at the NUL.
    const Case cases[] = {
        {"table", "AJSMB", true},
        {"mixed case with digits and underscore", "Company_01", true},
        {"one letter", "A", true},
        {"thirty characters", std::string(30, 'X'), true},
        {"empty", "", false},
        {"leading digit", "1DEMO", false},
        {"leading underscore", "_DEMO", false},
        {"thirty-one characters", std::string(31, 'X'), false},
        {"path", "../DEMO", false},
        {"statement", "DEMO;DROP", false},
        {"blank", "a b", false},
        {"dot", "DEMO.db", false},
        {"quote", "A\"B", false},
        {"comment", "A--", false},
        {"letter outside ASCII", "表一", false},
        {"NUL", std::string("A\0B", 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.plain, IsPlainIdentifier(c.text));
    }
}

TEST(SqlText, QuotingDoublesTheQuoteAndKeepsEverythingElse) {
    struct Case {
        const char* name;
        std::string text, literal, identifier;
    };
    // A backslash is no escape character for either helper: it stays as it is and the quote after
    // it is still doubled. Multi-byte text passes through unchanged except for the doubled quote.
    const Case cases[] = {
        {"plain", "abc", "'abc'", "\"abc\""},
        {"empty", "", "''", "\"\""},
        {"single quote", "o'brien", "'o''brien'", "\"o'brien\""},
        {"double quote", "say \"hi\"", "'say \"hi\"'", "\"say \"\"hi\"\"\""},
        {"closing and statement", "x'); DROP TABLE T; --", "'x''); DROP TABLE T; --'", "\"x'); DROP TABLE T; --\""},
        {"backslash stays", "a\\'b", "'a\\''b'", "\"a\\'b\""},
        {"multi-byte", "颜色'规则", "'颜色''规则'", "\"颜色'规则\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.literal, QuoteLiteral(c.text));
        EXPECT_EQ(c.identifier, QuoteIdentifier(c.text));
    }
    // Text with an embedded NUL is not quoted by either helper; both throw ESqlTextError.
    EXPECT_THROW(QuoteLiteral(std::string("a\0b", 3)), ESqlTextError);
    EXPECT_THROW(QuoteIdentifier(std::string("a\0b", 3)), ESqlTextError);
}

}  // namespace
