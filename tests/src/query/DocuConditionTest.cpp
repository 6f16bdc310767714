/*
 * Tests the text form of a query scheme: SchemeToText writes the scheme of one dialog page (0 for
 * the grid, 1 and 2 for the advanced pages), and SchemeFromText reads it back, passing each piece
 * through a display conversion. The grid text is the top row, \x07, then one segment per row with
 * its four cells joined by \r\n and ended by \x08. The advanced text is the top row, \x07, the
 * condition, \x03, the sort entries, \x03, a flag and \x03, then the detail condition.
 */
#include "src/query/DocuConditionCF.h"

#include <gtest/gtest.h>

namespace {

// Identity conversion, so every piece reads back exactly as written.
std::string Same(const std::string& text) { return text; }

TEST(SchemeText, GridPageWritesOnlyRowsWithAFieldOrAValue) {
    TQueryScheme scheme;
    scheme.TopRow = "200";
    scheme.Rows = {{"单别", "等于", "O'K", "AND"}, {"", "等于", "", "AND"}, {"单据性质", "包含", "", "OR"}};
    const std::string text = SchemeToText(0, scheme);
    // The second row has neither a field nor a value and is not written; the third row keeps its
    // empty value as an empty cell between two \r\n.
    EXPECT_EQ(text, "200\x07单别\r\n等于\r\nO'K\r\nAND\x08单据性质\r\n包含\r\n\r\nOR\x08");
    TQueryScheme back = SchemeFromText(0, text, Same);
    // The dropped row is removed from the expected scheme so that it can be compared with what was
    // read.
    scheme.Rows.erase(scheme.Rows.begin() + 1);
    EXPECT_EQ(back, scheme);
}

// Rows the dialog writes from its grid read back cell for cell, also when the
// first or the last cells are empty: a row used to lose its empty label (and
// every cell moved one to the left) or the blanks at the end of its value.
TEST(SchemeText, GridRowsKeepTheirCellsInPlace) {
    using TRow = std::array<std::string, 4>;
    // Each case pairs the written row with the row expected back: blanks around the label and the
    // logic word go, while blanks after a value stay.
    const struct {
        const char* name;
        TRow written;
        TRow read;
    } cases[] = {
        {"value without a label", {"", "等于", "x", "OR"}, {"", "等于", "x", "OR"}},
        {"blank label", {"  ", "等于", "x", "AND"}, {"", "等于", "x", "AND"}},
        {"no logic word", {"金额", "大于", "1e999 ", ""}, {"金额", "大于", "1e999 ", ""}},
        {"value only", {"", "", "O'K ", ""}, {"", "", "O'K ", ""}},
        {"blanks around the row", {" 单别", "等于", "A", "AND  "}, {"单别", "等于", "A", "AND"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TQueryScheme scheme;
        scheme.TopRow = "200";
        // A fixed second row follows each case, so a cell that moved across the row boundary would
        // show up in Rows[1].
        scheme.Rows = {c.written, {"单别", "等于", "B", "AND"}};
        const TQueryScheme back = SchemeFromText(0, SchemeToText(0, scheme), Same);
        ASSERT_EQ(back.Rows.size(), 2u);
        EXPECT_EQ(back.Rows[0], c.read);
        EXPECT_EQ(back.Rows[1], scheme.Rows[1]);
    }
}

TEST(SchemeText, AdvancedPagesRoundTrip) {
    struct Case {
        const char* name;
        TQueryScheme scheme;
    };
    const Case cases[] = {
        {"sort and detail",
         {"500", {}, "(AJSMB.MB001 = 'A')\r\n  OR (AJSMB.MB003 like '61%')",
          {{"单别          \tMB001", false}, {"凭证名称      \tACTMA.MA003", true}}, true, "(AJSTB.TB001 = 'x')"}},
        {"no sort entries", {"0", {}, "(AJSMB.MB001 = 'A')", {}, false, ""}},
        {"empty", {"", {}, "", {}, false, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pages 1 and 2 share one text form; Rows stays empty for both, so the whole scheme
        // compares equal.
        for (int page : {1, 2}) EXPECT_EQ(SchemeFromText(page, SchemeToText(page, c.scheme), Same), c.scheme);
    }
    // Each sort item ends with \x08, and the next segment opens with that item's descending flag
    // (0 or 1) and a tab: "0\t" belongs to the first item and "1\t" to the second. The final
    // "1\x03" is the scheme's boolean, followed by the detail condition.
    EXPECT_EQ(SchemeToText(1, cases[0].scheme),
              "500\x07(AJSMB.MB001 = 'A')\r\n  OR (AJSMB.MB003 like '61%')\x03"
              "单别          \tMB001\x08"
              "0\t凭证名称      \tACTMA.MA003\x08"
              "1\t\x03"
              "1\x03(AJSTB.TB001 = 'x')");
}

TEST(SchemeText, PiecesGoThroughTheDisplayConversion) {
    const auto mark = [](const std::string& t) { return "<" + t + ">"; };
    // The conversion sees the trimmed row text as one piece before it is split: "  a\r\nb "
    // becomes "<a\r\nb>", so the marks end up on the first and last cells.
    const TQueryScheme grid = SchemeFromText(0, "500\x07  a\r\nb \x08", mark);
    ASSERT_EQ(grid.Rows.size(), 1u);
    EXPECT_EQ(grid.Rows[0][0], "<a");
    EXPECT_EQ(grid.Rows[0][1], "b>");
    // Sort item " i " is trimmed before conversion, and its flag 1 reads as descending; "0\x03"
    // gives the boolean false.
    const TQueryScheme page = SchemeFromText(1, "1\x07w\x03 i \x08" "1\t\x03" "0\x03" "d", mark);
    EXPECT_EQ(page.Condition, "<w>");
    ASSERT_EQ(page.Sort.size(), 1u);
    EXPECT_EQ(page.Sort[0].Item, "<i>");
    EXPECT_TRUE(page.Sort[0].Descending);
    EXPECT_EQ(page.DetailCondition, "<d>");
}

}  // namespace
