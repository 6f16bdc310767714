/*
 * Checks LinkCondition case by case: each link row names two fields, two columns and a separator,
 * and the function turns the values va and vb into a where-condition text, or an empty text when
 * the values are blank.
 */
#include <gtest/gtest.h>

#include "src/forms/SingleLink.h"

namespace {

struct TCase {
    const char* name;
    TLinkRow row;
    const char* va;
    const char* vb;
    // Selects the concatenation dialect: 0 joins with + and SUBSTRING, 1 joins with ||.
    uint8_t sqlType;
    const char* condition;   // "" when nothing opens
};

// Worked examples: 'A01-0001' split at '-' gives parts of 3 and 4 characters, hence
// SUBSTRING(TA001,1,3) and SUBSTRING(TA002,1,4); 'A01' without the separator gives 3 and 0, and
// the compared value gains a trailing '-'; lengths count characters, so '费用-调整单' gives 2 and 3; a
// 16-character joined value under dialect 1 is cut to 15; values of only spaces count as blank,
// and each single quote is doubled inside its literal.
const TCase kCases[] = {
    {"same fields, same columns", {"MB001", "MB001", "TA001", "TA001", ""}, "A01", "", 0, "TA001='A01'"},
    {"same fields, same columns, blank value", {"MB001", "MB001", "TA001", "TA001", ""}, " ", "", 0, ""},
    {"two fields, two columns", {"MB001", "MB002", "TA001", "TA002", ""}, "A01", "0001", 0,
     "TA001='A01' and TA002='0001'"},
    {"two fields, two columns, one value", {"MB001", "MB002", "TA001", "TA002", ""}, "", "0001", 1,
     "TA001='' and TA002='0001'"},
    {"two fields, two columns, no value", {"MB001", "MB002", "TA001", "TA002", ""}, "", " ", 0, ""},
    {"two fields, one column joined", {"MB001", "MB002", "TA001", "TA001", "-"}, "A01", "0001", 0,
     "TA001='A01-0001'"},
    {"two fields, one column, no separator", {"MB001", "MB002", "TA001", "TA001", ""}, "A01", "0001", 0,
     "TA001='A010001'"},
    {"one field split, dialect 0", {"MB001", "MB001", "TA001", "TA002", "-"}, "A01-0001", "", 0,
     "SUBSTRING(TA001,1,3)+'-'+SUBSTRING(TA002,1,4)='A01-0001'"},
    {"one field split, dialect 1", {"MB001", "MB001", "TA001", "TA002", "-"}, "A01-0001", "", 1,
     "TA001||'-'||TA002='A01-0001'"},
    {"one field without the separator", {"MB001", "MB001", "TA001", "TA002", "-"}, "A01", "", 0,
     "SUBSTRING(TA001,1,3)+'-'+SUBSTRING(TA002,1,0)='A01-'"},
    {"one field split, nothing on either side", {"MB001", "MB001", "TA001", "TA002", "-"}, " - ", "", 0, ""},
    {"one field joined, dialect 0", {"MB001", "MB001", "TA001", "TA002", ""}, "A010001", "", 0,
     "TA001+TA002='A010001'"},
    {"one field joined, dialect 1, cut at 15 characters", {"MB001", "MB001", "TA001", "TA002", ""},
     "一二三四五六七八九十甲乙丙丁戊己", "", 1, "TA001||TA002='一二三四五六七八九十甲乙丙丁戊'"},
    {"split lengths count characters", {"MB001", "MB001", "TA001", "TA002", "-"}, "费用-调整单", "", 0,
     "SUBSTRING(TA001,1,2)+'-'+SUBSTRING(TA002,1,3)='费用-调整单'"},
    {"a quote stays inside its literal", {"MB001", "MB001", "TA001", "TA001", ""}, "O' or 1=1 --", "", 0,
     "TA001='O'' or 1=1 --'"},
    {"quotes in two values", {"MB001", "MB002", "TA001", "TA002", ""}, "a'b", "c'", 0,
     "TA001='a''b' and TA002='c'''"},
};

TEST(SingleLinkTest, ConditionForEachKindOfLinkRow) {
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LinkCondition(c.row, c.va, c.vb, c.sqlType), c.condition);
    }
}

}  // namespace
