// The range and multi-select panel on a program window whose F2 lookup is a
// test lookup: switching between range and list, collecting values through
// the open buttons, putting the range in order when the focus leaves, and
// reaching its texts through the code-page converter and language files.
#include <gtest/gtest.h>

#include "platform/classes/PropertyAccess.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/ListView.h"
#include "src/controls/BtChkBox.h"
#include "src/controls/GSpdBtn.h"
#include "src/language/CodeConverter.h"
#include "src/query/SelectPnl.h"
#include "tests/src/forms/ProgramWindows.h"
#include "tests/support/TempDir.h"
#include "tests/support/vcl/TestForm.h"
#include "tests/support/vcl/UserInput.h"

namespace {

using TStyle = TSelectPanel::TSelectStyle;
using TValue = TSelectPanel::TValueType;
using TDate = TSelectPanel::TDateType;

// A program window holding a panel and an edit outside it. Its F2 lookup
// answers with the next of `Answers`: into an edit as its text, into the
// panel's list as a value.
class TfrmRange : public TfrmProgram {
public:
    // SelectPanel1 is set in the initialiser list and edOther by its default member initialiser.
    // Both exist before the body runs, because edOther is declared after SelectPanel1.
    explicit TfrmRange(TComponent* owner) : TfrmProgram(owner), SelectPanel1(new TSelectPanel(this)) {
        SelectPanel1->SetName("SelectPanel1");
        SelectPanel1->SetParent(this);
        SelectPanel1->SetBounds(8, 40, 353, 45);
        edOther->SetName("edOther");
        edOther->SetParent(this);
        // Each lookup takes the first answer off Answers. With none left it does nothing, and a
        // control that is neither the list nor an edit gets nothing either.
        OnLookup = [this](TWinControl* control) {
            if (Answers.empty()) return;
            const std::string answer = Answers.front();
            Answers.erase(Answers.begin());
            // The panel's list receives the answer through AddValue, so duplicate checking and
            // sorting apply to it.
            if (control == SelectPanel1->ListView())
                SelectPanel1->AddValue(answer);
            else if (auto* edit = dynamic_cast<TCustomEdit*>(control))
                edit->SetText(answer);
        };
    }
    TSelectPanel* SelectPanel1;
    TEdit* edOther = new TEdit(this);
    // Answers is consumed front first, one per lookup.
    std::vector<std::string> Answers;
};

class SelectPanelTest : public ::testing::Test {
protected:
    // dir is declared first, so it exists before registry builds its path from it.
    TempDir dir;
    // ScopedEnv points the registry at a file in the temporary directory for the fixture's
    // lifetime.
    ScopedEnv registry{"VELMORA_REGISTRY", dir.File("registry.ini").c_str()};
    ScopedEnv lcAll{"LC_ALL", "zh_CN.UTF-8"};

    // This writes the registry's ClientPath and a client settings file holding the UI code page.
    // SetUp installs 936, and the Big5 test reinstalls with 950.
    void Install(const std::string& uiCodePage) {
        WriteBytes(dir.File("registry.ini"), "[Software\\QVN\\Velmora]\nClientPath=" + dir.File("client") + "\n");
        WriteBytes(dir.File("client/VelmoraC.ini"), "[CodePage]\nUICodePage=" + uiCodePage + "\n");
    }
    void SetUp() override {
        // These static settings of TfrmProgram must be in place before any window is made.
        TfrmProgram::ModuleFile = "/opt/velmora/TOVI58.so";
        TfrmProgram::DataModuleKind = TfrmProgram::TKind::none;
        Install("936");
    }
    TFormPtr<TfrmRange> Window() {
        auto window = MakeForm<TfrmRange>("frmRange");
        // The window is shown so that focus changes and clicks reach its controls.
        window->Show();
        return window;
    }
};

TEST_F(SelectPanelTest, ANewPanelIsARangeWithItsTextsAndDisabledGlyphs) {
    auto window = Window();
    TSelectPanel* p = window->SelectPanel1;
    // A new panel has the range layout at 353 by 45.
    EXPECT_EQ(p->Width(), 353);
    EXPECT_EQ(p->Height(), 45);
    EXPECT_TRUE(p->RangeShowing());
    EXPECT_TRUE(p->RangePanel()->Visible());
    EXPECT_FALSE(p->ListPanel()->Visible());
    EXPECT_FALSE(p->StyleCheckBox()->Visible());
    EXPECT_EQ(p->BeginLabel()->Caption(), "起");
    EXPECT_EQ(p->FinalLabel()->Caption(), "止");
    EXPECT_EQ(p->BeginEdit()->Hint(), "区间选择-起始信息");
    EXPECT_EQ(p->ClearButton()->Hint(), "多选-删除己选信息");
    // There is one column captioned "Data", and its header is hidden.
    EXPECT_EQ(p->Columns()->Count(), 1);
    EXPECT_EQ(p->Columns()->Items(0)->Caption(), "Data");
    EXPECT_FALSE(p->ShowColumnHeader());
    // One line: label, edit, button, label, edit, button, the edits equally wide.
    EXPECT_EQ(p->BeginEdit()->Width(), p->FinalEdit()->Width());
    EXPECT_LT(p->BeginEdit()->Left(), p->BeginButton()->Left());
    EXPECT_LT(p->BeginButton()->Left(), p->FinalLabel()->Left());
    EXPECT_LT(p->FinalEdit()->Left(), p->FinalButton()->Left());
    EXPECT_EQ(p->BeginEdit()->Top(), p->FinalEdit()->Top());
    EXPECT_LE(p->FinalButton()->Left() + p->FinalButton()->Width(), p->RangePanel()->ClientWidth());
    // The window's creation gave the three buttons of the panel their disabled images.
    for (TGSpeedButton* b : {p->BeginButton(), p->FinalButton(), p->OpenButton()}) {
        EXPECT_EQ(b->GlyphIndex(), 8);
        EXPECT_EQ(b->NumGlyphs(), 2);
    }
    EXPECT_EQ(p->DeleteButton()->GlyphIndex(), 47);
    EXPECT_EQ(p->ClearButton()->GlyphIndex(), 4);
    // Published by name, for stored definitions and language files.
    EXPECT_EQ(GetPropValue(p, "HintWord").AsString(), "区间选择");
    // Style is written as an integer through its published property.
    SetPropValue(p, "Style", static_cast<int64_t>(TStyle::sp_UserChoice));
    EXPECT_EQ(p->Style(), TStyle::sp_UserChoice);
    EXPECT_EQ(GetPropValue(p, "GlyphIndex").AsInteger(), 8);
}

TEST_F(SelectPanelTest, TheUserSwitchesBetweenRangeAndListWithTheStyleCheckBox) {
    auto window = Window();
    TSelectPanel* p = window->SelectPanel1;
    std::vector<std::string> events;
    p->OnStyleChange = [&](TObject*, TStyle from, TStyle to) {
        events.push_back("change " + std::to_string(int(from)) + ">" + std::to_string(int(to)));
    };
    p->OnTypeClick = [&](TObject*) { events.push_back(p->RangeShowing() ? "type range" : "type list"); };
    // Switching to user choice swaps the size to 200 by 105. OtherWidth keeps the 353 of the
    // layout left behind.
    p->SetStyle(TStyle::sp_UserChoice);
    EXPECT_TRUE(p->StyleCheckBox()->Visible());
    EXPECT_TRUE(p->RangeShowing());
    EXPECT_EQ(p->Width(), 200) << "the other layout's size";
    EXPECT_EQ(p->Height(), 105);
    EXPECT_EQ(p->OtherWidth(), 353);
    EXPECT_EQ(p->BeginLabel()->Caption(), "起");
    Click(*p->StyleCheckBox());
    EXPECT_FALSE(p->UserChoice());
    EXPECT_FALSE(p->RangePanel()->Visible());
    EXPECT_TRUE(p->ListPanel()->Visible());
    Click(*p->StyleCheckBox());
    EXPECT_TRUE(p->RangePanel()->Visible());
    // SetStyle reports one change, range (0) to user choice (2). Each click on the box then only
    // fires OnTypeClick, and the style stays user choice.
    EXPECT_EQ(events, (std::vector<std::string>{"change 0>2", "type list", "type range"}));

    // A refusing handler keeps the style; one may choose another.
    p->OnStyleChanging = [](TObject*, TStyle, TStyle& next, bool& accept) {
        // Refusing Range keeps user choice. Changing next turns Discrete into user choice, so no
        // switch happens.
        if (next == TStyle::sp_Range) accept = false;
        if (next == TStyle::sp_Discrete) next = TStyle::sp_UserChoice;
    };
    p->SetStyle(TStyle::sp_Range);
    EXPECT_EQ(p->Style(), TStyle::sp_UserChoice);
    p->SetStyle(TStyle::sp_Discrete);
    EXPECT_EQ(p->Style(), TStyle::sp_UserChoice);
    EXPECT_EQ(p->Width(), 200) << "no switch from or to the range: the size stays";
}

TEST_F(SelectPanelTest, OpenButtonsCollectValuesThroughTheWindowsLookupAndTheListReportsThem) {
    auto window = Window();
    TSelectPanel* p = window->SelectPanel1;
    std::vector<std::string> opened;
    p->OnOpenWinClick = [&](TObject* panel, TObject* control) {
        EXPECT_EQ(panel, p);
        opened.push_back(dynamic_cast<TComponent*>(control)->Name());
    };
    // There are two answers, one for each of the two range buttons.
    window->Answers = {"A100", "A900"};
    Click(*p->BeginButton());
    Click(*p->FinalButton());
    EXPECT_EQ(p->BeginText(), "A100");
    EXPECT_EQ(p->FinalText(), "A900");
    // Lookups records each F2 request with the edit it was made for.
    EXPECT_EQ(window->Lookups, (std::vector<std::string>{"F2 edBegin key 113 state 0", "F2 edFinal key 113 state 0"}));

    p->SetStyle(TStyle::sp_Discrete);
    p->SetCheckDuplicate(TSelectPanel::TCheckDuplicate::cd_CaseInsensitive);
    EXPECT_TRUE(p->SortListBox());
    // Ignoring case, "c03" repeats "C03" and "A01" repeats "a01". The values kept are a01, B02 and
    // C03, in sorted order.
    window->Answers = {"C03", "a01", "B02", "c03", "A01"};
    for (int i = 0; i < 5; ++i) Click(*p->OpenButton());
    EXPECT_EQ(p->ListValues(), (std::vector<std::string>{"a01", "B02", "C03"}));
    // The range buttons report their edits, and each of the five open-button clicks reports the
    // list.
    EXPECT_EQ(opened, (std::vector<std::string>{"edBegin", "edFinal", "lvList", "lvList", "lvList", "lvList", "lvList"}));
    EXPECT_EQ(window->ActiveControl(), p->ListView());

    // Delete one: the handler may refuse; otherwise the selected item goes.
    bool allowDelete = false;
    // The handler decides through accept. With false, the selected item, B02 at index 1, stays.
    p->OnDeleteClick = [&](TObject*, bool& accept) { accept = allowDelete; };
    p->ListView()->SetItemIndex(1);
    Click(*p->DeleteButton());
    EXPECT_EQ(p->ListValues().size(), 3u);
    allowDelete = true;
    Click(*p->DeleteButton());
    EXPECT_EQ(p->ListValues(), (std::vector<std::string>{"a01", "C03"}));

    // Clear all: the handler sees the list already empty and focused.
    int itemsSeen = -1;
    // Focus is moved away first to show that Clear itself focuses the list before the handler
    // runs.
    p->OnClearClick = [&](TObject*) { itemsSeen = p->ListView()->ItemCount(); };
    window->edOther->SetFocus();
    Click(*p->ClearButton());
    EXPECT_EQ(itemsSeen, 0);
    EXPECT_EQ(window->ActiveControl(), p->ListView());
}

TEST_F(SelectPanelTest, WithCaseKeptOnlyExactDuplicatesGoAndAHandlerMayRefuseAValue) {
    auto window = Window();
    TSelectPanel* p = window->SelectPanel1;
    p->SetStyle(TStyle::sp_Discrete);
    p->SetCheckDuplicate(TSelectPanel::TCheckDuplicate::cd_CheckCase);
    // With case kept, only the second "b" is dropped. The order is not plain byte order, since "B"
    // comes after "a".
    for (const char* v : {"b", "B", "b", "a"}) p->AddValue(v);
    EXPECT_EQ(p->ListValues(), (std::vector<std::string>{"a", "B", "b"}));
    // The refusing handler makes AddValue return null for "x", and a duplicate also returns null.
    p->OnItemChanging = [](TObject*, TListItem* item, bool& allow) { allow = item->Caption() != "x"; };
    EXPECT_EQ(p->AddValue("x"), nullptr);
    EXPECT_EQ(p->AddValue("b"), nullptr) << "a duplicate";
    TListItem* added = p->AddValue("A0");
    ASSERT_NE(added, nullptr);
    // The item returned is the one holding the value after sorting, placed between "a" and "B".
    EXPECT_EQ(added->Caption(), "A0") << "the item that holds the value once sorted";
    EXPECT_EQ(p->ListValues(), (std::vector<std::string>{"a", "A0", "B", "b"}));
}

TEST_F(SelectPanelTest, LeavingThePanelPutsTheRangeInOrder) {
    const struct {
        const char* name;
        TValue type;
        TDate dateType;
        const char* discard;   // with UseDiscard when not null
        bool autoDate;
        const char* start;
        const char* end;
        const char* wantStart;
        const char* wantEnd;
    } cases[] = {
        {"numbers swap", TValue::vt_Number, TDate::dt_NoneCare, nullptr, true, "20", "3", "3", "20"},
        {"an unreadable start reads 0", TValue::vt_Number, TDate::dt_NoneCare, nullptr, true, "abc", "3", "abc", "3"},
        {"a month gets its first day", TValue::vt_Date, TDate::dt_YYYYMMDD, nullptr, true, "2024/05", "2024/03/10",
         "2024/03/10", "2024/05"},
        {"dates in order stay", TValue::vt_Date, TDate::dt_DDMMYYYY, nullptr, true, "10/03/2024", "01/05/2024",
         "10/03/2024", "01/05/2024"},
        {"dates without order compare as text", TValue::vt_Date, TDate::dt_NoneCare, nullptr, true, "2024/05/01",
         "2023/12/31", "2023/12/31", "2024/05/01"},
        {"no swapping of dates when switched off", TValue::vt_Date, TDate::dt_YYYYMMDD, nullptr, false,
         "2024/05/01", "2023/12/31", "2024/05/01", "2023/12/31"},
        {"the discard mark keeps any order", TValue::vt_String, TDate::dt_NoneCare, "*", true, "Z", " * ", "Z", "*"},
        {"texts swap, trimmed", TValue::vt_String, TDate::dt_NoneCare, nullptr, true, " b ", "a", "a", "b"},
        {"times are texts", TValue::vt_Time, TDate::dt_NoneCare, nullptr, true, "18:00", "09:30", "09:30", "18:00"},
        {"floats by value, texts as typed", TValue::vt_Float, TDate::dt_NoneCare, nullptr, true, "10.5", "9.75",
         "9.75", "10.5"},
        {"other masks never swap", TValue::vt_OtherMask, TDate::dt_NoneCare, nullptr, true, "b", "a", "b", "a"},
        {"one end empty", TValue::vt_String, TDate::dt_NoneCare, nullptr, true, "b", "", "b", ""},
    };
    auto window = Window();
    TSelectPanel* p = window->SelectPanel1;
    int exits = 0;
    p->OnExit = [&](TObject*) { ++exits; };
    // One panel serves all cases, and each case sets every option before typing. Worked numbers:
    // "20" and "3" swap because 20 > 3, "abc" reads 0 < 3 and stays, and "2024/05" reads 20240501
    // > 20240310 and swaps.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        p->SetValueType(c.type);
        p->SetDateType(c.dateType);
        p->SetUseDiscard(c.discard != nullptr);
        p->SetDiscard(c.discard ? c.discard : "");
        p->SetAutoChangeDateSite(c.autoDate);
        // The focus enters the panel first, so moving to edOther leaves it. That departure orders
        // the range and fires OnExit once per case.
        p->BeginEdit()->SetFocus();
        p->BeginEdit()->SetText(c.start);
        p->FinalEdit()->SetText(c.end);
        window->edOther->SetFocus();
        EXPECT_EQ(p->BeginText(), c.wantStart);
        EXPECT_EQ(p->FinalText(), c.wantEnd);
    }
    // OnExit fired once for every case.
    EXPECT_EQ(exits, static_cast<int>(std::size(cases)));
}

TEST(SelectPanelDates, RangeEndsReadByTheirOrder) {
    const struct {
        const char* text;
        TDate type;
        int date;
    } cases[] = {
        {"2024/05", TDate::dt_YYYYMMDD, 20240501},    {"05/2024", TDate::dt_MMDDYYYY, 20240501},
        {"05/2024", TDate::dt_DDMMYYYY, 20240501},    {"12/31/2023", TDate::dt_MMDDYYYY, 20231231},
        {"113/05/10", TDate::dt_YYYMMDD, 20240510},   {"99/1/2", TDate::dt_YYMMDD, 20100102},
        {"2024/02/30", TDate::dt_YYYYMMDD, 0},        {"2024/1/2/3", TDate::dt_YYYYMMDD, 0},
        {"2024/xx/01", TDate::dt_YYYYMMDD, 0},        {"20240501", TDate::dt_YYYYMMDD, 0},
        {"    /  /  ", TDate::dt_YYYYMMDD, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The result is the date as a yyyymmdd number, or 0 when it cannot be read. Examples are a
        // bad day (02/30), a fourth part, non-digits, no separator, or a text equal to the empty
        // mask pattern given last. A month alone reads its first day: "2024/05" gives 20240501.
        EXPECT_EQ(ReadRangeDate(c.text, c.type, "/", "    /  /  "), c.date);
    }
}

TEST_F(SelectPanelTest, AMaskedRangeKeepsTheStartAndRecognisesAnEmptyEnd) {
    auto window = Window();
    TSelectPanel* p = window->SelectPanel1;
    // The start is typed before the mask is set. Applying the mask to both edits must keep it,
    // shown with separators as "2024/05/01".
    p->BeginEdit()->SetText("20240501");
    p->SetEditMask("!9999/99/99;1; ");
    EXPECT_EQ(p->FinalEdit()->EditMask(), "!9999/99/99;1; ");
    EXPECT_EQ(p->BeginText(), "2024/05/01") << "the start survives the new mask";
    p->SetValueType(TValue::vt_Date);
    p->SetDateType(TDate::dt_YYYYMMDD);
    p->BeginEdit()->SetFocus();
    window->edOther->SetFocus();
    // The end's text is the empty masked pattern, so it counts as no end and nothing swaps.
    EXPECT_EQ(p->BeginText(), "2024/05/01") << "an empty masked end is no end";
    // An earlier end than the start now swaps the two when the focus leaves.
    p->FinalEdit()->SetText("2023/01/31");
    p->BeginEdit()->SetFocus();
    window->edOther->SetFocus();
    EXPECT_EQ(p->BeginText(), "2023/01/31");
    EXPECT_EQ(p->FinalText(), "2024/05/01");
}

TEST_F(SelectPanelTest, ColumnHeadersSortAscendingThenReversed) {
    auto window = Window();
    TSelectPanel* p = window->SelectPanel1;
    p->SetStyle(TStyle::sp_Discrete);
    // Each caption line makes one column.
    p->ColumnCaptions()->SetText("Code\nName");
    p->SetShowColumnHeader(true);
    p->SetColumnsAutoSize(true);
    ASSERT_EQ(p->Columns()->Count(), 2);
    EXPECT_EQ(p->Columns()->Items(1)->Caption(), "Name");
    // With auto size, the two columns share the list's client width equally.
    EXPECT_EQ(p->Columns()->Items(0)->Width(), p->ListView()->ClientWidth() / 2);
    p->AddValue("A2", {"pear"});
    p->AddValue("B1", {"Apple"});
    p->AddValue("A1", {"apple"});
    // The x offset lands inside the wanted column, and y = 2 falls in the header row.
    auto clickHeader = [&](int column) {
        const int x = column * p->Columns()->Items(0)->Width() + 3;
        Click(*p->ListView(), x, 2);
    };
    clickHeader(1);
    // The first click on Name sorts ascending. "apple" and "Apple" tie, which suggests a
    // case-blind comparison, and the tie goes to the caption: A1 before B1. A second click
    // reverses the order.
    EXPECT_EQ(p->ListValues(), (std::vector<std::string>{"A1", "B1", "A2"})) << "ties go to the caption";
    clickHeader(1);
    EXPECT_EQ(p->ListValues(), (std::vector<std::string>{"A2", "B1", "A1"}));
    clickHeader(0);
    EXPECT_EQ(p->ListValues(), (std::vector<std::string>{"A1", "A2", "B1"}));
    EXPECT_EQ(p->ListView()->Items(0)->SubItems()->Strings(0), "apple") << "sub-items move with their item";
}

TEST_F(SelectPanelTest, ChildrenSpeakThroughThePanel) {
    auto window = Window();
    TSelectPanel* p = window->SelectPanel1;
    std::vector<std::string> seen;
    // Events of child controls reach the panel's handlers with the child as sender.
    p->OnClick = [&](TObject* s) { seen.push_back("click " + dynamic_cast<TComponent*>(s)->Name()); };
    p->OnMouseDown = [&](TObject* s, TMouseButton, TShiftState, int x, int y) {
        seen.push_back("down " + dynamic_cast<TComponent*>(s)->Name() + " " + std::to_string(x) + "," +
                       std::to_string(y));
    };
    p->OnKeyDown = [&](TObject* s, uint16_t& key, TShiftState) {
        if (key == VK_DOWN) seen.push_back("key " + dynamic_cast<TComponent*>(s)->Name());
    };
    Click(*p->BeginEdit(), 3, 4);
    PressKey(*window, VK_DOWN);
    p->SetStyle(TStyle::sp_UserChoice);
    const int left = p->StyleCheckBox()->Left(), top = p->StyleCheckBox()->Top();
    // The style box reports the panel as sender, with coordinates shifted by the box's position
    // within the panel.
    Click(*p->StyleCheckBox(), 5, 6);
    EXPECT_EQ(seen, (std::vector<std::string>{"down edBegin 3,4", "click edBegin", "key edBegin",
                                              "down SelectPanel1 " + std::to_string(left + 5) + "," +
                                                  std::to_string(top + 6),
                                              "click SelectPanel1"}));

    // Disabling reaches every child; focusing the panel with the list showing focuses the list.
    p->SetEnabled(false);
    EXPECT_FALSE(p->BeginEdit()->Enabled());
    EXPECT_FALSE(p->ClearButton()->Enabled());
    p->SetEnabled(true);
    EXPECT_TRUE(p->ListView()->Enabled());
    // The list shows because the earlier click on the style box switched away from the range.
    EXPECT_TRUE(p->ListPanel()->Visible());
    // Focusing the panel while the list shows passes the focus to the list.
    p->SetFocus();
    EXPECT_EQ(window->ActiveControl(), p->ListView());
}

TEST_F(SelectPanelTest, ABig5InterfaceAndLanguageFilesReachItsTexts) {
    // The code page has to be installed before the window is made, so that ConvertFormOnce
    // converts its texts.
    Install("950");
    {
        // The inner block destroys the first window before the settings are rewritten.
        auto window = Window();
        window->ConvertFormOnce();
        TSelectPanel* p = window->SelectPanel1;
        EXPECT_EQ(p->HintWord(), "區間選擇");
        EXPECT_EQ(p->StyleCheckBox()->Caption(), "區間選擇");
        EXPECT_EQ(p->BeginEdit()->Hint(), "區間選擇-起始信息");
        EXPECT_EQ(p->ClearButton()->Hint(), "多選-刪除己選信息");
    }
    Install("936");
    // Attributes of SelectPanel1 name its published properties. BeginWords_0 sets the begin label,
    // and ChildHints_3 sets the final edit's hint.
    WriteBytes(dir.File("client/MultiLanguage/CHS/TfrmProgram.Lng"),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TfrmProgram><SelectPanel1 HintWord=\"Range\" "
               "BeginWords_0=\"From\" ChildHints_3=\"Last value\"/></TfrmProgram>");
    auto window = Window();
    // TranslateComponent applies the language file to the whole window, panel included.
    window->TranslateComponent(window.get(), true);
    TSelectPanel* p = window->SelectPanel1;
    EXPECT_EQ(p->StyleCheckBox()->Caption(), "Range");
    EXPECT_EQ(p->BeginLabel()->Caption(), "From");
    EXPECT_EQ(p->FinalEdit()->Hint(), "Last value");
}

}  // namespace
