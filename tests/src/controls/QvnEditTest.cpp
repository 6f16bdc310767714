// Edits and combo boxes with their caption label, and the edit's lookup button:
// placement, following the control, the lookup request and the published
// properties.
#include "src/controls/QvnEdit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/classes/PropertyAccess.h"
#include "src/controls/ControlClasses.h"
#include "platform/vcl/Panel.h"
#include "src/controls/GSpdBtn.h"
#include "tests/src/controls/LookupWindow.h"
#include "tests/support/vcl/UserInput.h"

namespace {

// The three labelled classes, made on a form and seen through what they share.
struct TLabelledKind {
    const char* name;
    // make creates a control of the kind, owned by the component it is given.
    std::function<TWinControl*(TComponent*)> make;
    std::function<TLabel*(TWinControl*)> label;
    std::function<void(TWinControl*, TLabelPosition, int)> place;
};

// Each lambda casts the TWinControl back to T, so a control must only be passed to the entry whose
// make created it.
template <typename T>
TLabelledKind Kind(const char* name) {
    return {name, [](TComponent* owner) -> TWinControl* { return new T(owner); },
            [](TWinControl* c) { return static_cast<T*>(c)->EditLabel(); },
            [](TWinControl* c, TLabelPosition p, int s) {
                static_cast<T*>(c)->SetLabelPosition(p);
                static_cast<T*>(c)->SetLabelSpacing(s);
            }};
}

// The label tests run over these kinds; within each entry the T of make and of the casts is the
// same.
const TLabelledKind kKinds[] = {Kind<TQvDBEdit>("TQvDBEdit"), Kind<TQvBtnDBEdit>("TQvBtnDBEdit"),
                                Kind<TQvDBComboBox>("TQvDBComboBox"), Kind<TQvComboBox>("TQvComboBox")};

// The control is at (100, 20, 121, 21) and the label is 60 x 13. Left at spacing 4 gives 100 - 60
// - 4 = 36, and the top is centred at 20 + (21 - 13) / 2 = 24. Right gives 100 + 121 + 4 = 225,
// Above 20 - 13 - 4 = 3, Below 20 + 21 + 4 = 45. Left at spacing 0 gives 40, and Above at spacing
// 10 gives -3.
TEST(QvnEdit, TheCaptionLabelIsPlacedByPositionAndSpacing) {
    const struct {
        TLabelPosition position;
        int spacing;
        int left, top;
    } cases[] = {
        {TLabelPosition::lpLeft, 4, 36, 24},   {TLabelPosition::lpRight, 4, 225, 24},
        {TLabelPosition::lpAbove, 4, 100, 3},  {TLabelPosition::lpBelow, 4, 100, 45},
        {TLabelPosition::lpLeft, 0, 40, 24},   {TLabelPosition::lpAbove, 10, 100, -3},
    };
    for (const auto& kind : kKinds) {
        auto form = MakeForm("frmEdit");
        TWinControl* control = kind.make(form.get());
        control->SetParent(form.get());
        TLabel* label = kind.label(control);
        // With auto-size off, the label keeps 60 x 13 whatever its caption, so only its position
        // changes.
        label->SetAutoSize(false);
        label->SetBounds(0, 0, 60, 13);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + " position " + std::to_string(static_cast<int>(c.position)) +
                         " spacing " + std::to_string(c.spacing));
            kind.place(control, c.position, c.spacing);
            control->SetBounds(100, 20, 121, 21);
            EXPECT_EQ(label->Left(), c.left);
            EXPECT_EQ(label->Top(), c.top);
            EXPECT_EQ(label->Width(), 60);
            EXPECT_EQ(label->Height(), 13);
            control->SetBounds(0, 0, 10, 10);   // so that the next case is a change of bounds
        }
    }
}

TEST(QvnEdit, TheLabelFollowsMovesCaptionAndSpacingButNotNegativeSpacing) {
    auto form = MakeForm("frmEdit");
    auto* edit = new TQvDBEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(100, 20, 121, 21);
    TLabel* label = edit->EditLabel();
    EXPECT_EQ(label->Name(), "EditLabel");
    EXPECT_EQ(label->Owner(), edit);
    EXPECT_EQ(label->FocusControl(), edit);
    // The defaults are Left and a spacing of 4.
    EXPECT_EQ(edit->LabelPosition(), TLabelPosition::lpLeft);
    EXPECT_EQ(edit->LabelSpacing(), 4);

    edit->SetCaption("单据性质:");   // the label sizes itself to its caption
    EXPECT_EQ(edit->Caption(), "单据性质:");
    EXPECT_EQ(label->Left(), 100 - label->Width() - 4);
    // A negative spacing is ignored and the old 4 stays.
    edit->SetLabelSpacing(-3);
    EXPECT_EQ(edit->LabelSpacing(), 4);
    edit->SetLabelSpacing(8);
    EXPECT_EQ(label->Left(), 100 - label->Width() - 8);
    edit->SetLeft(150);
    EXPECT_EQ(label->Left(), 150 - label->Width() - 8);

    // A larger font (the parent's, set after the caption) widens the label to the left.
    const int narrow = label->Width();
    form->Font()->SetHeight(-17);
    EXPECT_GT(label->Width(), narrow);
    // A wider label is placed again, so its right edge stays 8 pixels left of the edit.
    EXPECT_EQ(label->Left(), 150 - label->Width() - 8);
}

TEST(QvnEdit, LabelAndButtonFollowParentVisibilityAndEnabledState) {
    auto form = MakeForm("frmEdit");
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    auto* edit = new TQvBtnDBEdit(form.get());
    TLabel* label = edit->EditLabel();
    TGSpeedButton* button = edit->F2Button();
    edit->SetParent(form.get());
    // Label and button take the edit's parent at the time they are set, and they follow it to the
    // panel.
    EXPECT_EQ(label->Parent(), form.get());
    EXPECT_EQ(button->Parent(), form.get());
    edit->SetParent(panel);
    EXPECT_EQ(label->Parent(), panel);
    EXPECT_EQ(button->Parent(), panel);

    // Hiding or disabling the edit hides or disables the label and the button with it.
    edit->Hide();
    EXPECT_FALSE(label->Visible());
    EXPECT_FALSE(button->Visible());
    edit->SetEnabled(false);
    EXPECT_FALSE(label->Enabled());
    EXPECT_FALSE(button->Enabled());
    edit->Show();
    edit->SetEnabled(true);
    EXPECT_TRUE(label->Visible() && label->Enabled());
    EXPECT_TRUE(button->Visible() && button->Enabled());
}

TEST(QvnEdit, TheLookupButtonIsSquareRightOfTheEdit) {
    auto form = MakeForm("frmEdit");
    auto* edit = new TQvBtnDBEdit(form.get());
    edit->SetParent(form.get());
    TGSpeedButton* button = edit->F2Button();
    EXPECT_EQ(button->Name(), "F2Button");
    EXPECT_EQ(button->Owner(), edit);
    EXPECT_TRUE(button->Flat());
    EXPECT_EQ(edit->GlyphIndex(), 8);
    EXPECT_EQ(edit->ButtonSpacing(), 2);

    edit->SetBounds(100, 20, 121, 21);
    // The button starts 2 pixels right of the edit's right edge, 100 + 121 + 2 = 223, and is
    // square at the edit's height of 21.
    EXPECT_EQ(button->BoundsRect(), Bounds(223, 20, 21, 21));
    edit->SetButtonSpacing(5);
    EXPECT_EQ(button->Left(), 226);
    edit->SetHeight(25);
    // A taller edit makes the button 25 x 25, and its left stays at 100 + 121 + 5 = 226.
    EXPECT_EQ(button->BoundsRect(), Bounds(226, 20, 25, 25));

    edit->SetButtonHint("查询单别");
    EXPECT_EQ(button->Hint(), "查询单别");
    EXPECT_EQ(edit->ButtonHint(), "查询单别");
    edit->SetGlyphIndex(11);
    EXPECT_EQ(button->GlyphIndex(), 11);
}

// After the label and button are deleted, the getters return empty defaults and the setters and
// moves no longer reach them; ComponentCount 0 shows that both left the edit's components.
TEST(QvnEdit, ControlsForgetALabelOrButtonDestroyedFirst) {
    auto form = MakeForm("frmEdit");
    auto* edit = new TQvBtnDBEdit(form.get());
    edit->SetParent(form.get());
    edit->SetCaption("单别");
    delete edit->EditLabel();
    delete edit->F2Button();
    EXPECT_EQ(edit->EditLabel(), nullptr);
    EXPECT_EQ(edit->F2Button(), nullptr);
    EXPECT_EQ(edit->Caption(), "");
    EXPECT_EQ(edit->GlyphIndex(), 0);
    EXPECT_EQ(edit->ButtonHint(), "");
    edit->SetCaption("单别");
    edit->SetGlyphIndex(8);
    edit->SetButtonHint("x");
    edit->SetBounds(1, 2, 30, 40);
    edit->Hide();
    EXPECT_EQ(edit->Caption(), "");
    EXPECT_EQ(edit->ComponentCount(), 0);
}

TEST(QvnEdit, AClickOnTheLookupButtonFocusesTheEditAndAsksItsWindowForTheLookup) {
    auto form = ShownLookupWindow();
    auto* other = new TEdit(form.get());
    other->SetParent(form.get());
    auto* edit = new TQvBtnDBEdit(form.get());
    edit->SetName("edMB002");
    edit->SetParent(form.get());
    edit->SetBounds(100, 20, 121, 21);
    other->SetFocus();

    // The window from ShownLookupWindow records in LookupsF2 each edit that asks it for a lookup.
    Click(*edit->F2Button());
    EXPECT_TRUE(edit->Focused());
    ASSERT_EQ(form->LookupsF2.size(), 1u);
    EXPECT_EQ(form->LookupsF2[0], edit);

    // A handler of its own replaces the lookup request.
    std::vector<TObject*> dialogs;
    // With OnDialog set, the click calls only the handler: no lookup is asked for and the focus
    // stays on the other edit.
    edit->OnDialog = [&](TObject* sender) { dialogs.push_back(sender); };
    other->SetFocus();
    Click(*edit->F2Button());
    EXPECT_EQ(dialogs, std::vector<TObject*>{edit});
    EXPECT_TRUE(other->Focused());
    EXPECT_EQ(form->LookupsF2.size(), 1u);

    // A disabled edit's button takes no click; a hidden window's edit cannot take
    // the focus, so nothing is asked.
    edit->OnDialog = nullptr;
    // The disabled button takes no click, and a direct LookupRequest on a hidden window asks
    // nothing, so the count stays 1.
    edit->SetEnabled(false);
    Click(*edit->F2Button());
    edit->SetEnabled(true);
    form->Hide();
    edit->LookupRequest();
    EXPECT_EQ(form->LookupsF2.size(), 1u);
}

TEST(QvnEdit, PublishedPropertiesReachTheLabelAndTheButton) {
    // Registration lets the classes be made by name; it is undone at the end, and the GetClass
    // check confirms that.
    RegisterControlClasses();
    auto form = MakeForm("frmEdit");
    for (const char* className : {"TQvDBEdit", "TQvBtnDBEdit", "TQvDBComboBox", "TQvComboBox"}) {
        SCOPED_TRACE(className);
        TComponent* c = CreateComponentByClassName(className, form.get());
        auto* control = dynamic_cast<TControl*>(c);
        ASSERT_NE(control, nullptr);
        control->SetParent(form.get());
        SetPropValue(c, "Caption", "币别");
        SetPropValue(c, "LabelPosition", "lpAbove");
        SetPropValue(c, "LabelSpacing", 6);
        // The font is set by path through the Font sub-object, to check that nested published
        // properties can be reached.
        SetPropValueByPath(c, "Font.Name", "Tahoma");
        auto* label = dynamic_cast<TLabel*>(c->FindComponent("EditLabel"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Caption(), "币别");
        EXPECT_EQ(GetPropValue(c, "Caption"), Variant("币别"));
        EXPECT_EQ(GetPropText(c, "LabelPosition"), "lpAbove");
        // With lpAbove and spacing 6, the label's bottom edge ends 6 pixels above the control.
        EXPECT_EQ(label->Top(), control->Top() - label->Height() - 6);
        // The data-aware ones keep their field link under the base's name.
        EXPECT_EQ(HasProperty(c, "DataField"), std::string(className) != "TQvComboBox");
        EXPECT_TRUE(HasProperty(c, "ImeName"));
    }
    TComponent* edit = CreateComponentByClassName("TQvBtnDBEdit", form.get());
    SetPropValue(edit, "ButtonHint", "查询");
    SetPropValue(edit, "ButtonSpacing", 3);
    EXPECT_EQ(GetPropValue(edit->FindComponent("F2Button"), "Hint"), Variant("查询"));
    // A new lookup edit reports glyph 8 before any is set.
    EXPECT_EQ(GetPropValue(edit, "GlyphIndex"), Variant(8));
    EXPECT_EQ(PropKind(edit, "OnDialog"), TTypeKind::tkMethod);
    UnregisterControlClasses();
    EXPECT_EQ(GetClass("TQvBtnDBEdit"), nullptr);
}

}  // namespace
