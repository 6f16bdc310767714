// User-defined field rules: what is asked of the server and how the answers
// become rules and field values, against a recording counter; then the same
// against the work center stand-in over the demonstration data.
#include <gtest/gtest.h>

#include <map>

#include "platform/core/Strings.h"
#include "platform/db/ClientDataSet.h"
#include "src/data/libUDF.h"
#include "src/server/Brokers.h"
#include "tests/src/server/BrokersFakes.h"
#include "tests/src/server/DemoBrokers.h"
#include "tests/support/TempDir.h"
#include "tests/support/vcl/DialogAnswerer.h"
#include "tests/support/vcl/TestForm.h"

namespace {

// A new record of AJSMB's user-defined fields and one source field.
struct TRecordFixture {
    // The dataset is created with `owner` as its owner, and members initialise in declaration
    // order, so `owner` already exists when this initializer runs.
    TComponent owner{nullptr};
    TClientDataSet* ds = new TClientDataSet(&owner);

    TRecordFixture() {
        // Field definitions must all be added before CreateDataSet builds the fields. MB006 and
        // MB012 serve as source fields, UDF01/UDF02 as text targets and UDF51/UDF52 as numeric
        // targets for the type-mismatch cases.
        ds->FieldDefs().Add("MB006", TFieldType::ftString, 20);
        ds->FieldDefs().Add("MB012", TFieldType::ftString, 20);
        ds->FieldDefs().Add("UDF01", TFieldType::ftString, 255);
        ds->FieldDefs().Add("UDF02", TFieldType::ftString, 255);
        ds->FieldDefs().Add("UDF51", TFieldType::ftFloat);
        ds->FieldDefs().Add("UDF52", TFieldType::ftFloat);
        ds->CreateDataSet();
        // The label can only be set once CreateDataSet has made the field;
        // OnlyTheFirstFailedAssignmentIsShown expects this label inside its error message.
        ds->FieldByName("UDF51")->SetDisplayLabel("自定义数值1");
        // Append leaves the record unposted in insert state, which is the new record that
        // ApplyUDFDefaults fills.
        ds->Append();
        ds->FieldByName("MB006")->SetAsString("660101");
        ds->FieldByName("MB012")->SetAsString("2202");
    }
};

class UDFRulesTest : public ::testing::Test {
protected:
    TempDir dir;
    // Points the registry variable at a file in the temporary directory for the lifetime of the
    // test.
    ScopedEnv registry{"VELMORA_REGISTRY", dir.File("registry.ini").c_str()};
    TFormPtr<TTestWindow> window = MakeForm<TTestWindow>("frmTest");
    // Created with the window as owner, so the test never deletes it.
    TBrokers* brokers = new TBrokers(window.get());
    // Two recording services: the work center answers message lookups and the counter answers
    // every data request made by the code under test.
    std::shared_ptr<TFakeService> workCenter = std::make_shared<TFakeService>("KestrinWorkCenter.Manager");
    std::shared_ptr<TFakeService> counter = std::make_shared<TFakeService>("Counter");
    Variant ruleRows;                        // the answer to "SimpleSql"
    std::map<std::string, Variant> values;   // the answers to "QueryUDFData" by expression key
    // The SQL text of each "SimpleSql" call, collected in call order.
    std::vector<std::string> sqlSent;
    // The whole argument array of each "QueryUDFData" call, so tests can check every item sent.
    std::vector<Variant> udfRequests;

    void SetUp() override {
        // Answers a bare "%s" format only for the one code formed by joining its first two
        // arguments and an empty text otherwise, so that message formats as its argument alone.
        workCenter->On("GetMessage", [](OleArgs& a) {
            return Variant(a[0].AsString() + a[1].AsString() == "E000032" ? "%s" : "");
        });
        // The counter function name arrives in the first argument and its parameters as an array
        // in the second.
        counter->On("GETCOUNTER", [this](OleArgs& a) -> Variant {
            const std::string name = a[0].AsString();
            if (name == "SimpleSql") {
                // A rule query must carry four items: the SQL, the column list matching the SELECT
                // below, the database name set in SetUp and "N".
                EXPECT_EQ(a[1].Count(), 4);
                EXPECT_EQ(a[1][1].AsString(), "TL006,TL013,TL012");
                EXPECT_EQ(a[1][2].AsString(), "DEMODB");
                EXPECT_EQ(a[1][3].AsString(), "N");
                sqlSent.push_back(a[1][0].AsString());
                return ruleRows;
            }
            if (name == "QueryUDFData") {
                // An expression key with no entry in `values` gets an empty Variant, just as the
                // counter answers with nothing.
                udfRequests.push_back(a[1]);
                auto it = values.find(a[1][0].AsString());
                return it == values.end() ? Variant() : it->second;
            }
            // Any other counter function fails the test, so unexpected requests cannot go
            // unnoticed.
            ADD_FAILURE() << "unexpected counter function " << name;
            return {};
        });
        // Both request kinds send the database name, and the checks above compare it with this
        // value.
        brokers->DatabaseName = "DEMODB";
        brokers->WorkCenter = workCenter->AsVariant();
        brokers->Counter = counter->AsVariant();
    }

    // One answer row in the column order TL006,TL013,TL012: target field, expression key, then the
    // sources text that the Y/N filter tests through TL012.
    static Variant Row(const char* target, const char* key, Variant sources) {
        return Variant::ArrayOf({target, key, std::move(sources)});
    }
};

TEST_F(UDFRulesTest, TheRuleQueryFollowsTheSourceFilter) {
    const std::string head =
        " SELECT TL006,TL013,TL012 FROM $$ADMTK ADMTK  LEFT JOIN $$ADMTL ADMTL ON TK001 = TL001 AND TL010 = 'Y'  WHERE ";
    // "Y" keeps rules with sources and "N" keeps rules without. Any other value, even lower-case
    // "y", becomes 1=1. Single quotes in the program and kind are doubled, so O'NEIL is sent as
    // 'O''NEIL'.
    const struct {
        const char *filter, *program, *kind, *where;
    } cases[] = {
        {"Y", "TOVI58", "Z01", " TL012 <> ''  AND TK003 = 'Y' AND TL005 = 'Z01' AND TL003 = 'TOVI58' ORDER BY TL011 "},
        {"N", "TOVI58", "Z01", " TL012 = ''  AND TK003 = 'Y' AND TL005 = 'Z01' AND TL003 = 'TOVI58' ORDER BY TL011 "},
        {"", "TOVI58", "Z01", " 1=1  AND TK003 = 'Y' AND TL005 = 'Z01' AND TL003 = 'TOVI58' ORDER BY TL011 "},
        {"y", "TOVI58", "Z01", " 1=1  AND TK003 = 'Y' AND TL005 = 'Z01' AND TL003 = 'TOVI58' ORDER BY TL011 "},
        {"N", "O'NEIL", "Z'1", " TL012 = ''  AND TK003 = 'Y' AND TL005 = 'Z''1' AND TL003 = 'O''NEIL' ORDER BY TL011 "},
    };
    for (const auto& c : cases) {
        // Names the failing case in the test output.
        SCOPED_TRACE(std::string(c.filter) + "/" + c.program);
        // sqlSent accumulates across calls, so each case starts empty and must produce exactly one
        // query.
        sqlSent.clear();
        // ruleRows is still empty here, so the count is 0; only the SQL sent is under test.
        EXPECT_EQ(LoadUDFRules(*brokers, c.program, c.kind, c.filter)->Count(), 0);
        ASSERT_EQ(sqlSent.size(), 1u);
        EXPECT_EQ(sqlSent[0], head + c.where);
    }
}

TEST_F(UDFRulesTest, RowsBecomeRulesWithTheirSources) {
    TRecordFixture record;
    // Four answer rows, of which the last is not an array, so only three rules come out. Sources
    // are separated by ';', so the second row names three sources.
    ruleRows = Variant::ArrayOf({
        Row("UDF01", "ACCOUNTNAME", "AJSMB.MB006]"),
        Row("UDF02", "TWOACCOUNTS", "AJSMB.MB006];AJSMB.MB012];PRESET"),
        Row("UDF51", "CONSTANT", Variant::Null()),
        Variant("not a row"),
    });
    std::vector<std::string> asked;
    // The resolver is asked once per source name. A name it cannot resolve still becomes a source,
    // with no field.
    const auto rules = LoadUDFRules(*brokers, "TOVI58", "Z01", "", [&](const std::string& name) -> TField* {
        asked.push_back(name);
        if (name == "AJSMB.MB006]") return record.ds->FieldByName("MB006");
        if (name == "AJSMB.MB012]") return record.ds->FieldByName("MB012");
        return nullptr;
    });
    ASSERT_EQ(rules->Count(), 3);
    // The order shows that sources are resolved row by row and left to right, and that a Null
    // sources value resolves nothing.
    EXPECT_EQ(asked, (std::vector<std::string>{"AJSMB.MB006]", "AJSMB.MB006]", "AJSMB.MB012]", "PRESET"}));

    // Items(1) is the second rule, the one built from the three-source row.
    const TUDFField& two = *rules->Items(1);
    EXPECT_EQ(two.TargetFieldName(), "UDF02");
    EXPECT_EQ(two.ExpressionKey(), "TWOACCOUNTS");
    ASSERT_EQ(two.RelatedFields().Count(), 3);
    EXPECT_EQ(two.RelatedFields().Items(1)->SourceName(), "AJSMB.MB012]");
    // PRESET is kept as a source even though the resolver returned nullptr for it.
    EXPECT_EQ(two.RelatedFields().Items(2)->Field(), nullptr);
    EXPECT_EQ(two.RelatedFields().FindField(record.ds->FieldByName("MB012")), two.RelatedFields().Items(1));
    EXPECT_EQ(two.RelatedFields().FindField(record.ds->FieldByName("UDF01")), nullptr);
    // Although PRESET has a null field, searching for nullptr does not return it.
    EXPECT_EQ(two.RelatedFields().FindField(nullptr), nullptr) << "a source without a field is not found by none";
    EXPECT_EQ(rules->Items(2)->RelatedFields().Count(), 0);

    // An empty answer, a non-array answer and an empty array each give zero rules, not a failure.
    for (const Variant& answer : {Variant(), Variant("x"), Variant::ArrayOf({})}) {
        ruleRows = answer;
        EXPECT_EQ(LoadUDFRules(*brokers, "TOVI58", "Z01", "N")->Count(), 0);
    }
    // Without a counter, loading gives an empty rule list.
    brokers->Counter = Variant();
    EXPECT_EQ(LoadUDFRules(*brokers, "TOVI58", "Z01", "N")->Count(), 0) << "no counter";
}

TEST_F(UDFRulesTest, DefaultsFillTheTargetsOfTheNewRecord) {
    TRecordFixture record;
    // UDF99 has no field in the record, and NOTHING is answered with an empty row, so two of the
    // four rules assign nothing.
    ruleRows = Variant::ArrayOf({
        Row("UDF01", "ACCOUNTNAME", "AJSMB.MB006]"),
        Row("UDF99", "MISSING", ""),
        Row("UDF02", "NOTE", ""),
        Row("UDF52", "NOTHING", ""),
    });
    // The values are set after loading because they are only requested when the defaults are
    // applied.
    const auto rules = LoadUDFRules(*brokers, "TOVI58", "Z01", "", [&](const std::string& name) -> TField* {
        return name == "AJSMB.MB006]" ? record.ds->FieldByName("MB006") : nullptr;
    });
    // Only the first item of the first answer row is used, so "ignored" never reaches the record.
    values["ACCOUNTNAME"] = Variant::ArrayOf({Variant::ArrayOf({"差旅费", "ignored"})});
    values["MISSING"] = Variant::ArrayOf({Variant::ArrayOf({"x"})});
    // A number assigned to a text field shows as "12.5".
    values["NOTE"] = Variant::ArrayOf({Variant::ArrayOf({12.5})});
    values["NOTHING"] = Variant::ArrayOf({Variant::ArrayOf({})});
    TDialogAnswerer answerer;
    ApplyUDFDefaults(*brokers, record.ds, *rules);

    // The answerer records every dialog shown. Nothing is clicked here because none is expected.
    EXPECT_TRUE(answerer.Shown().empty()) << "a missing target and an empty answer pass quietly";
    EXPECT_EQ(record.ds->FieldByName("UDF01")->AsString(), "差旅费");
    EXPECT_EQ(record.ds->FieldByName("UDF02")->AsString(), "12.5");
    EXPECT_TRUE(record.ds->FieldByName("UDF52")->IsNull());
    // A request goes out for every rule, including the one whose target UDF99 does not exist.
    ASSERT_EQ(udfRequests.size(), 4u) << "every rule is asked, in order";
    const Variant& first = udfRequests[0];
    EXPECT_EQ(first[0].AsString(), "ACCOUNTNAME");
    // The second item is empty and the fourth is "N". The fifth item holds the current values of
    // the rule's source fields in source order, here MB006's "660101".
    EXPECT_EQ(first[1].AsString(), "");
    EXPECT_EQ(first[2].AsString(), "DEMODB");
    EXPECT_EQ(first[3].AsString(), "N");
    EXPECT_EQ(first[4], Variant::ArrayOf({"660101"}));
    // The NOTE rule, the third, was given "" as sources.
    EXPECT_TRUE(udfRequests[2][4].IsArray()) << "a rule without sources sends an empty array";
    EXPECT_EQ(udfRequests[2][4].Count(), 0);
}

TEST_F(UDFRulesTest, OnlyTheFirstFailedAssignmentIsShown) {
    TRecordFixture record;
    // TEXT1 and TEXT2 put text into numeric fields and both fail, while FINE between them
    // succeeds; only one message may appear.
    ruleRows = Variant::ArrayOf({
        Row("UDF51", "TEXT1", ""),
        Row("UDF01", "FINE", ""),
        Row("UDF52", "TEXT2", ""),
    });
    // Loaded without a resolver and with filter "N"; the rules carry no sources here.
    const auto rules = LoadUDFRules(*brokers, "TOVI58", "Z01", "N");
    values["TEXT1"] = Variant::ArrayOf({Variant::ArrayOf({"不是数字"})});
    values["FINE"] = Variant::ArrayOf({Variant::ArrayOf({"照常"})});
    values["TEXT2"] = Variant::ArrayOf({Variant::ArrayOf({"也不是"})});
    TDialogAnswerer answerer;
    // Dismisses the expected error message with OK.
    answerer.Click("OK");
    ApplyUDFDefaults(*brokers, record.ds, *rules);
    ASSERT_EQ(answerer.Shown().size(), 1u);
    // The message names the field by the display label set in TRecordFixture. TrimRight drops
    // trailing blanks before comparing.
    EXPECT_EQ(TrimRight(answerer.Shown()[0].Text), "<ui>自定义栏位(自定义数值1)赋值错误，可能是类型不匹配！！")
        << "the message is converted for display (the test window marks what it converts)";
    EXPECT_EQ(record.ds->FieldByName("UDF01")->AsString(), "照常") << "a failure does not stop the rules after it";
    // A failed assignment leaves the numeric target null.
    EXPECT_TRUE(record.ds->FieldByName("UDF51")->IsNull());

    // Each call shows its own first failure; a refusing validation stays silent.
    record.ds->FieldByName("UDF01")->OnValidate = [](TField*) { Abort(); };
    // A fresh answerer counts only the dialogs of this second call.
    TDialogAnswerer again;
    again.Click("OK");
    ApplyUDFDefaults(*brokers, record.ds, *rules);
    EXPECT_EQ(again.Shown().size(), 1u);
}

// The demonstration data through the work center stand-in and the in-process server.
class UDFRulesDemoTest : public DemoBrokersTest {
protected:
    void SetUp() override {
        // The code page is installed before connecting, so texts from the demonstration data are
        // read in that page.
        Install("[CodePage]\nUICodePage=936\n");
        ASSERT_TRUE(brokers->ConnectServices());
    }
};

TEST_F(UDFRulesDemoTest, RulesWithAndWithoutSources) {
    TRecordFixture record;
    // With filter "Y" the demonstration data has one rule with sources; it targets UDF01 and
    // resolves to MB006.
    const auto derived = LoadUDFRules(*brokers, "TOVI58", "Z01", "Y", [&](const std::string& name) -> TField* {
        return name == "AJSMB.MB006]" ? record.ds->FieldByName("MB006") : nullptr;
    });
    ASSERT_EQ(derived->Count(), 1);
    EXPECT_EQ(derived->Items(0)->TargetFieldName(), "UDF01");
    ASSERT_EQ(derived->Items(0)->RelatedFields().Count(), 1);
    EXPECT_EQ(derived->Items(0)->RelatedFields().Items(0)->Field(), record.ds->FieldByName("MB006"));

    // With filter "N" only the rule without sources, targeting UDF02, remains.
    const auto defaults = LoadUDFRules(*brokers, "TOVI58", "Z01", "N");
    ASSERT_EQ(defaults->Count(), 1);
    EXPECT_EQ(defaults->Items(0)->TargetFieldName(), "UDF02");
    // An empty filter returns both rules; another program returns none.
    EXPECT_EQ(LoadUDFRules(*brokers, "TOVI58", "Z01", "")->Count(), 2);
    EXPECT_EQ(LoadUDFRules(*brokers, "TOVI59", "Z01", "")->Count(), 0);

    // The two lists are applied one after the other; each fills only its own target.
    ApplyUDFDefaults(*brokers, record.ds, *defaults);
    EXPECT_EQ(record.ds->FieldByName("UDF02")->AsString(), "月末费用调整");
    ApplyUDFDefaults(*brokers, record.ds, *derived);
    EXPECT_EQ(record.ds->FieldByName("UDF01")->AsString(), "差旅费");
}

}  // namespace
