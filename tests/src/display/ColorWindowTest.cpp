// Colour management in a window over the demonstration data: the rule document
// read through the broker, the head grid painting the demonstration rows in their
// rule colours, the rule hints under the mouse, and the colour filter (menu and
// dialog) reloading the grid with only the matching rows.
#include <gtest/gtest.h>

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/Menus.h"
#include "src/controls/FDBGrid.h"
#include "src/display/QvColorQBE.h"
#include "src/display/libColormanage.h"
#include "src/forms/SingleCF.h"
#include "services/workcenter/Counter.h"
#include "src/server/UserSettings.h"
#include "tests/src/server/DemoBrokers.h"
#include "tests/support/vcl/DialogAnswerer.h"

namespace {

// The key field list passed to every colour lookup together with the colour dataset.
constexpr const char* kKeys = "MB001,MB002";

class ColorWindowTest : public DemoBrokersTest {
protected:
    void SetUp() override {
        Install("[CodePage]\nUICodePage=936\n");
        // The counter is built on the demonstration link, so rule documents and user settings come
        // from the demonstration data.
        brokers->Counter = Variant(std::static_pointer_cast<IDispatch>(std::make_shared<TCounter>(link)));
        TServerSettings settings;
        settings.Kind = TStorageKind::SQLite;
        settings.DataFolder = dir.File("data");
        // The application server runs in process on SQLite with its data in the temporary folder.
        server = Variant(std::static_pointer_cast<IDispatch>(std::make_shared<TAppServer>(settings)));
        Variant params = Variant::ArrayOf({"TOVI58", "DS", "DEMO", "DEMO", true, true});
        // Connect answers 0 when it succeeds; the grid cannot load without it.
        ASSERT_EQ(0, server.Call("Connect", ByRef(params)).AsInt());
        // Both datasets use the same server but different providers: one for the rows and one for
        // their colour data.
        for (TClientDataSet* d : {cdsMain, cdsMainColor}) d->SetRemoteServer(server);
        cdsMain->SetProviderName("pvdMain");
        cdsMainColor->SetProviderName("pvdColor");
        dsMain->SetDataSet(cdsMain);
        gdHead->SetName("gdHead");
        gdHead->SetParent(window.get());
        gdHead->SetBounds(0, 0, 600, 300);
        gdHead->SetDataSource(dsMain);
        // The window's cell colours: black and plain, then the rules.
        gdHead->OnCalcCellColors = [this](TObject*, TField* field, TGridDrawState, bool, TFont* font, TBrush* brush) {
            font->SetColor(clBlack);
            font->SetStyle({});
            if (rules && cdsMainColor->Active())
                rules->CellColors(*gdHead, *field, *brush, *font, *cdsMainColor, kKeys);
        };
        // An empty WHERE loads every demonstration row.
        Load("");
        window->Show();
    }

    // The window's reload: the main and the colour dataset with the same WHERE.
    void Load(const std::string& where) {
        // Both datasets are reloaded with the same WHERE, so the colour data always covers the
        // same rows as the grid. DataRequest is sent before Open so the server sees the condition.
        for (TClientDataSet* d : {cdsMain, cdsMainColor}) {
            d->Close();
            d->DataRequest(Variant::ArrayOf({where, ""}));
            d->Open();
        }
    }
    std::vector<std::string> Loaded() {
        std::vector<std::string> codes;
        // The cursor is moved back to the first record after collecting, so later painting and
        // hints start from the top.
        for (cdsMain->First(); !cdsMain->Eof(); cdsMain->Next()) codes.push_back(cdsMain->FieldByName("MB002")->AsString());
        cdsMain->First();
        return codes;
    }
    // What the grid paints for a record's MB002 cell: its brush and text colours.
    struct TCell {
        TColor Brush = clNone, Text = clNone;
    };
    // Paints the whole grid onto a recording canvas and takes the first text drawn equal to
    // `code`. A row that is not loaded yields clNone for both colours.
    TCell Painted(const std::string& code) {
        TCanvas canvas;
        gdHead->PaintOn(canvas);
        for (const TCanvasOp& op : canvas.Ops())
            if (op.Text == code) return {op.BrushColor, op.FontColor};
        return {};
    }
    // The centre of the MB002 cell of data row `row`.
    TPoint CellCentre(int row) {
        int col = 0;
        // Grid fields are counted without the indicator column, so the indicator offset is added.
        // Data rows follow the fixed title rows, so a `row` of 0 is the first record.
        for (int i = 0; i < gdHead->FieldCount(); ++i)
            if (gdHead->Fields(i)->FieldName() == "MB002") col = i + gdHead->IndicatorOffset();
        const TRect r = gdHead->CellRect(col, row + gdHead->FixedRows());
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    std::string HintAt(int row) {
        const TPoint p = CellCentre(row);
        return ColorHintAt(*rules, *gdHead, *cdsMainColor, kKeys, p.X, p.Y);
    }
    // The conditions of the head grid's rule, the set that the menu, the dialog and Filter all
    // share.
    TColorConditions& HeadConditions() { return *rules->Find("gdHead", "")->Conditions(); }
    void Filter(int* failures = nullptr) {
        // Reloads through Load with the WHERE built from the selected conditions. Each reported
        // failure raises *failures when a counter was passed.
        RunColorFilter(HeadConditions(), "", brokers->DatabaseName, [this](const std::string& w) { Load(w); },
                       [failures] {
                           if (failures) ++*failures;
                       });
    }

    Variant server;
    TClientDataSet* cdsMain = new TClientDataSet(window.get());
    TClientDataSet* cdsMainColor = new TClientDataSet(window.get());
    TDataSource* dsMain = new TDataSource(window.get());
    TFDBGrid* gdHead = new TFDBGrid(window.get());
    // Stays null until a test builds the rules, which the cell-colour handler checks before
    // colouring.
    std::unique_ptr<TColorComponents> rules;
};

TEST_F(ColorWindowTest, DemonstrationRowsPaintInTheirRuleColours) {
    // The lookup finds the rule document even though the program code is given in lower case.
    const std::string text = LoadColorRuleText(*brokers, "tovi58");
    ASSERT_NE(std::string::npos, text.find("colormanager"));
    EXPECT_EQ("", LoadColorRuleText(*brokers, "TOVI99")) << "a program without rules";

    // Before any rules exist, K502 is not painted in the rule colour 65535.
    const TCell before = Painted("K502");
    EXPECT_NE(65535, before.Brush) << "no rules yet: the stripes";

    rules = std::make_unique<TColorComponents>(window.get(), "head", text);
    ASSERT_NE(nullptr, rules->Find("gdHead", ""));
    // The head grid's rule has two conditions, and all three demonstration rows are loaded.
    ASSERT_EQ(2, HeadConditions().Count());
    EXPECT_EQ((std::vector<std::string>{"K501", "K502", "K503"}), Loaded());

    const TCell k501 = Painted("K501"), k502 = Painted("K502"), k503 = Painted("K503");
    EXPECT_EQ(clBlack, k501.Text) << "K501 meets no condition";
    EXPECT_EQ(65535, k502.Brush) << "汇总生成 (MB048 = '2'): yellow, the first matching condition";
    EXPECT_EQ(clBlack, k502.Text);
    EXPECT_EQ(16711680, k503.Text) << "科目来自分录设置: blue text on the stripe";
    EXPECT_NE(65535, k503.Brush);

    // Rows 0 to 2 are K501, K502 and K503. Only the rows that meet a condition give a hint.
    EXPECT_EQ("", HintAt(0));
    EXPECT_EQ("汇总生成", HintAt(1));
    EXPECT_EQ("科目来自分录设置", HintAt(2));
    // y = 2 falls in the title row, which gives no hint.
    EXPECT_EQ("", ColorHintAt(*rules, *gdHead, *cdsMainColor, kKeys, CellCentre(0).X, 2)) << "the title row";
    EXPECT_EQ("", HintAt(5)) << "below the records";
}

TEST_F(ColorWindowTest, ColourFilterReloadsWithTheMatchingRows) {
    rules = std::make_unique<TColorComponents>(window.get(), "head", LoadColorRuleText(*brokers, "TOVI58"));
    auto* pmColorCondition = new TPopupMenu(window.get());
    // Each menu item selects its own condition alone and reloads.
    BuildColorConditionMenu(*pmColorCondition, HeadConditions(), nullptr, [this](int index) {
        SelectColorConditionAlone(HeadConditions(), index);
        Filter();
    });
    ASSERT_EQ(2, pmColorCondition->Items()->Count());
    EXPECT_EQ("汇总生成", pmColorCondition->Items()->Items(0)->Caption());

    pmColorCondition->Items()->Items(0)->Click();
    EXPECT_EQ(std::vector<std::string>{"K502"}, Loaded());
    EXPECT_EQ(65535, Painted("K502").Brush);
    // K501 is not loaded after the filter, so Painted finds no text and returns clNone.
    EXPECT_EQ(clNone, Painted("K501").Brush) << "not loaded, not painted";

    pmColorCondition->Items()->Items(1)->Click();
    EXPECT_EQ((std::vector<std::string>{"K502", "K503"}), Loaded()) << "the condition with $$ in a sub-select";

    // The dialog: any combination; none selected loads the last query again.
    TFormPtr<TColorQBEForm> dialog(NewForm<TColorQBEForm>(window.get(), HeadConditions(), true));
    TDialogAnswerer answer;
    // Runs while the dialog is shown. It toggles both boxes, which leaves only the first condition
    // selected, then OK closes the dialog.
    answer.Then([&](TCustomForm&) {
        Click(*dialog->ConditionBox(0));
        Click(*dialog->ConditionBox(1));
    }).Click("BBOK");
    ASSERT_TRUE(dialog->Execute(true, HeadConditions()));
    EXPECT_TRUE(HeadConditions().Items(0)->Selected);
    EXPECT_FALSE(HeadConditions().Items(1)->Selected);
    // The dialog only changes the selection; Filter performs the reload.
    Filter();
    EXPECT_EQ(std::vector<std::string>{"K502"}, Loaded());
    EXPECT_EQ("汇总生成", pmColorCondition->Items()->Items(0)->Caption()) << "the menu's conditions stay valid";
    TCanvas canvas;
    // A menu item draws itself in its condition's brush colour.
    pmColorCondition->Items()->Items(0)->DrawItem(canvas, Rect(0, 0, 100, 20), false);
    EXPECT_EQ(65535, canvas.Ops().front().BrushColor);

    // Toggling the first box clears the last selection. With nothing selected the reload shows all
    // three rows.
    answer.Then([&](TCustomForm&) { Click(*dialog->ConditionBox(0)); }).Click("BBOK");
    ASSERT_TRUE(dialog->Execute(true, HeadConditions()));
    Filter();
    EXPECT_EQ((std::vector<std::string>{"K501", "K502", "K503"}), Loaded());

    // A condition the server cannot run: reported, and the last query is loaded again.
    HeadConditions().Items(1)->Value = "NO_SUCH_COLUMN = 1";
    SelectColorConditionAlone(HeadConditions(), 1);
    int failures = 0;
    Filter(&failures);
    EXPECT_EQ(1, failures);
    EXPECT_EQ((std::vector<std::string>{"K501", "K502", "K503"}), Loaded());
}

// The same through the window's colour commands (what the single-table window calls).
TEST_F(ColorWindowTest, TheWindowsColourCommands) {
    // Holds the brokers, program, both datasets, key list, reload callback and a callback that
    // returns an empty string.
    auto* colors = new TColorManagement(
        window.get(), {brokers, "TOVI58", nullptr, cdsMain, cdsMainColor, kKeys,
                       [this](const std::string& where) { Load(where); }, [] { return std::string(); }});
    auto* menu = new TPopupMenu(window.get());
    // Load fills the menu with one item per head-grid condition, here two.
    ASSERT_TRUE(colors->Load(*menu)) << "the head grid has a rule: a filter dialog";
    ASSERT_EQ(2, menu->Items()->Count());
    // The handler hands every cell to the window's colour object instead of a rule set built by
    // the test.
    gdHead->OnCalcCellColors = [&](TObject*, TField* field, TGridDrawState, bool, TFont* font, TBrush* brush) {
        font->SetColor(clBlack);
        colors->CellColors(*field, *font, *brush);
    };
    EXPECT_EQ(65535, Painted("K502").Brush);
    EXPECT_EQ("汇总生成", colors->HintAt(CellCentre(1).X, CellCentre(1).Y));

    menu->Items()->Items(0)->Click();
    EXPECT_EQ(std::vector<std::string>{"K502"}, Loaded());

    TDialogAnswerer answer;
    answer.Then([&](TCustomForm&) { Click(*colors->Dialog()->ConditionBox(1)); }).Click("BBOK");
    // RunDialog only reports how the dialog ended; the test calls Filter separately to reload.
    EXPECT_EQ(TColorDialogEnd::Accepted, colors->RunDialog());
    colors->Filter();
    EXPECT_EQ((std::vector<std::string>{"K502", "K503"}), Loaded());
    // Cancel keeps the selection as it was before the dialog.
    answer.Then([&](TCustomForm&) { Click(*colors->Dialog()->ConditionBox(0)); }).Click("BBCancel");
    EXPECT_EQ(TColorDialogEnd::Cancelled, colors->RunDialog());
    EXPECT_TRUE(colors->HeadConditions()->Items(0)->Selected) << "a cancelled dialog changes no selection";

    colors->HeadConditions()->Items(0)->Value = "NO_SUCH_COLUMN = 1";
    answer.Click("OK");
    menu->Items()->Items(0)->Click();
    // The answerer has recorded every form shown since it was created; the last one carries
    // kColorFilterError.
    ASSERT_EQ(5u, answer.Shown().size());
    EXPECT_NE(std::string::npos, answer.Shown()[4].Text.find(kColorFilterError));
    EXPECT_EQ((std::vector<std::string>{"K501", "K502", "K503"}), Loaded()) << "the last query again";

    // Clearing the colour-management box ends the dialog as SwitchedOff instead of Accepted.
    answer.Then([&](TCustomForm&) { colors->Dialog()->chkColorManage->SetChecked(false); }).Click("BBOK");
    EXPECT_EQ(TColorDialogEnd::SwitchedOff, colors->RunDialog());
}

TEST_F(ColorWindowTest, ColourManagementIsOnForTheDemonstrationUserU1) {
    // The default user reads the flag as false.
    EXPECT_FALSE(ReadUserSettingFlag(*brokers, kColorManage)) << "DS: the default";
    // Both the link login and UserID are switched to U1, whose stored flag is true.
    link.SetLogin({"U1", "DEMO", "DEMO", ""});
    brokers->UserID = "U1";
    EXPECT_TRUE(ReadUserSettingFlag(*brokers, kColorManage));
}

}  // namespace
