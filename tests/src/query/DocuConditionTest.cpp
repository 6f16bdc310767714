#include "src/query/DocuConditionCF.h"

#include <gtest/gtest.h>

namespace {

std::string Same(const std::string& text) { return text; }

TEST(SchemeText, GridPageWritesOnlyRowsWithAFieldOrAValue) {
    TQueryScheme scheme;
    scheme.TopRow = "200";
    scheme.Rows = {{"单别", "等于", "O'K", "AND"}, {"", "等于", "", "AND"}, {"单据性质", "包含", "", "OR"}};
    const std::string text = SchemeToText(0, scheme);
    EXPECT_EQ(text, "200\x07单别\r\n等于\r\nO'K\r\nAND\x08单据性质\r\n包含\r\n\r\nOR\x08");
    TQueryScheme back = SchemeFromText(0, text, Same);
    scheme.Rows.erase(scheme.Rows.begin() + 1);
    EXPECT_EQ(back, scheme);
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
        for (int page : {1, 2}) EXPECT_EQ(SchemeFromText(page, SchemeToText(page, c.scheme), Same), c.scheme);
    }
    EXPECT_EQ(SchemeToText(1, cases[0].scheme),
              "500\x07(AJSMB.MB001 = 'A')\r\n  OR (AJSMB.MB003 like '61%')\x03"
              "单别          \tMB001\x08"
              "0\t凭证名称      \tACTMA.MA003\x08"
              "1\t\x03"
              "1\x03(AJSTB.TB001 = 'x')");
}

TEST(SchemeText, PiecesGoThroughTheDisplayConversion) {
    const auto mark = [](const std::string& t) { return "<" + t + ">"; };
    const TQueryScheme grid = SchemeFromText(0, "500\x07  a\r\nb \x08", mark);
    ASSERT_EQ(grid.Rows.size(), 1u);
    EXPECT_EQ(grid.Rows[0][0], "<a");
    EXPECT_EQ(grid.Rows[0][1], "b>");
    const TQueryScheme page = SchemeFromText(1, "1\x07w\x03 i \x08" "1\t\x03" "0\x03" "d", mark);
    EXPECT_EQ(page.Condition, "<w>");
    ASSERT_EQ(page.Sort.size(), 1u);
    EXPECT_EQ(page.Sort[0].Item, "<i>");
    EXPECT_TRUE(page.Sort[0].Descending);
    EXPECT_EQ(page.DetailCondition, "<d>");
}

}  // namespace
