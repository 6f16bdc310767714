// Colour rules on their own: the rule document, colour style texts
// applied to grid cells and to other controls, the colour filter's WHERE text,
// the colour menu and the filter dialog.
#include <gtest/gtest.h>

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Panel.h"
#include "src/controls/FDBGrid.h"
#include "src/display/QvColorQBE.h"
#include "src/display/libColormanage.h"
#include "tests/src/display/RulePage.h"
#include "tests/support/vcl/DialogAnswerer.h"
#include "tests/support/vcl/TestForm.h"

namespace {

// These key fields match a main record to its colour row.
constexpr const char* kKeys = "MB001,MB002";

// Wraps component elements in a colormanager document under the given section, which is head
// unless another is named.
std::string Rules(const std::string& components, const std::string& section = "head") {
    return "<?xml version=\"1.0\"?><colormanager><" + section + ">" + components + "</" + section + "></colormanager>";
}

// The first occurrence of a name wins, and a value of a single apostrophe counts as absent. A last
// pair without a semicolon is still read, and values may be Chinese text.
TEST(ColorSpecTest, ReadingPairs) {
    struct {
        const char* spec;
        const char* name;
        bool present;
        const char* value;
    } cases[] = {
        {"bkcolor=255;colorx=0;", "bkcolor", true, "255"},
        {"bkcolor=255;colorx=0;", "colorx", true, "0"},
        {"bkcolor=';colorx=0;", "bkcolor", false, ""},
        {"colorx=0;", "bkcolor", false, ""},
        {"bkcolor=1;bkcolor=2;", "bkcolor", true, "1"},
        {"bold=Y;italic=N", "italic", true, "N"},
        {"bkcolor=65535;colorx=0;msg=汇总生成;", "msg", true, "汇总生成"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.spec) + " / " + c.name);
        std::string value;
        EXPECT_EQ(c.present, ReadColorStyle(c.spec, c.name, value));
        if (c.present) {
            EXPECT_EQ(c.value, value);
        }
    }
    // ColorNumber reads decimal text, so a system colour's number gives clWindow. Text that is not
    // a number, or is empty, throws EConvertError.
    EXPECT_EQ(clWindow, ColorNumber("2147483653"));
    EXPECT_THROW(ColorNumber("red"), EConvertError);
    EXPECT_THROW(ColorNumber(""), EConvertError);
    // The complement flips the low 24 bits: 0x0000FF becomes 0xFFFF00.
    EXPECT_EQ(0xFFFF00, ComplementColor(255)) << "red becomes cyan";
}

// Only enabled components of the asked section count. A missing section, only disabled components,
// a malformed document or empty text all give zero. The colormanager element is found even when
// nested.
TEST(ColorRulesTest, ReadingTheDocument) {
    TRulePage page;
    const std::string twoConditions =
        "<component name=\"gdHead\" enable=\"Y\"><condition value=\"MB048 = '2'\" colorx=\"0\" bkcolor=\"65535\" "
        "msg=\"汇总\"/><condition value=\"MB034 = '2'\"/></component>";
    struct {
        const char* name;
        std::string text;
        std::string section;
        int components;
    } cases[] = {
        {"head with a grid rule", Rules(twoConditions), "head", 1},
        {"no head section", Rules(twoConditions, "body"), "head", 0},
        {"only disabled components", Rules("<component name=\"gdHead\" enable=\"N\"/>"), "head", 0},
        {"not well-formed", "<colormanager><head>", "head", 0},
        {"empty", "", "head", 0},
        {"the rule element anywhere", "<doc><x><colormanager><head>" + twoConditions + "</head></colormanager></x></doc>", "head", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TColorComponents rules(page.form.get(), c.section, c.text);
        EXPECT_EQ(c.components, rules.Count());
    }
    // A rule for a control the window lacks still counts, but it has a null component.
    TColorComponents rules(page.form.get(), "head",
                           Rules(twoConditions + "<component name=\"edMissing\" enable=\"Y\"/>"));
    ASSERT_EQ(2, rules.Count());
    const TColorComponent* head = rules.Find("gdHead", "");
    ASSERT_NE(nullptr, head);
    EXPECT_EQ(page.grid, head->Component());
    ASSERT_EQ(2, head->Conditions()->Count());
    const TColorCondition& first = *head->Conditions()->Items(0);
    EXPECT_EQ("MB048 = '2'", first.Value);
    EXPECT_EQ("0", first.ColorX);
    EXPECT_EQ("65535", first.BkColor);
    EXPECT_EQ("汇总", first.Caption);
    // Conditions start unselected, and attributes that are missing come back as empty strings.
    EXPECT_FALSE(first.Selected);
    EXPECT_EQ("", head->Conditions()->Items(1)->Caption);
    EXPECT_EQ("", head->Conditions()->Items(1)->BkColor);
    EXPECT_EQ(nullptr, rules.Items(1)->Component()) << "a component the window lacks";
    // The component without a control is passed over by both calls.
    rules.SaveColors();
    rules.RestoreColors();   // skipped, no error

    // In the body section the name MB002 becomes the column name, while gdBody1 gets an empty one.
    TColorComponents body(page.form.get(), "body",
                          Rules("<component name=\"MB002\" enable=\"Y\"/><component name=\"gdBody1\" enable=\"Y\"/>", "body"));
    ASSERT_EQ(2, body.Count());
    EXPECT_EQ("MB002", body.Items(0)->ColumnName());
    EXPECT_EQ(body.Items(0), body.FindByColumn("MB002"));
    EXPECT_EQ("", body.Items(1)->ColumnName());
}

// Each case rewrites K501's gdHead style text. When the background and text colours are equal, the
// text takes the complement. A single apostrophe leaves the brush at its starting white. A pair
// repeated later is ignored. A bad number makes the call return false. In the last case the brush
// has already taken 255, but the font colour and bold are not applied.
TEST(ColorRulesTest, StyleTextsPaintCells) {
    struct {
        const char* spec;
        TColor brush, font;
        TFontStyles style;
        bool ok;
    } cases[] = {
        {"bkcolor=255;colorx=255;", 255, 0xFFFF00, {}, true},   // text would vanish: complement
        {"bkcolor=';colorx=0;", clWhite, 0, {}, true},
        {"bkcolor=65535;colorx=0;msg=汇总生成;bkcolor=';colorx=16711680;", 65535, 0, {}, true},
        {"colorx=16711680;bold=Y;italic=Y;", clWhite, 16711680, {TFontStyle::fsBold, TFontStyle::fsItalic}, true},
        {"bold=N;", clWhite, clBlack, {}, true},
        {"", clWhite, clBlack, {}, true},
        {"bkcolor=yellow;", clWhite, clBlack, {}, false},
        {"bkcolor=255;colorx=blue;bold=Y;", 255, clBlack, {}, false},
    };
    TRulePage page;
    TColorComponents rules(page.form.get(), "head", Rules("<component name=\"gdHead\" enable=\"Y\"/>"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec);
        // The main cursor stays on K501, the first record.
        page.SetColors("K501", c.spec);
        TBrush brush;
        TFont font;
        font.SetColor(clBlack);
        EXPECT_EQ(c.ok, rules.CellColors(*page.grid, *page.main->FieldByName("MB019"), brush, font, *page.colors, kKeys));
        EXPECT_EQ(c.brush, brush.Color());
        EXPECT_EQ(c.font, font.Color());
        EXPECT_EQ(c.style, font.Style());
    }
    // A key with an apostrophe finds its colour row as it is; a record without a
    // colour row keeps its colours.
    page.SetColors("K'02", "bkcolor=255;");
    page.SetColors("K501", "");
    page.AddMain("K5", "K999");
    const struct {
        const char* key;
        TColor brush;
    } records[] = {{"K'02", 255}, {"K999", clWhite}, {"K501", clWhite}};
    for (const auto& r : records) {
        SCOPED_TRACE(r.key);
        // The colours asked for are those of the record under the main cursor, so the cursor is
        // moved first.
        ASSERT_TRUE(page.main->Locate("MB002", r.key));
        TBrush brush;
        TFont font;
        EXPECT_TRUE(rules.CellColors(*page.grid, *page.main->FieldByName("MB019"), brush, font, *page.colors, kKeys));
        EXPECT_EQ(r.brush, brush.Color());
    }
}

// Colours are kept per record while the user scrolls: every record keeps its
// own after a pass over all of them, a second pass agrees, and a changed colour
// row is seen at once.
TEST(ColorRulesTest, EveryRecordKeepsItsOwnColoursAcrossScrolls) {
    TRulePage page;
    TColorComponents rules(page.form.get(), "head", Rules("<component name=\"gdHead\" enable=\"Y\"/>"));
    const char* const specs[] = {"bkcolor=255;", "bkcolor=65535;", "", "bkcolor=255;bold=Y;"};
    // Indexes 2, 6, 10 and so on use the empty style and stay white. Index 1 and every fourth
    // after it get 65535. All others get 255, since bold does not change the brush.
    auto expected = [&](int i) { return i % 4 == 2 ? clWhite : i % 4 == 1 ? TColor(65535) : TColor(255); };
    std::vector<std::string> keys;
    // Forty records give ten of each of the four style texts.
    for (int i = 0; i < 40; ++i) keys.push_back("R" + std::to_string(i));
    for (size_t i = 0; i < keys.size(); ++i) {
        page.AddMain("K5", keys[i].c_str());
        page.SetColors(keys[i].c_str(), specs[i % 4]);
    }
    auto brushOf = [&](const std::string& key) {
        EXPECT_TRUE(page.main->Locate("MB002", key));
        TBrush brush;
        TFont font;
        rules.CellColors(*page.grid, *page.main->FieldByName("MB019"), brush, font, *page.colors, kKeys);
        return brush.Color();
    };
    // Both passes walk from the last record to the first, so the colours must not depend on the
    // order records are visited.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = static_cast<int>(keys.size()) - 1; i >= 0; --i) {
            SCOPED_TRACE(keys[static_cast<size_t>(i)] + " pass " + std::to_string(pass));
            EXPECT_EQ(expected(i), brushOf(keys[static_cast<size_t>(i)]));
        }
    // R2's row changes from empty to 16711680. The next call shows the new colour, while R1 keeps
    // its own.
    page.SetColors("R2", "bkcolor=16711680;");
    EXPECT_EQ(TColor(16711680), brushOf("R2"));
    EXPECT_EQ(TColor(65535), brushOf("R1"));
}

// ApplyRecord colours each named control from the current record's colour-row column of the same
// name. SaveColors keeps the colours that RestoreColors puts back.
TEST(ColorRulesTest, CurrentRecordColoursOtherControls) {
    TRulePage page;
    TColorComponents rules(page.form.get(), "head",
                           Rules("<component name=\"gdHead\" enable=\"Y\"/><component name=\"edName\" enable=\"Y\"/>"
                                 "<component name=\"edNote\" enable=\"Y\"/>"));
    page.edName->Font()->SetColor(clBlack);
    // The edit's colour is taken before any rule applies, to check the restore later.
    const TColor nameColor = page.edName->Color();
    rules.SaveColors();
    page.SetColors("K501", "", "bkcolor=255;colorx=65280;bold=Y;", "bkcolor=255;colorx=65535;");
    // K'02 gives edName an unreadable background and edNote an empty text.
    page.SetColors("K'02", "", "bkcolor=x;", "");

    page.main->First();
    rules.ApplyRecord(*page.colors, *page.main, kKeys);
    EXPECT_EQ(255, page.edName->Color()) << "a window-coloured edit takes the background";
    EXPECT_EQ(65280, page.edName->Font()->Color());
    EXPECT_TRUE(page.edName->Font()->Style().Contains(TFontStyle::fsBold));
    EXPECT_EQ(clYellow, page.edNote->Color()) << "an edit with its own colour keeps it";
    // Text 65535 on the yellow edit flips to 0xFF0000.
    EXPECT_EQ(0xFF0000, page.edNote->Font()->Color()) << "yellow text on yellow turns to its complement";

    page.main->Next();
    rules.ApplyRecord(*page.colors, *page.main, kKeys);
    EXPECT_EQ(clWhite, page.edName->Color()) << "an unreadable number: white on white";
    EXPECT_EQ(clWhite, page.edName->Font()->Color());
    // The bold set by the first record does not carry over.
    EXPECT_TRUE(page.edName->Font()->Style().Empty());
    EXPECT_EQ(clYellow, page.edNote->Color());
    EXPECT_EQ(rules.Find("edNote", "")->SavedFont()->Color(), page.edNote->Font()->Color()) << "an empty text: restored";

    rules.RestoreColors();
    EXPECT_EQ(nameColor, page.edName->Color());
    EXPECT_EQ(clBlack, page.edName->Font()->Color());
}

// Each selected condition is wrapped as " ( X ) " and joined with "or". A last query that is not
// blank is put in front as "(Q) and ( ... )". With nothing selected, the result is the last query.
// When the last query is the same text as the condition, it is not added. "$$" becomes the
// database name followed by "..".
TEST(ColorFilterTest, WhereText) {
    struct {
        const char* name;
        std::vector<std::pair<const char*, bool>> conditions;
        const char* lastWhere;
        const char* expected;
    } cases[] = {
        {"two selected with a last query", {{"A", true}, {"B", true}}, "Q", "(Q) and ( ( A ) or  ( B ) )"},
        {"only the selected", {{"A", false}, {"B", true}}, "Q", "(Q) and ( ( B ) )"},
        {"no last query", {{"A", true}, {"B", true}}, "", " ( A ) or  ( B ) "},
        {"a blank last query", {{"A", true}}, "  ", " ( A ) "},
        {"none selected: the last query", {{"A", false}}, "Q", "Q"},
        {"the last query already inside", {{"MB001 = 'K5'", true}}, "MB001 = 'K5'", " ( MB001 = 'K5' ) "},
        {"the database prefix", {{"MB001 IN (SELECT MA001 FROM $$ACTMA)", true}}, "",
         " ( MB001 IN (SELECT MA001 FROM DEMO..ACTMA) ) "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TColorConditions conditions(nullptr);
        for (const auto& [value, selected] : c.conditions) {
            TColorCondition* condition = conditions.Add();
            condition->Value = value;
            condition->Selected = selected;
        }
        EXPECT_EQ(c.expected, ColorFilterWhere(conditions, c.lastWhere, "DEMO"));
    }
}

// The combined WHERE text fails to load, so the last query alone is loaded next. The failure is
// reported once and the run returns false.
TEST(ColorFilterTest, FailingReloadFallsBackToTheLastQuery) {
    TColorConditions conditions(nullptr);
    conditions.Add()->Value = "BROKEN(";
    // Selecting one condition alone clears the others, as the menu test confirms.
    SelectColorConditionAlone(conditions, 0);
    std::vector<std::string> loads;
    int reports = 0;
    auto reload = [&](const std::string& where) {
        loads.push_back(where);
        if (where.find("BROKEN") != std::string::npos) throw Exception("syntax error");
    };
    EXPECT_FALSE(RunColorFilter(conditions, "Q", "DEMO", reload, [&] { ++reports; }));
    EXPECT_EQ((std::vector<std::string>{"(Q) and ( ( BROKEN( ) )", "Q"}), loads);
    EXPECT_EQ(1, reports);
}

// Each condition gets an owner-drawn item named mnuColor plus its index. Unselected items are
// filled with the background colour, and selected ones with clHighlight. An apostrophe or
// unreadable background gives clMenu, and unreadable text gives clBlack. Text is centred.
TEST(ColorMenuTest, OneOwnerDrawnItemPerCondition) {
    TFormPtr<TForm> form = MakeForm("frmMenu");
    auto* menu = new TPopupMenu(form.get());
    TColorConditions conditions(nullptr);
    const char* colours[][3] = {{"汇总生成", "0", "65535"}, {"科目", "16711680", "'"}, {"坏", "x", "y"}};
    for (const auto& c : colours) {
        TColorCondition* condition = conditions.Add();
        condition->Caption = c[0];
        condition->ColorX = c[1];
        condition->BkColor = c[2];
    }
    std::vector<int> chosen;
    BuildColorConditionMenu(*menu, conditions, nullptr, [&](int i) {
        SelectColorConditionAlone(conditions, i);
        chosen.push_back(i);
    });
    ASSERT_EQ(3, menu->Items()->Count());
    EXPECT_TRUE(menu->OwnerDraw());
    EXPECT_EQ("mnuColor1", menu->Items()->Items(1)->Name());
    EXPECT_EQ("科目", menu->Items()->Items(1)->Caption());

    struct {
        int item;
        bool selected;
        TColor brush, text;
    } draws[] = {{0, false, 65535, 0}, {0, true, clHighlight, 0}, {1, false, clMenu, 16711680}, {2, false, clMenu, clBlack}};
    for (const auto& d : draws) {
        SCOPED_TRACE(d.item);
        TCanvas canvas;
        menu->Items()->Items(d.item)->DrawItem(canvas, Rect(0, 0, 120, 20), d.selected);
        ASSERT_GE(canvas.Ops().size(), 2u);
        EXPECT_EQ(d.brush, canvas.Ops()[0].BrushColor);
        EXPECT_EQ(d.text, canvas.Ops().back().FontColor);
        EXPECT_EQ(TAlignment::taCenter, canvas.Ops().back().Alignment);
    }
    // The click passes index 2 to the callback, which selects that condition alone and clears
    // condition 0.
    conditions.Items(0)->Selected = true;
    menu->Items()->Items(2)->Click();
    EXPECT_EQ(std::vector<int>{2}, chosen);
    EXPECT_FALSE(conditions.Items(0)->Selected);
    EXPECT_TRUE(conditions.Items(2)->Selected);
}

// Built with false, the dialog hides pnlHead.
TEST(ColorQBEFormTest, CheckBoxesAndTheColourManagementSwitch) {
    TFormPtr<TForm> owner = MakeForm("frmOwner");
    TColorConditions conditions(nullptr);
    const char* colours[][3] = {{"汇总生成", "0", "65535"}, {"科目", "16711680", "'"}};
    for (const auto& c : colours) {
        TColorCondition* condition = conditions.Add();
        condition->Caption = c[0];
        condition->ColorX = c[1];
        condition->BkColor = c[2];
    }
    conditions.Items(1)->Selected = true;
    TFormPtr<TColorQBEForm> dialog(NewForm<TColorQBEForm>(owner.get(), conditions, false));
    EXPECT_EQ("颜色筛选", dialog->Caption());
    EXPECT_FALSE(dialog->pnlHead->Visible());
    TCheckBox* first = dialog->ConditionBox(0);
    EXPECT_EQ("chkColor0", first->Name());
    EXPECT_EQ(dialog->boxMain, first->Parent());
    // Each box takes its condition's background and text colours.
    EXPECT_EQ(65535, first->Color());
    EXPECT_EQ(0, first->Font()->Color());
    // The second box sits 25 down, at left 20.
    EXPECT_EQ(25, dialog->ConditionBox(1)->Top());
    EXPECT_EQ(20, dialog->ConditionBox(1)->Left());
    TCanvas measure;
    measure.Font()->Assign(dialog->Font());
    // A box is as wide as its caption plus three "0" widths plus 4, measured in the dialog's font.
    EXPECT_EQ(measure.TextWidth("汇总生成") + 3 * measure.TextWidth("0") + 4, first->Width());

    // The answerer runs the check once the modal dialog is up, then clicks the named button.
    TDialogAnswerer answer;
    answer.Then([&](TCustomForm&) {
        EXPECT_TRUE(dialog->boxMain->Enabled());
        EXPECT_FALSE(first->Checked());
        EXPECT_TRUE(dialog->ConditionBox(1)->Checked());
        Click(*first);
    }).Click("BBOK");
    // OK copies the boxes back into the conditions: box 0 was just checked and box 1 stays
    // checked.
    EXPECT_TRUE(dialog->Execute(true, conditions));
    EXPECT_TRUE(conditions.Items(0)->Selected);
    EXPECT_TRUE(conditions.Items(1)->Selected);
    EXPECT_TRUE(dialog->ColorManageState());

    // Cancel drops the toggle, so the selections stay as they were.
    answer.Then([&](TCustomForm&) { Click(*first); }).Click("BBCancel");
    EXPECT_FALSE(dialog->Execute(true, conditions));
    EXPECT_TRUE(conditions.Items(0)->Selected) << "cancel keeps the selection";

    // Switching colour management off clears and disables the boxes.
    answer.Then([&](TCustomForm&) {
        dialog->chkColorManage->SetChecked(false);
        EXPECT_FALSE(dialog->boxMain->Enabled());
        EXPECT_FALSE(first->Checked());
    }).Click("BBOK");
    // OK with colour management off reports it off and leaves every condition unselected.
    EXPECT_TRUE(dialog->Execute(true, conditions));
    EXPECT_FALSE(dialog->ColorManageState());
    EXPECT_FALSE(conditions.Items(0)->Selected);
    EXPECT_FALSE(conditions.Items(1)->Selected);
}

}  // namespace
