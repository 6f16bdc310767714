/*
 * Adds a caption label that moves with an edit or combo box, and for TQvBtnDBEdit a lookup speed
 * button as well. TLabelledControl wraps a base control class and passes bounds, parent,
 * visibility and enabled state on to its companions through ForEachCompanion. PlaceCompanions
 * repositions the companions after every SetBounds. TQvBtnDBEdit overrides both hooks so the
 * button is included. The companions are owned by the control, and Notification clears a pointer
 * when its component is removed, so later calls skip it.
 */
#include "src/controls/QvnEdit.h"

#include "src/controls/F2Button.h"
#include "src/controls/GSpdBtn.h"

const TTypeInfo& LabelPositionType() {
    // The names under which the LabelPosition property is published.
    static const TTypeInfo t("TLabelPosition", TTypeKind::tkEnumeration, {"lpAbove", "lpBelow", "lpLeft", "lpRight"});
    return t;
}

// ---- the caption label ----

template <typename Base>
TLabelledControl<Base>::TLabelledControl(TComponent* owner) : Base(owner), label_(new TLabel(this)) {
    label_->SetName("EditLabel");
    label_->SetCaption("");
    // The label's accelerator moves the focus to this control.
    label_->SetFocusControl(this);
    // A label that sizes itself anew (its font changed) is placed anew.
    label_->OnResize = [this](TObject*) { PlaceLabel(); };
    // Placed once from the starting bounds; every SetBounds places it again.
    PlaceLabel();
}

template <typename Base>
void TLabelledControl<Base>::SetCaption(const std::string& caption) {
    // The label may already have been removed (see Notification).
    if (!label_) return;
    label_->SetCaption(caption);
    PlaceLabel();
}

template <typename Base>
void TLabelledControl<Base>::SetLabelPosition(TLabelPosition position) {
    // There is no equality check, so setting the same position still places the label again.
    labelPosition_ = position;
    PlaceLabel();
}

template <typename Base>
void TLabelledControl<Base>::SetLabelSpacing(int spacing) {
    // Negative spacing is ignored and the old spacing is kept.
    if (spacing < 0) return;
    labelSpacing_ = spacing;
    PlaceLabel();
}

template <typename Base>
void TLabelledControl<Base>::SetBounds(int left, int top, int width, int height) {
    Base::SetBounds(left, top, width, height);
    // The companions move after the control's own bounds are set, since their placement reads
    // those bounds.
    PlaceCompanions();
}

template <typename Base>
void TLabelledControl<Base>::SetParent(TWinControl* parent) {
    Base::SetParent(parent);
    // The companions get the same parent, so their Left and Top are in the same coordinates as the
    // control's.
    ForEachCompanion([parent](TControl* c) { c->SetParent(parent); });
}

template <typename Base>
void TLabelledControl<Base>::SetVisible(bool visible) {
    Base::SetVisible(visible);
    ForEachCompanion([visible](TControl* c) { c->SetVisible(visible); });
}

template <typename Base>
void TLabelledControl<Base>::SetEnabled(bool enabled) {
    Base::SetEnabled(enabled);
    ForEachCompanion([enabled](TControl* c) { c->SetEnabled(enabled); });
}

template <typename Base>
void TLabelledControl<Base>::Notification(TComponent* component, TOperation operation) {
    // Cleared before the base handling, so placement and forwarding skip a label that is going
    // away.
    if (operation == TOperation::opRemove && component == label_) label_ = nullptr;
    Base::Notification(component, operation);
}

template <typename Base>
void TLabelledControl<Base>::ForEachCompanion(const std::function<void(TControl*)>& f) const {
    // Virtual hook: TQvBtnDBEdit adds its button after the label.
    if (label_) f(label_);
}

template <typename Base>
void TLabelledControl<Base>::PlaceCompanions() {
    PlaceLabel();
}

template <typename Base>
void TLabelledControl<Base>::PlaceLabel() {
    if (!label_) return;
    const int w = label_->Width(), h = label_->Height(), s = labelSpacing_;
    // Worked example: control Top 40 and Height 21 with a label 13 high gives a label top of 40 +
    // 4 = 44.
    const int besideTop = this->Top() + (this->Height() - h) / 2;
    switch (labelPosition_) {
        case TLabelPosition::lpAbove:
            // The label's bottom sits s pixels above the control. For example, Top 40, h 13 and s
            // 3 put the label at 24.
            label_->SetBounds(this->Left(), this->Top() - h - s, w, h);
            break;
        case TLabelPosition::lpBelow:
            label_->SetBounds(this->Left(), this->Top() + this->Height() + s, w, h);
            break;
        case TLabelPosition::lpLeft:
            label_->SetBounds(this->Left() - w - s, besideTop, w, h);
            break;
        case TLabelPosition::lpRight:
            label_->SetBounds(this->Left() + this->Width() + s, besideTop, w, h);
            break;
    }
}

// The template's members are defined in this file, so each base used with it is instantiated here.
template class TLabelledControl<TDBEdit>;
template class TLabelledControl<TwwDBComboBox>;
template class TLabelledControl<TComboBox>;

namespace {
// Publishes the caption label's properties of a labelled class C.
template <typename C>
void AddLabelProperties(TClassInfo& info) {
    // The same three caption properties are published for each labelled class.
    info.Add(Property("Caption", &C::Caption, &C::SetCaption));
    info.Add(TypedProperty("LabelPosition", LabelPositionType(), &C::LabelPosition, &C::SetLabelPosition));
    info.Add(Property("LabelSpacing", &C::LabelSpacing, &C::SetLabelSpacing));
}
}  // namespace

// ---- TQvDBEdit ----

const TClassInfo& TQvDBEdit::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TQvDBEdit", &TDBEdit::StaticClass(), [](TComponent* o) { return new TQvDBEdit(o); });
        AddLabelProperties<TQvDBEdit>(c);
        return c;
    }();
    return info;
}

TQvDBEdit::TQvDBEdit(TComponent* owner) : TLabelledControl<TDBEdit>(owner) {}

// ---- TQvBtnDBEdit ----

const TClassInfo& TQvBtnDBEdit::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TQvBtnDBEdit", &TQvDBEdit::StaticClass(), [](TComponent* o) { return new TQvBtnDBEdit(o); });
        c.Add(Property("ButtonSpacing", &TQvBtnDBEdit::ButtonSpacing, &TQvBtnDBEdit::SetButtonSpacing));
        c.Add(Property("GlyphIndex", &TQvBtnDBEdit::GlyphIndex, &TQvBtnDBEdit::SetGlyphIndex));
        c.Add(Property("ButtonHint", &TQvBtnDBEdit::ButtonHint, &TQvBtnDBEdit::SetButtonHint));
        c.Add(EventProperty("OnDialog", &TQvBtnDBEdit::OnDialog));
        return c;
    }();
    return info;
}

TQvBtnDBEdit::TQvBtnDBEdit(TComponent* owner) : TQvDBEdit(owner), button_(new TGSpeedButton(this)) {
    button_->SetName("F2Button");
    button_->SetFlat(true);
    // Starts with glyph 8, the glyph store's lookup glyph.
    button_->SetGlyphIndex(8);
    // A click goes through LookupRequest, so OnDialog can replace the default lookup.
    button_->OnClick = [this](TObject*) { LookupRequest(); };
    // Placed once from the starting bounds; SetBounds and SetButtonSpacing place it again.
    PlaceButton();
}

void TQvBtnDBEdit::SetButtonSpacing(int spacing) {
    buttonSpacing_ = spacing;
    // Re-placed at once; any spacing is stored, negative included.
    PlaceButton();
}

// Gives 0 once the button has been removed.
int TQvBtnDBEdit::GlyphIndex() const { return button_ ? button_->GlyphIndex() : 0; }

void TQvBtnDBEdit::SetGlyphIndex(int index) {
    if (button_) button_->SetGlyphIndex(index);
}

std::string TQvBtnDBEdit::ButtonHint() const { return button_ ? button_->Hint() : std::string(); }

void TQvBtnDBEdit::SetButtonHint(const std::string& hint) {
    if (button_) button_->SetHint(hint);
}

void TQvBtnDBEdit::LookupRequest() {
    // A handler replaces the default lookup entirely.
    if (OnDialog) {
        OnDialog(this);
        return;
    }
    // Otherwise the default F2 lookup is requested for this edit.
    RequestLookupF2(this);
}

void TQvBtnDBEdit::Notification(TComponent* component, TOperation operation) {
    // Same pattern as the label: a removed button is skipped from here on.
    if (operation == TOperation::opRemove && component == button_) button_ = nullptr;
    TQvDBEdit::Notification(component, operation);
}

void TQvBtnDBEdit::ForEachCompanion(const std::function<void(TControl*)>& f) const {
    // The label is handled first, then the button.
    TQvDBEdit::ForEachCompanion(f);
    if (button_) f(button_);
}

void TQvBtnDBEdit::PlaceCompanions() {
    TQvDBEdit::PlaceCompanions();
    PlaceButton();
}

void TQvBtnDBEdit::PlaceButton() {
    if (!button_) return;
    // A square button whose side is the edit's height, aligned with its top. For example, Left 10,
    // Width 120, spacing 2 and Height 21 put a 21 x 21 button at left 132.
    button_->SetBounds(Left() + Width() + buttonSpacing_, Top(), Height(), Height());
}

// ---- the combo boxes ----

const TClassInfo& TQvDBComboBox::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TQvDBComboBox", &TwwDBComboBox::StaticClass(), [](TComponent* o) { return new TQvDBComboBox(o); });
        AddLabelProperties<TQvDBComboBox>(c);
        return c;
    }();
    return info;
}

TQvDBComboBox::TQvDBComboBox(TComponent* owner) : TLabelledControl<TwwDBComboBox>(owner) {}

const TClassInfo& TQvComboBox::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TQvComboBox", &TComboBox::StaticClass(), [](TComponent* o) { return new TQvComboBox(o); });
        AddLabelProperties<TQvComboBox>(c);
        return c;
    }();
    return info;
}

TQvComboBox::TQvComboBox(TComponent* owner) : TLabelledControl<TComboBox>(owner) {}
