// The entry-property data module against the application server in-process,
// on each storage backend: the record's fields and defaults, the code checks
// and the duplicate check, as the demonstration data answers them.
#include <gtest/gtest.h>

#include "platform/db/Fields.h"
#include "services/appserver/AppServer.h"
#include "services/appserver/LookupServer.h"
#include "services/workcenter/Validator.h"
#include "services/workcenter/ServerLink.h"
#include "src/lib/LibRTTI.h"
#include "src/programs/tovi58/TOVI58CD.h"
#include "src/server/Brokers.h"
#include "tests/services/appserver/TestBackends.h"
#include "tests/src/server/BrokersFakes.h"
#include "tests/support/TempDir.h"
#include "tests/support/vcl/DialogAnswerer.h"
#include "tests/support/vcl/TestForm.h"

namespace {

class TWindow : public TTestWindow, public IDataModuleWindow {
public:
    using TTestWindow::TTestWindow;
    // The window answers the data module's callbacks so required-field checks always pass, no
    // rights are updated and the edit state is 0.
    bool CheckRequired(TDataSet*) override { return true; }
    void UpdateRecordRights(TDataSet*) override {}
    uint8_t EditState() const override { return 0; }
};

class TOVI58DataTest : public ::testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override {
        // Each backend is skipped when it is unavailable. Otherwise a demonstration company is
        // opened whose settings feed every server made below.
        SKIP_WITHOUT_BACKEND(db);
        const TServerSettings settings = db.OpenCompany();
        // The registry file points to a client ini file in the temporary directory, which holds
        // the code page and the server address.
        WriteBytes(dir.File("registry.ini"), "[Software\\QVN\\Velmora]\nClientPath=" + dir.File("client") + "\n");
        WriteBytes(dir.File("client/VelmoraC.ini"),
                   "[CodePage]\nUICodePage=936\n[Server Information]\nComputerName=127.0.0.1\nServerPort=211\n");
        const TServerSettings s = settings;
        RegisterOleClass("TessmarS.Class1", [s] { return std::make_shared<TAppServer>(s); });
        RegisterOleClass("PikvaloS.Class1", [] { return std::make_shared<TLookupServer>(); });
        // Every login through the link opens a new application server on the same company
        // settings.
        link.SetOpener([s](const TWorkCenterLogin&, const std::string&) {
            return Variant(std::static_pointer_cast<IDispatch>(std::make_shared<TAppServer>(s)));
        });
        link.SetLogin({"DS", "DEMO", db.Name(), "demo"});
        // Message texts name their code and show their argument.
        workCenter->On("GetMessage", [](OleArgs& a) { return Variant(a[0].AsString() + a[1].AsString() + " %s"); });
        brokers->WorkCenter = workCenter->AsVariant();
        brokers->UserID = "DS";
        brokers->CompanyID = "DEMO";
        brokers->DatabaseName = db.Name();
        brokers->ProgramID = "TOVI58";
        // SYS056 starts at "1". TypedAccountCodeGoesThroughTheAccountEntry changes it to "2".
        brokers->SetSysParam("SYS056", "1");
        brokers->Validator = Variant(std::static_pointer_cast<IDispatch>(std::make_shared<TValidator>(link)));
        // The previous observer is kept so TearDown can restore it. Each message arrives as kind
        // and code, for example "E/100007".
        observer = TBrokers::SetMessageObserver(
            [this](const std::string& kind, const std::string& code) { messages.push_back(kind + "/" + code); });
        dm = NewDataModule<TdmTOVI58>(window.get());
        dm->Brokers = brokers;
        // Every test reads cdsMain, so the data module must reach the server before any test runs.
        ASSERT_TRUE(dm->ConnectServer());
    }
    void TearDown() override {
        // The observer installed in SetUp captures this, so it must not outlive the fixture.
        TBrokers::SetMessageObserver(observer);
        UnregisterOleClass("TessmarS.Class1");
        UnregisterOleClass("PikvaloS.Class1");
    }
    TField* Main(const char* name) { return dm->cdsMain->FieldByName(name); }
    // Assigns a field's text as the user's editor does; false when refused,
    // with the refusal's message answered.
    bool Type(const char* field, const std::string& text) {
        TDialogAnswerer answerer;
        answerer.Click("OK");
        try {
            Main(field)->SetText(text);
        } catch (const EAbort&) {
            shown = answerer.Shown().empty() ? "" : answerer.Shown()[0].Text;
            return false;
        }
        return true;
    }
    void EditRecord(const char* mb002) {
        // Stops the test if the record is missing, then puts it into edit so field assignments run
        // the same checks as user edits.
        ASSERT_TRUE(dm->cdsMain->Locate("MB002", mb002, {}));
        dm->cdsMain->Edit();
    }

    TTestDatabase db{GetParam()};
    TempDir dir;
    ScopedEnv registry{"VELMORA_REGISTRY", dir.File("registry.ini").c_str()};
    TServerLink link;
    TFormPtr<TWindow> window = MakeForm<TWindow>("frmTOVI58");
    // Owned by the window, so it is not freed here.
    TBrokers* brokers = new TBrokers(window.get());
    std::shared_ptr<TFakeService> workCenter = std::make_shared<TFakeService>("KestrinWorkCenter.Manager");
    TBrokers::TMessageObserver observer;
    std::vector<std::string> messages;
    std::string shown;
    TdmTOVI58* dm = nullptr;
};

TEST_P(TOVI58DataTest, FieldsInDeclarationOrderWithTheirLabelsWidthsAndVisibility) {
    struct Expected {
        const char* name;
        int size;
        const char* label;
        int width;   // 0: hidden
        bool readOnly;
    };
    const Expected fields[] = {
        {"MB002", 4, "单别", 4, false},           {"MB002C", 10, "单别名称", 10, true},
        {"MB003", 4, "凭证单别", 4, false},       {"MB003C", 10, "单别名称", 10, true},
        {"MB048", 1, "凭证生成方式", 6, false},   {"MB021", 1, "同单号科目汇总", 1, false},
        {"MB018", 7, "借方摘要来源", 7, false},   {"MB022", 7, "贷方摘要来源", 7, false},
        {"MB019", 255, "备注", 32, false},        {"MB020", 1, "分录类别", 0, false},
        {"MB034", 1, "费用会计科目来源", 14, false}, {"MB006", 20, "费用会计科目", 20, false},
        {"MB006C", 60, "费用会计科目名称", 60, true}, {"MB035", 1, "对方会计科目来源", 14, false},
        {"MB012", 20, "对方会计科目", 20, false}, {"MB012C", 60, "对方会计科目名称", 60, true},
        {"MB001", 2, "单据性质", 0, false},
    };
    TDataSet* main = dm->cdsMain;
    // The selection column of the single-table module comes first once open.
    ASSERT_EQ(main->FieldCount(), 1 + 17 + 7 + 24);
    EXPECT_EQ(main->Fields(0)->FieldName(), "MultiSelected");
    for (int i = 0; i < 17; ++i) {
        SCOPED_TRACE(fields[i].name);
        const TField* f = main->Fields(1 + i);
        EXPECT_EQ(f->FieldName(), fields[i].name);
        EXPECT_EQ(f->DataType(), TFieldType::ftString);
        EXPECT_EQ(f->Size(), fields[i].size);
        EXPECT_EQ(f->DisplayLabel(), fields[i].label);
        EXPECT_EQ(f->Visible(), fields[i].width > 0);
        if (fields[i].width > 0) {
            EXPECT_EQ(f->DisplayWidth(), fields[i].width);
        }
        EXPECT_EQ(f->ReadOnly(), fields[i].readOnly);
    }
    const char* rest[] = {"FLAG",  "MODI_DATE", "MODIFIER", "CREATE_DATE", "USR_GROUP", "CREATOR", "COMPANY",
                          "UDF01", "UDF02",     "UDF03",    "UDF04",       "UDF05",     "UDF06",   "UDF51",
                          "UDF52", "UDF53",     "UDF54",    "UDF55",       "UDF56",     "UDF07",   "UDF08",
                          "UDF09", "UDF10",     "UDF11",    "UDF12",       "UDF57",     "UDF58",   "UDF59",
                          "UDF60", "UDF61",     "UDF62"};
    for (int i = 0; i < 31; ++i) {
        SCOPED_TRACE(rest[i]);
        // Index 18 + i skips the selection column and the 17 described fields.
        const TField* f = main->Fields(18 + i);
        EXPECT_EQ(f->FieldName(), rest[i]);
        EXPECT_FALSE(f->Visible());
        // FLAG (i = 0), UDF51 to UDF56 (i = 13 to 18) and UDF57 to UDF62 (i = 25 to 30) are
        // floats; every other field in rest is a string.
        const bool number = i == 0 || (i >= 13 && i < 19) || i >= 25;
        EXPECT_EQ(f->DataType(), number ? TFieldType::ftFloat : TFieldType::ftString);
    }
    const TStrings* controls = main->ControlType();
    ASSERT_GE(controls->Count(), 4);
    const char* lines[] = {"MB021;CheckBox;Y;N", "MB048;CustomEdit;cboMB048G", "MB034;CustomEdit;cboMB034G",
                           "MB035;CustomEdit;cboMB035G"};
    // The control list must begin with these four entries, in this order: field, control kind,
    // then that kind's settings.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(controls->Strings(i), lines[i]);
    // The name fields of a stored record come filled from its codes, as K502 shows.
    ASSERT_TRUE(main->Locate("MB002", "K502", {}));
    EXPECT_EQ(Main("MB003C")->AsString(), "记账凭证");
    EXPECT_EQ(Main("MB006C")->AsString(), "办公费");
}

TEST_P(TOVI58DataTest, NewRecordDefaults) {
    // A new record gets these defaults and CREATOR is the logged-in user. No message is raised
    // while doing so.
    dm->cdsMain->Append();
    for (const auto& [field, value] : {std::pair{"MB001", "K5"}, {"MB048", "1"}, {"MB021", "Y"}, {"MB020", "1"},
                                       {"MB034", "1"}, {"MB035", "1"}, {"MB002", ""}, {"MB006", ""}}) {
        SCOPED_TRACE(field);
        EXPECT_EQ(Main(field)->AsString(), value);
    }
    EXPECT_EQ(Main("CREATOR")->AsString(), "DS");
    EXPECT_TRUE(messages.empty());
}

TEST_P(TOVI58DataTest, CodeChecksFillNamesOrRefuseKeepingTheOldValue) {
    struct Case {
        const char* name;
        const char* record;   // edited record (MB002), or "" for a new one
        const char* field;
        const char* text;
        const char* message;  // "" when accepted
        const char* nameField;
        const char* name_;    // the name field afterwards
    };
    // A refused code keeps the field's old value and its name; for example, 9999 on K502 leaves
    // MB006C as "办公费" and logs E/100009. Clearing a code empties its name with no message, and
    // "12'34", which holds a quote, is refused like any other unknown code.
    const Case cases[] = {
        {"document type of the kind", "", "MB002", "K504", "", "MB002C", "费用预提单"},
        {"document type of another kind", "", "MB002", "9101", "E/100007", "MB002C", ""},
        {"unknown document type", "", "MB002", "ZZ", "E/100007", "MB002C", ""},
        {"voucher type", "K501", "MB003", "9102", "", "MB003C", "记账凭证"},
        {"voucher type not usable for vouchers", "K501", "MB003", "9109", "E/100007", "MB003C", "转账凭证"},
        {"voucher type cleared", "K501", "MB003", "", "", "MB003C", ""},
        {"expense account", "K501", "MB006", "660101", "", "MB006C", "差旅费"},
        {"unknown expense account", "K502", "MB006", "9999", "E/100009", "MB006C", "办公费"},
        {"counter account", "K502", "MB012", "1002", "", "MB012C", "银行存款"},
        {"unknown counter account", "K502", "MB012", "12'34", "E/100009", "MB012C", "应付账款"},
        {"counter account cleared", "K502", "MB012", "", "", "MB012C", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // An empty record text means the case runs on a new appended record.
        if (*c.record)
            EditRecord(c.record);
        else
            dm->cdsMain->Append();
        const std::string before = Main(c.field)->AsString();
        const bool accepted = Type(c.field, c.text);
        EXPECT_EQ(accepted, *c.message == 0);
        EXPECT_EQ(Main(c.field)->AsString(), accepted ? c.text : before);
        EXPECT_EQ(Main(c.nameField)->AsString(), c.name_);
        EXPECT_EQ(messages, *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        // Cancel discards each case's edit, so the next case starts from the stored data.
        dm->cdsMain->Cancel();
    }
}

TEST_P(TOVI58DataTest, DuplicateCheckNamesBothLabels) {
    dm->cdsMain->Append();
    ASSERT_TRUE(Type("MB002", "K501"));
    TDialogAnswerer answerer;
    answerer.Click("OK");
    // K501 already exists, so the check fails with E/000002. It shows one dialog whose text joins
    // the MB001 and MB002 labels.
    EXPECT_FALSE(dm->CheckDuplicate());
    EXPECT_EQ(messages, std::vector<std::string>{"E/000002"});
    ASSERT_EQ(answerer.Shown().size(), 1u);
    EXPECT_NE(answerer.Shown()[0].Text.find("单据性质-单别"), std::string::npos) << answerer.Shown()[0].Text;

    messages.clear();
    ASSERT_TRUE(Type("MB002", "K504"));
    // K504 has no stored record, so the check passes and no message is logged.
    EXPECT_TRUE(dm->CheckDuplicate());
    EXPECT_TRUE(messages.empty());
}

TEST_P(TOVI58DataTest, TypedAccountCodeGoesThroughTheAccountEntry) {
    EditRecord("K502");
    ASSERT_TRUE(Type("MB006", "660101"));
    EXPECT_EQ(Main("MB006C")->AsString(), "差旅费");
    // After "2", the typed code 7777 is refused and the earlier 660101 stays in the field.
    brokers->SetSysParam("SYS056", "2");
    // Without a lookup window the typed code is stored as typed, and checked.
    EXPECT_FALSE(Type("MB006", "7777"));
    EXPECT_EQ(Main("MB006")->AsString(), "660101");
}

// Runs every test once per backend, each named by BackendName.
INSTANTIATE_TEST_SUITE_P(Backends, TOVI58DataTest, ::testing::ValuesIn(AllBackends()), BackendName);

}  // namespace
