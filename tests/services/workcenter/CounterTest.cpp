/*
 * Exercises TCounter through GETCOUNTER, which takes a function name and a values array by
 * reference plus a company pair, and separately through GetSysInfo. The tests cover read-only
 * queries through SimpleSQL and the guarded delete path of TransactionSQL. They also cover
 * per-user settings written with SetUserDefine and read back from a second server session, UDF
 * expressions, and the system-parameter array. Refusals surface as exceptions, except for
 * SetUserDefine, which answers with a non-empty message. An empty string there means success, and
 * Empty means no rows.
 */
#include <gtest/gtest.h>

#include <map>

#include "services/appserver/UserStore.h"
#include "services/workcenter/Counter.h"
#include "tests/services/workcenter/WorkCenterFixture.h"

namespace {

class CounterTest : public WorkCenterFixture {
protected:
    // Built on the fixture's link, so it shares that session. The settings test builds a second
    // counter on its own link.
    Variant counter{std::static_pointer_cast<IDispatch>(std::make_shared<TCounter>(link))};

    // GETCOUNTER the way the broker calls it: name and values by reference.
    Variant Counter(const char* function, Variant values) {
        // GETCOUNTER takes the name by reference, so it needs a Variant of its own.
        Variant name = function;
        return counter.Call("GETCOUNTER", ByRef(name), ByRef(values), Variant::ArrayOf({"DEMO", "DEMO"}));
    }
};

TEST_F(CounterTest, SimpleSqlReturnsRowsInFieldListOrderUnderEitherName) {
    for (const char* name : {"SimpleSQL", "SimpleSql"}) {
        SCOPED_TRACE(name);
        // The second value lists which selected fields to return and in what order. Here MB011
        // comes first although the SELECT names MB002 first.
        const Variant rows = Counter(name, Variant::ArrayOf({"SELECT MB002,MB011,MB012,MB013 FROM ADMMB WHERE MB001='TOVI58'",
                                                             "MB011,MB002", "DEMO", "N"}));
        ASSERT_TRUE(rows.IsArray());
        ASSERT_EQ(1, rows.Count());
        // The row holds only the two listed fields, MB011 then MB002.
        EXPECT_EQ(Variant::ArrayOf({"Entry Properties - Expense Adjustment", "设置分录性质-费用调整单"}), rows[0]);
    }
    // The "$$" prefix names the session's database; no row gives Empty.
    EXPECT_EQ(3, Counter("SimpleSQL", Variant::ArrayOf({"select MF001 from $$CMSMF CMSMF", "MF001"})).Count());
    EXPECT_TRUE(Counter("SimpleSQL", Variant::ArrayOf({"SELECT MF001 FROM CMSMF WHERE MF001 = 'XXX'", "MF001"})).IsEmpty());
}

TEST_F(CounterTest, SimpleSqlNeverWrites) {
    // A statement other than a select raises, and the count that follows shows CMSMF still holds
    // its three rows.
    EXPECT_THROW(Counter("SimpleSQL", Variant::ArrayOf({"DELETE FROM CMSMF", ""})), Exception);
    EXPECT_EQ(3, Counter("SimpleSQL", Variant::ArrayOf({"SELECT MF001 FROM CMSMF", "MF001"})).Count());
}

TEST_F(CounterTest, TransactionSqlTakesOnlyTheServersGuardedPath) {
    auto cleanup = [](const char* program, const char* keys) {
        // The delete goes as one array element with this exact spacing. program fills the Parent
        // condition and keys fills KeyValues.
        return Variant::ArrayOf({Variant::ArrayOf({std::string(" DELETE FROM ATTACH  WHERE Parent = '") + program +
                                                   "'        AND CompanyID = 'DEMO'        AND KeyValues = '" + keys + "' "}),
                                 ""});
    };
    // DS may delete records of TOVI58, but has no rights for the item program.
    EXPECT_TRUE(Counter("TransactionSQL", cleanup("TOVI58", "K5||K509")).AsBoolean());
    EXPECT_THROW(Counter("TransactionSQL", cleanup("INVMB", "A001")), Exception);
    // Counting ATTACH afterwards checks that only the permitted delete took effect.
    EXPECT_EQ(1, Counter("SimpleSQL", Variant::ArrayOf({"SELECT DocID FROM ATTACH", "DocID"})).Count());

    // A bare delete not in the cleanup form raises, and ACTMA keeps its seven accounts.
    EXPECT_THROW(Counter("TransactionSQL", Variant::ArrayOf({Variant::ArrayOf({"DELETE FROM ACTMA"}), ""})), Exception);
    EXPECT_EQ(7, Counter("SimpleSQL", Variant::ArrayOf({"SELECT MA001 FROM ACTMA", "MA001"})).Count());
}

TEST_F(CounterTest, UserSettingsReflectEarlierWritesAndPersistAcrossSessions) {
    // Writing to this slot stores a setting for every program, so reads for TOVI58 see it too.
    const std::string all = ALL_PROGRAMS_SLOT;
    // A group never written reads as the empty string, not as an error.
    EXPECT_EQ("", Counter("GetUserDefine", Variant::ArrayOf({"DEMO", "DS", "TOVI58", "InputSettings001"})).AsString());

    // The path is group/key. The empty string answers success.
    EXPECT_EQ("", Counter("SetUserDefine", Variant::ArrayOf({"DEMO", "DS", all, "InputSettings001/IsFocusPageOne", "False"}))
                      .AsString());
    EXPECT_EQ("", Counter("SetUserDefine", Variant::ArrayOf({"DEMO", "DS", "TOVI58", "InputSettings003/IsColorManage", "True"}))
                      .AsString());
    const std::string numbers =
        "<NumberFieldsSetting Enabled=\"True\"><QuantityFieldAutoZero>False</QuantityFieldAutoZero>"
        "<QuantityFieldThousand>True</QuantityFieldThousand></NumberFieldsSetting>";
    // The path "." stores the whole group as given, and the group is then read back by its root
    // element's name, NumberFieldsSetting.
    EXPECT_EQ("", Counter("SetUserDefine", Variant::ArrayOf({"DEMO", "DS", all, ".", numbers})).AsString());

    // A new link is a new session: what was written is on the server.
    TServerLink other(Opener());
    other.SetLogin({"DS", "DEMO", "DEMO", ""});
    // A counter on the new link, so the reads below go through the other session.
    Variant counter2(std::static_pointer_cast<IDispatch>(std::make_shared<TCounter>(other)));
    auto get = [&](const char* program, const char* group) {
        Variant name = "GetUserDefine", values = Variant::ArrayOf({"DEMO", "DS", program, group});
        return counter2.Call("GETCOUNTER", ByRef(name), ByRef(values), Variant::ArrayOf({"DEMO", "DEMO"})).AsString();
    };
    EXPECT_NE(std::string::npos, get("TOVI58", "InputSettings001").find("<IsFocusPageOne>False</IsFocusPageOne>"));
    EXPECT_NE(std::string::npos, get("TOVI58", "InputSettings003").find("<IsColorManage>True</IsColorManage>"));
    // InputSettings003 went to TOVI58 alone, while InputSettings001 went to every program.
    EXPECT_EQ("", get("TOVI59", "InputSettings003"));   // stored for TOVI58 only
    // A whole-group write reads back unchanged.
    EXPECT_EQ(numbers, get("TOVI58", "NumberFieldsSetting"));

    // Changing one key keeps the others of the group.
    EXPECT_EQ("", Counter("SetUserDefine", Variant::ArrayOf({"DEMO", "DS", all, "NumberFieldsSetting/MoneyFieldAutoZero", "False"}))
                      .AsString());
    // A single-key write to a group stored whole keeps QuantityFieldAutoZero and adds
    // MoneyFieldAutoZero beside it.
    const std::string merged = get("TOVI58", "NumberFieldsSetting");
    EXPECT_NE(std::string::npos, merged.find("<QuantityFieldAutoZero>False</QuantityFieldAutoZero>"));
    EXPECT_NE(std::string::npos, merged.find("<MoneyFieldAutoZero>False</MoneyFieldAutoZero>"));
}

TEST_F(CounterTest, UserSettingsRefuseOtherUsersAndBadPaths) {
    const std::string all = ALL_PROGRAMS_SLOT;
    struct Case {
        const char* name;
        Variant values;
    };
    // Each case is refused with a message rather than an exception.
    const Case cases[] = {
        {"another user", Variant::ArrayOf({"DEMO", "U1", all, "InputSettings001/IsFocusPageOne", "False"})},
        {"another company", Variant::ArrayOf({"OTHER", "DS", all, "InputSettings001/IsFocusPageOne", "False"})},
        {"path without a key", Variant::ArrayOf({"DEMO", "DS", all, "InputSettings001", "False"})},
        {"path that is no name", Variant::ArrayOf({"DEMO", "DS", all, "Input Settings/<x>", "False"})},
        {"whole group that is no document", Variant::ArrayOf({"DEMO", "DS", all, ".", "<open"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE("", Counter("SetUserDefine", c.values).AsString());
    }
    // Reading another user's settings throws, where writing them only returns a message.
    EXPECT_THROW(Counter("GetUserDefine", Variant::ArrayOf({"DEMO", "U1", "TOVI58", "InputSettings001"})), Exception);
}

TEST_F(CounterTest, QueryUdfDataEvaluatesTheExpressionOverTheSourceValues) {
    // The source values come as a nested array. 660101 evaluates to its account name in the first
    // cell of the first row.
    const Variant rows = Counter("QueryUDFData", Variant::ArrayOf({"ACCOUNTNAME", "", "DEMO", "N", Variant::ArrayOf({"660101"})}));
    ASSERT_TRUE(rows.IsArray());
    EXPECT_EQ("差旅费", rows[0][0].AsString());
    // An unknown source value or an unknown expression key gives Empty rather than an empty array.
    EXPECT_TRUE(Counter("QueryUDFData", Variant::ArrayOf({"ACCOUNTNAME", "", "DEMO", "N", Variant::ArrayOf({"0000"})})).IsEmpty());
    EXPECT_TRUE(Counter("QueryUDFData", Variant::ArrayOf({"NOSUCHKEY", "", "DEMO", "N", Variant::ArrayOf({})})).IsEmpty());
}

// Names outside the known functions raise EOleError.
TEST_F(CounterTest, UnknownFunctionRaises) { EXPECT_THROW(Counter("DropEverything", Variant::ArrayOf({})), EOleError); }

TEST_F(CounterTest, GetSysInfoGivesNamesAndValuesByColumn) {
    Variant company = "DEMO";
    // The company goes by reference, and the answer is a two-dimensional array.
    const Variant info = counter.Call("GetSysInfo", ByRef(company));
    ASSERT_EQ(2, info.DimCount());
    // The first dimension runs 0 to 1, with index 0 holding names and index 1 holding values. The
    // loop below reads the second dimension's bounds instead of assuming they start at 0.
    EXPECT_EQ(0, info.LowBound(1));
    EXPECT_EQ(1, info.HighBound(1));
    std::map<std::string, std::string> params;
    for (int i = info.LowBound(2); i <= info.HighBound(2); ++i) params[info.At(0, i).AsString()] = info.At(1, i).AsString();
    EXPECT_EQ("1", params["SYS001"]);
    EXPECT_EQ("/", params["SYS002"]);
    EXPECT_EQ("维尔摩拉演示公司", params["QVN002"]);
    EXPECT_EQ("1000", params["SYS151"]);

    Variant other = "NOBODY";
    // An unknown company gives Empty.
    EXPECT_TRUE(counter.Call("GetSysInfo", ByRef(other)).IsEmpty());
}

}  // namespace
