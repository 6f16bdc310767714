/*
 * Drives the validator service through its dispatch interface the way the broker does, checking
 * lookups by table and kind against the fixture's demonstration data. Each member is reached by
 * name with Variant::Call. Database, values and result are passed ByRef so the service can write
 * the result back. The Call helper first seeds result with "stale", so a miss must visibly empty
 * it. Table-driven cases cover rows that match and rows that don't, table names in any case, a
 * scalar standing for a one-element array, and values that must not reach SQL text. QueryMaxSeq
 * takes its own argument list and is called directly.
 */
#include <gtest/gtest.h>

#include "services/workcenter/Validator.h"
#include "tests/services/workcenter/WorkCenterFixture.h"

namespace {

class ValidatorTest : public WorkCenterFixture {
protected:
    // Built over the fixture's link and held as an IDispatch Variant, so tests reach its members
    // only by name, as the broker does.
    Variant validator{std::static_pointer_cast<IDispatch>(std::make_shared<TValidator>(link))};

    // Calls the member the way the broker does: database, values and result by reference.
    bool Call(const char* member, const char* table, const char* kind, Variant values, Variant& result) {
        Variant database = "DEMO";
        // A non-empty seed lets each not-found case prove that the member replaces the caller's
        // value with an empty one instead of leaving it untouched.
        result = "stale";
        return validator.Call(member, table, kind, ByRef(database), ByRef(values), ByRef(result)).AsBoolean();
    }
};

TEST_F(ValidatorTest, CheckValueAnswersTheDefinedKindsFromTheDemonstrationData) {
    // One row of the lookup table: the table and kind, the values passed, whether a row should
    // match, and the first result element then expected; values built without ArrayOf are passed
    // as a scalar.
    struct Case {
        const char* table;
        const char* kind;
        Variant values;
        bool found;
        const char* first;   // element 0 of the result when found
    };
    const Case cases[] = {
        {"CMSMQ", "22", Variant::ArrayOf({"K501", "K5", "", ""}), true, "费用调整单"},
        {"CMSMQ", "22", Variant::ArrayOf({"9101", "K5", "", ""}), false, nullptr},   // a voucher type, not kind K5
        {"CMSMQ", "25", Variant::ArrayOf({"9102", "91", "1"}), true, "记账凭证"},
        {"CMSMQ", "25", Variant::ArrayOf({"9109", "91", "1"}), false, nullptr},      // not usable for vouchers
        {"ACTMA", "06", Variant::ArrayOf({"660201"}), true, "办公费"},
        {"ACTMA", "06", Variant("1002"), true, "银行存款"},                           // a single value stands for [value]
        {"ACTMA", "06", Variant::ArrayOf({"9999"}), false, nullptr},
        {"ACTMA", "06", Variant::ArrayOf({"1001' OR '1'='1"}), false, nullptr},       // values never become SQL
        {"AJSMB", "01", Variant::ArrayOf({"K5", "K502"}), true, "K5"},
        {"AJSMB", "01", Variant::ArrayOf({"K5", "K509"}), false, nullptr},
        {"INVMH", "01", Variant::ArrayOf({"6901234567892"}), true, "A001"},
        {"INVMB", "12", Variant::ArrayOf({"A001"}), true, "DOC-A001"},
        {"DOCUS", "01", Variant::ArrayOf({"方案一", "DS", "TOVI58"}), false, nullptr},
        {"F2LINK", "01", Variant::ArrayOf({"1", "AJSMB", "UDF01"}), false, nullptr},
        {"cmsmq", "22", Variant::ArrayOf({"K503", "K5"}), true, "费用分摊单"},          // table names without regard to case
        {"CMSMQ", "99", Variant::ArrayOf({"K501"}), false, nullptr},                 // an undefined kind is "not found"
        {"NOSUCH", "01", Variant::ArrayOf({"x"}), false, nullptr},
    };
    for (const Case& c : cases) {
        // The trace names table, kind and the first value, or the scalar itself, so a failing row
        // of the table can be told apart from the others.
        SCOPED_TRACE(std::string(c.table) + "/" + c.kind + " " + VarQuote(c.values.IsArray() ? c.values[0] : c.values));
        Variant result;
        EXPECT_EQ(c.found, Call("CheckValue", c.table, c.kind, c.values, result));
        if (c.found) {
            ASSERT_TRUE(result.IsArray());
            EXPECT_EQ(c.first, result[0].AsString());
        } else {
            EXPECT_TRUE(result.IsEmpty());
        }
    }
}

TEST_F(ValidatorTest, ProgramRecordHasTheElementsTheBrokerReads) {
    Variant result;
    // The leading values are the program id and the database; the record comes back as an array
    // whose positions the broker reads.
    ASSERT_TRUE(Call("CheckValue", "ADMMB", "06", Variant::ArrayOf({"TOVI58", "DEMO"}), result));
    EXPECT_EQ("设置分录性质-费用调整单", result[0].AsString());
    EXPECT_EQ("TOVI58", result[1].AsString());          // print program
    EXPECT_EQ("Y", result[7].AsString());               // program flag
    // The count is asserted before index 9 is read, so a short record fails here instead of
    // reading past its end.
    ASSERT_GT(result.Count(), 9);
    EXPECT_EQ("Entry Properties - Expense Adjustment", result[9].AsString());
}

TEST_F(ValidatorTest, QueryDataReturnsEveryRow) {
    Variant result;
    ASSERT_TRUE(Call("QueryData", "ADMMD", "03", Variant::ArrayOf({"AJSMB"}), result));
    // QueryData gives one nested array per row; for AJSMB this kind has exactly two rows, in this
    // order.
    ASSERT_EQ(2, result.Count());
    EXPECT_EQ(Variant::ArrayOf({"UDF01", "备用说明", "Spare note"}), result[0]);
    EXPECT_EQ(Variant::ArrayOf({"UDF51", "分摊比例", "Allocation ratio"}), result[1]);

    ASSERT_TRUE(Call("QueryData", "NUMFD", "01", Variant::ArrayOf({"AJSMB"}), result));
    EXPECT_EQ(Variant::ArrayOf({"UDF51", 16, 4}), result[0]);

    // A query with no rows answers false and empties the result, just as CheckValue does on a
    // miss.
    EXPECT_FALSE(Call("QueryData", "ADMMD", "03", Variant::ArrayOf({"CMSMQ"}), result));
    EXPECT_TRUE(result.IsEmpty());
}

TEST_F(ValidatorTest, QueryMaxSeqGivesTheNumberAfterTheHighestKey) {
    // Each case gives the key columns, the leading key values, the prefix passed as date, and the
    // expected success and next key.
    struct Case {
        const char* name;
        const char* keys;
        Variant leading;
        const char* date;
        bool ok;
        const char* next;
    };
    // Worked example: with leading K5 and prefix K50 the highest matching key is K503, so the next
    // is K504; a prefix with no rows starts at prefix plus 0001, so X24 gives X240001.
    const Case cases[] = {
        {"after the highest", "MB001,MB002", Variant::ArrayOf({"K5"}), "K50", true, "K504"},
        {"first of a new prefix", "MB001,MB002", Variant::ArrayOf({"K5"}), "X24", true, "X240001"},
        {"other leading values", "MB001,MB002", Variant::ArrayOf({"K6"}), "K50", true, "K500001"},
        {"remainder not a number", "MB001,MB002", Variant::ArrayOf({"K5"}), "", false, ""},
        {"too few leading values", "MB001,MB002", Variant::ArrayOf({}), "K50", false, ""},
        {"not an identifier", "MB001,MB002;DELETE", Variant::ArrayOf({"K5"}), "K50", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Variant table = "AJSMB", keys = c.keys, leading = c.leading, date = c.date, program = "TOVI58",
                database = "DEMO", out = "stale";
        const bool ok = validator
                            .Call("QueryMaxSeq", ByRef(table), ByRef(keys), ByRef(leading), ByRef(date), ByRef(program),
                                  ByRef(database), ByRef(out))
                            .AsBoolean();
        EXPECT_EQ(c.ok, ok);
        // A refused call still writes out: the stale seed becomes the empty string, which is what
        // these cases expect as next.
        EXPECT_EQ(c.next, out.AsString());
    }
}

TEST_F(ValidatorTest, BaseLimitedIsAccepted) {
    // BaseLimited is a settable property that reads back what was set.
    validator.Set("BaseLimited", "Y");
    EXPECT_EQ("Y", validator.Get("BaseLimited").AsString());
}

}  // namespace
