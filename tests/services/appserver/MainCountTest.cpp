/*
 * Tests TMainCount, which reads a select, the name of its main table and a lookup of each table's
 * key and columns. It decides whether the select's joins leave the main table's rows as they are,
 * and builds the counting statement from that: over the main table alone when the condition needs
 * nothing else, otherwise over the whole select.
 */
#include "services/appserver/MainCount.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/core/Strings.h"

namespace {

// The tables of the entry-property select: CMSMQ and ACTMA keyed by their code,
// LOG without a key, PAIR with a key of two columns.
TMainCount::TTable Table(const std::string& name) {
    // Each entry gives the key columns first and then all columns; LOG has an empty key and PAIR a
    // key of two columns.
    static const std::map<std::string, TMainCount::TTable> tables = {
        {"AJSMB", {{"MB001", "MB002"}, {"MB001", "MB002", "MB003", "MB006", "MB012", "FLAG"}}},
        {"CMSMQ", {{"MQ001"}, {"MQ001", "MQ002", "MQ003", "FLAG"}}},
        {"ACTMA", {{"MA001"}, {"MA001", "MA002", "MA004", "FLAG"}}},
        {"LOG", {{}, {"L001", "L002"}}},
        {"PAIR", {{"P001", "P002"}, {"P001", "P002", "P003"}}},
    };
    const auto it = tables.find(UpperCase(name));   // as the storage finds them
    // Names are matched in upper case so lower-case SQL finds them; an unknown name gives an empty
    // table, with neither key nor columns, which counts as a join that is no lookup.
    return it == tables.end() ? TMainCount::TTable{} : it->second;
}

// Four LEFT JOINs, each onto the one-column key of CMSMQ or ACTMA, aliased Q1, Q2, A1 and A2, with
// the looked-up names given as MB002C, MB003C, MB006C and MB012C.
constexpr const char* kProgramSelect =
    "SELECT AJSMB.*, Q1.MQ002 AS MB002C, Q2.MQ002 AS MB003C, A1.MA002 AS MB006C, A2.MA002 AS MB012C FROM AJSMB AJSMB "
    "LEFT JOIN CMSMQ Q1 ON Q1.MQ001 = AJSMB.MB002 LEFT JOIN CMSMQ Q2 ON Q2.MQ001 = AJSMB.MB003 LEFT JOIN ACTMA A1 ON "
    "A1.MA001 = AJSMB.MB006 LEFT JOIN ACTMA A2 ON A2.MA001 = AJSMB.MB012";

TEST(MainCount, OnlyPrimaryKeyLookupsLetTheMainTableBeCountedAlone) {
    struct Case {
        const char* name;
        const char* select;
        bool lookups;
    };
    // A LEFT JOIN on every column of the joined table's key matches at most one row and drops
    // none, so only such joins pass; an inner or comma join, a partial or non-key join, an extra
    // join or WHERE condition, a union or a statement that is no select all fail.
    const Case cases[] = {
        {"the program's select", kProgramSelect, true},
        {"no join, no alias", "SELECT * FROM AJSMB", true},
        {"key on the right, OUTER, lower case", "select m.*, q.MQ002 from ajsmb m left outer join cmsmq q on m.MB002 = q.MQ001", true},
        {"chained lookup", "SELECT * FROM AJSMB M LEFT JOIN CMSMQ Q ON Q.MQ001 = M.MB002 LEFT JOIN ACTMA A ON A.MA001 = Q.MQ003", true},
        {"key of two columns", "SELECT * FROM AJSMB M LEFT JOIN PAIR P ON P.P001 = M.MB002 AND P.P002 = M.MB003", true},
        {"part of a key of two columns", "SELECT * FROM AJSMB M LEFT JOIN PAIR P ON P.P001 = M.MB002", false},
        {"joined on a column that is no key", "SELECT * FROM AJSMB M LEFT JOIN CMSMQ Q ON Q.MQ003 = M.MB001", false},
        {"joined table without a key", "SELECT * FROM AJSMB M LEFT JOIN LOG L ON L.L001 = M.MB002", false},
        {"unknown joined table", "SELECT * FROM AJSMB M LEFT JOIN NOSUCH N ON N.N001 = M.MB002", false},
        {"inner join drops rows", "SELECT * FROM AJSMB M JOIN CMSMQ Q ON Q.MQ001 = M.MB002", false},
        {"inner join, spelled out", "SELECT * FROM AJSMB M INNER JOIN CMSMQ Q ON Q.MQ001 = M.MB002", false},
        {"comma join", "SELECT * FROM AJSMB M, CMSMQ Q", false},
        {"a condition of its own", "SELECT * FROM AJSMB M WHERE M.MB001 = 'K5'", false},
        {"join condition beyond the key", "SELECT * FROM AJSMB M LEFT JOIN CMSMQ Q ON Q.MQ001 = M.MB002 AND Q.MQ003 = 'K5'", false},
        {"key tied to a later table", "SELECT * FROM AJSMB M LEFT JOIN CMSMQ Q ON Q.MQ001 = X.MB002", false},
        {"another main table", "SELECT * FROM ACTMA", false},
        {"DISTINCT in a sub-select is still the list", "SELECT (SELECT DISTINCT 1 FROM ACTMA) AS X, M.* FROM AJSMB M", true},
        {"a union", "SELECT * FROM AJSMB UNION SELECT * FROM AJSMB", false},
        {"not a select", "DELETE FROM AJSMB", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.lookups, TMainCount(c.select, "AJSMB", Table).JoinsAreLookups());
    }
}

TEST(MainCount, AConditionOnAJoinedNameCountsTheWholeSelect) {
    const TMainCount count(kProgramSelect, "AJSMB", Table);
    const std::string whole = std::string("SELECT COUNT(*) FROM (") + kProgramSelect;
    struct Case {
        const char* name;
        const char* condition;
        bool mainAlone;
    };
    const Case cases[] = {
        {"no condition", "", true},
        {"main column, qualified", "AJSMB.MB048 = '2'", true},
        {"main column, unqualified", "MB002 > 'K501'", true},
        {"a joined alias in a text", "AJSMB.MB019 = 'Q1.MQ002 MB002C'", true},
        {"a joined alias in a comment", "AJSMB.MB019 = '' -- Q1.MQ002\n", true},
        {"main table in a sub-select", "AJSMB.MB006 IN (SELECT X.MB006 FROM $$AJSMB X)", true},
        {"joined alias", "Q2.MQ002 = '转账凭证'", false},
        {"joined alias, other case and blanks", "q2 . mq002 = 'x'", false},
        {"joined table by name", "CMSMQ.MQ002 = 'x'", false},
        {"name the select list gives", "MB003C = '转账凭证'", false},
        {"quoted name the select list gives", "\"MB003C\" = 'x'", false},
        {"unqualified column only a joined table has", "MQ002 = 'x'", false},
        {"sub-select over a joined table", "AJSMB.MB006 IN (SELECT MA001 FROM $$ACTMA WHERE MA004 = 'Y')", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sql = count.Sql(c.condition);
        // A non-empty condition is wrapped in parentheses after WHERE; an empty one adds nothing.
        const std::string where = *c.condition ? std::string(" WHERE (") + c.condition + ")" : "";
        // Counted alone, the statement keeps the program's FROM AJSMB AJSMB; otherwise the whole
        // select becomes the derived table Q, with the condition inside it.
        if (c.mainAlone)
            EXPECT_EQ("SELECT COUNT(*) FROM AJSMB AJSMB" + where, sql);
        else
            EXPECT_EQ(whole + where + ") Q", sql);
    }
    // When a join is no lookup, even a condition on the main table alone counts the whole select.
    EXPECT_EQ("SELECT COUNT(*) FROM (SELECT * FROM AJSMB M JOIN CMSMQ Q ON Q.MQ001 = M.MB002 WHERE (MB002 > 'K501')) Q",
              TMainCount("SELECT * FROM AJSMB M JOIN CMSMQ Q ON Q.MQ001 = M.MB002", "AJSMB", Table).Sql("MB002 > 'K501'"))
        << "a join that is no lookup: always the whole select";
}

}  // namespace
