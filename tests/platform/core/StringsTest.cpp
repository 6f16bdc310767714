/*
 * Tests the free text helpers: case-insensitive comparison, trimming and splitting, UTF-8 length,
 * cutting, validation, decoding and encoding, and the display width of text in columns, where the
 * ideographs, full-width forms, kana, hangul and extension-B character shown take two columns
 * each.
 */
#include <gtest/gtest.h>

#include "platform/core/Strings.h"

TEST(Strings, CaseAndTrim) {
    EXPECT_TRUE(SameText("pvdMain", "PVDMAIN"));
    EXPECT_FALSE(SameText("pvdMain", "pvdMai"));
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_EQ(Trim("\t a b \r\n"), "a b");
    // The empty field between two adjacent separators is kept.
    EXPECT_EQ(SplitString("a;;b", ';'), (std::vector<std::string>{"a", "", "b"}));
}

TEST(Strings, Utf8CountingAndCutting) {
    const std::string s = "费用A调整";
    // Lengths and cuts count code points, not bytes: the text has five characters, four of them
    // ideographs.
    EXPECT_EQ(Utf8Length(s), 5u);
    EXPECT_EQ(Utf8Left(s, 3), "费用A");
    EXPECT_EQ(Utf8Left(s, 99), s);
    EXPECT_TRUE(IsValidUtf8(s));
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));       // overlong
    EXPECT_FALSE(IsValidUtf8("\xE8\xB4"));       // truncated
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));   // surrogate
    EXPECT_EQ(Utf8Length("\xE8\xB4"), 2u);       // invalid bytes count one each
    // Utf8Decode advances pos past each sequence it reads. The invalid 0xFF byte decodes to the
    // code point of the same value and moves on by one byte.
    size_t pos = 0;
    std::u32string decoded;
    const std::string mixed = "a费\xFF€";
    while (pos < mixed.size()) decoded.push_back(Utf8Decode(mixed, pos));
    EXPECT_EQ(decoded, (std::u32string{U'a', U'费', U'\xFF', U'€'}));
    std::string out;
    AppendUtf8(out, U'€');
    AppendUtf8(out, U'𠀀');
    EXPECT_EQ(out, "€𠀀");
}

TEST(Strings, DisplayColumns) {
    const struct {
        const char* name;
        std::string text;
        int columns;
    } cases[] = {
        {"empty", "", 0},
        {"ascii", "TOVI58", 6},
        {"ideographs", "费用调整", 8},
        {"mixed", "科目A01", 7},
        {"full-width digits and punctuation", "１，", 4},
        {"kana and hangul", "カ한", 4},
        {"extension B", "𠀀", 2},
        {"latin and euro stay narrow", "é€", 2},
        {"control characters take none", "a\tb\r\n", 2},
        {"an invalid byte counts one", "\xE8\xB4", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(DisplayColumns(c.text), c.columns) << c.name;
}
