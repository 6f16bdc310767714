// The query model's WHERE and ORDER texts against the real application server, as
// the window reloads its main dataset with them: the demonstration rows they
// match, on SQLite and PostgreSQL. Hostile values stay inside their literals:
// they match nothing, raise nothing, and change nothing.
#include <gtest/gtest.h>

#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"
#include "platform/vcl/StringAlignGrid.h"
#include "services/appserver/AppServer.h"
#include "src/query/QvQBE.h"
#include "tests/services/appserver/TestBackends.h"
#include "tests/src/query/QueryFixture.h"

namespace {

// Extra select expressions, each written as "expression alias". The aliases MB002C and MB003C
// become dataset fields that the tests label and search on. Prepare receives this list, so a
// condition on an alias compares through its joined expression rather than through a column of
// AJSMB.
constexpr const char* kSelectList = "Q1.MQ002 MB002C, Q2.MQ002 MB003C, A1.MA002 MB006C, A2.MA002 MB012C";

// Parameterized by backend: the instantiation at the end runs each test once per value of
// AllBackends().
class QueryServerTest : public ::testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override {
        SKIP_WITHOUT_BACKEND(db);
        TServerSettings s;
        // Any parameter other than SQLite selects PostgreSQL storage.
        s.Kind = GetParam() == TestBackend::SQLite ? TStorageKind::SQLite : TStorageKind::PostgreSQL;
        s.DataFolder = db.Folder();
        s.ConnInfo = db.ConnInfo();
        // The server is held as a dispatch Variant, so Connect, WhatIs and SimpleSQL are reached
        // by name through Call.
        server = Variant(std::static_pointer_cast<IDispatch>(std::make_shared<TAppServer>(s)));
        Variant params = Variant::ArrayOf({"TOVI58", "DS", "DEMO", db.Name(), true, true});
        // Connect takes its parameter array by reference and must return 0. ASSERT_EQ ends SetUp
        // on failure, so no test body runs against an unconnected server.
        ASSERT_EQ(0, server.Call("Connect", ByRef(params)).AsInt());
        main->SetRemoteServer(server);
        main->SetProviderName("pvdMain");
        // The dataset is opened, and its labels set, before Prepare, which reads the fields to
        // build the grid's label picks and the field box.
        Open();
        env.SqlType = server.Call("WhatIs", "SQLTYPE").AsInt();
        env.DatabaseName = db.Name();
        model = std::make_unique<TQBEModel>(*grid, env);
        // A nonzero SQLTYPE is passed as the dialect flag. The key list MB001,MB002 becomes the
        // Order text whenever no sort entry is chosen.
        model->Prepare(main.get(), "AJSMB", env.SqlType != 0, kSelectList, "MB001,MB002");
    }

    // Opens the main dataset; its fields (made anew at each opening) get labels.
    void Open() {
        main->Open();
        main->FieldByName("MB001")->SetDisplayLabel("单别");
        main->FieldByName("MB002")->SetDisplayLabel("单据性质");
        main->FieldByName("MB002C")->SetDisplayLabel("单据名称");
        main->FieldByName("MB003C")->SetDisplayLabel("凭证名称");
        main->FieldByName("FLAG")->SetDisplayLabel("异动");
    }
    // Reopens the main dataset with the texts, as the window does; the MB002 codes loaded.
    std::vector<std::string> Reload(const TQBEModel::TResult& query) {
        // Close comes before DataRequest so that the next Open fetches with the new Where and
        // Order texts. These are sent to the provider as a two-item array.
        main->Close();
        main->DataRequest(Variant::ArrayOf({query.Where, query.Order}));
        Open();
        std::vector<std::string> codes;
        // Codes are kept in fetch order, so comparing the vectors also checks the Order text.
        for (main->First(); !main->Eof(); main->Next()) codes.push_back(main->FieldByName("MB002")->AsString());
        return codes;
    }
    // Runs the dialog: `user` fills the pages, then OK.
    TQBEModel::TResult Query(const std::function<void()>& user) {
        // The lambda captures user by reference, which holds because OnShowDialog runs only inside
        // the Execute call below. Returning true after DoCondition stands for pressing OK.
        model->OnShowDialog = [&] {
            user();
            model->DoCondition();
            return true;
        };
        return model->Execute();
    }
    void SetRow(int row, const std::string& label, const std::string& op, const std::string& value,
                const std::string& logic = "AND") {
        FillGridRow(*model, row, label, op, value, logic);
    }
    int BoxIndex(const std::string& fieldName) const { return FieldBoxIndex(model->FieldBox(), fieldName); }
    // Reads AJSMB directly through SimpleSQL, bypassing both the dataset and the model, so the
    // count shows whether any statement changed the stored rows.
    int RowsOnServer() { return server.Call("SimpleSQL", "SELECT MB002 FROM AJSMB", "MB002").Count(); }

    TTestDatabase db{GetParam()};
    Variant server;
    std::unique_ptr<TClientDataSet> main = std::make_unique<TClientDataSet>(nullptr);
    std::unique_ptr<TStringAlignGrid> grid = std::make_unique<TStringAlignGrid>(nullptr);
    TQBEEnvironment env;
    std::unique_ptr<TQBEModel> model;
};

// Each case runs Prepare again with an empty key list. This starts the grid over and leaves Order
// empty. The demonstration table holds the codes K501, K502 and K503.
TEST_P(QueryServerTest, GridPageConditionsLoadTheMatchingRows) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> rows;   // label, operator, value, logic
        std::vector<std::string> codes;
    };
    // The "or" case keeps K501 plus any code ending in 3, giving K501 and K503. The number case
    // keeps only the row whose FLAG exceeds 1.0. With no rows, the Where text is empty and all
    // three rows load.
    const Case cases[] = {
        {"key", {{"单别", "等于", "K5"}, {"单据性质", "等于", "K502"}}, {"K502"}},
        {"alias of a joined table", {{"凭证名称", "包含", "转账"}}, {"K501", "K503"}},
        {"or", {{"单据性质", "等于", "K501", "OR"}, {"单据性质", "终止于", "3"}}, {"K501", "K503"}},
        {"list", {{"单据性质", "存在于", "K501, K503"}}, {"K501", "K503"}},
        {"number", {{"异动", "大于", "1.0"}}, {"K502"}},
        {"nothing given: all rows", {}, {"K501", "K502", "K503"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = Query([&] {
            model->Prepare(main.get(), "AJSMB", env.SqlType != 0, kSelectList, "");
            int row = 1;
            // Row 0 is the header, so conditions start at row 1. A row with no fourth item joins
            // with AND.
            for (const auto& r : c.rows) SetRow(row++, r[0], r[1], r[2], r.size() > 3 ? r[3] : "AND");
        });
        EXPECT_EQ(result.Order, "") << "no key list was given";
        EXPECT_EQ(Reload(result), c.codes);
    }
}

TEST_P(QueryServerTest, AdvancedPageConditionsAndSortOrder) {
    const auto result = Query([&] {
        // Page 1 is the advanced page. ConditionText is cleared because AddConditionLine appends
        // to it. Operator indexes 6, 0 and 1 are starts-with, equals and at-least.
        model->ActivePage = 1;
        model->ConditionText.clear();
        model->AddConditionLine(BoxIndex("MB003C"), 6, "转账", "AND");
        model->AddConditionLine(BoxIndex("MB002"), 0, "K502", "OR");
        model->AddConditionLine(BoxIndex("CREATE_DATE"), 1, "20240106", "OR");
        // A sort entry pairs a field box item with a descending flag; true gives "desc", hence
        // K503 first.
        model->SortEntries = {{model->FieldBox().Item(BoxIndex("MB002")), true}};
    });
    EXPECT_EQ(result.Order, "AJSMB.MB002 desc");
    EXPECT_EQ(Reload(result), (std::vector<std::string>{"K503", "K502", "K501"}));

    // The model keeps ActivePage 1 from the first query. Clearing SortEntries makes Order fall
    // back to the key list.
    const auto dated = Query([&] {
        model->ConditionText.clear();
        model->AddConditionLine(BoxIndex("CREATE_DATE"), 0, "20240105", "AND");
        model->SortEntries.clear();
    });
    EXPECT_EQ(dated.Order, "MB001,MB002");
    EXPECT_EQ(Reload(dated), (std::vector<std::string>{"K501", "K502"}));
}

TEST_P(QueryServerTest, HostileValuesStayInsideTheirLiterals) {
    const char* values[] = {
        "K501' OR '1'='1",
        "x') OR 1=1 --",
        "x'); DELETE FROM AJSMB; --",
        "x' UNION SELECT MA001 FROM ACTMA --",
        "/* x */ K501",
        "K501'--",
        "%' OR MB002 LIKE '%",
        "'; DROP TABLE AJSMB; SELECT '",
        "\\'",
    };
    // Counted before any value is tried, and compared again after the last one.
    const int before = RowsOnServer();
    for (const char* value : values) {
        SCOPED_TRACE(value);
        // Every string operator of the grid page, and the advanced page.
        for (const char* op : {"等于", "不等于", "起始于", "包含", "存在于"}) {
            SCOPED_TRACE(op);
            const auto result = Query([&] {
                model->ActivePage = 0;
                SetRow(1, "单据性质", op, value);
                // After Prepare, row 2 holds the second key's label. Blanking it leaves row 1 as
                // the only condition.
                SetRow(2, "", "", "");
            });
            const std::vector<std::string> codes = Reload(result);
            // Only "not equal" may match, and then every row (no code equals the value).
            EXPECT_EQ(codes.size(), std::string(op) == "不等于" ? 3u : 0u);
        }
        // Index 8 is contains and 0 is equals; neither line may match a row.
        const auto advanced = Query([&] {
            model->ActivePage = 1;
            model->ConditionText.clear();
            model->AddConditionLine(BoxIndex("MB002C"), 8, value, "AND");
            model->AddConditionLine(BoxIndex("MB002"), 0, value, "OR");
        });
        EXPECT_TRUE(Reload(advanced).empty());
        model->ActivePage = 0;
    }
    // An unchanged count shows that none of the DELETE or DROP texts ran.
    EXPECT_EQ(RowsOnServer(), before);
}

INSTANTIATE_TEST_SUITE_P(Backends, QueryServerTest, ::testing::ValuesIn(AllBackends()), BackendName);

}  // namespace
