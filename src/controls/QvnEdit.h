#pragma once
// Edits and combo boxes that carry their caption label, and the edit with a
// lookup button.
//
// `TQvDBEdit` (a data-aware edit), `TQvDBComboBox` (a data-aware combo box of
// the component pack) and `TQvComboBox` (a standard combo box) each own a label
// named "EditLabel", with an empty caption and the control as its focus
// control. Caption is the label's caption. The label keeps its size; its
// top-left corner goes, by LabelPosition, to
//
//   lpAbove  left: control left                          top: control top - label height - spacing
//   lpBelow  left: control left                          top: control bottom + spacing
//   lpLeft   left: control left - label width - spacing  top: control top + (control height - label height) / 2
//   lpRight  left: control right + spacing               top: as lpLeft
//
// (divisions towards zero), whenever the control's bounds change, when
// Caption, LabelPosition or LabelSpacing is set and when the label resizes
// itself (AutoSize after a font change). The label follows the
// control's parent, enabled state and visibility. When the label is destroyed
// first, the control forgets it: Caption then reads empty and writes nothing.
//
// `TQvBtnDBEdit` adds the lookup button "F2Button" (a flat TGSpeedButton with
// glyph 8, owned by the edit): square, as tall as the edit, ButtonSpacing
// pixels right of it, following its parent, enabled state and visibility. A
// click on it calls OnDialog when assigned; otherwise it focuses the edit and
// asks the edit's window for the F2 lookup (message 1034).
#include <functional>
#include <string>

#include "platform/vcl/ComboBox.h"
#include "platform/vcl/DBComboBox.h"
#include "platform/vcl/DBEdit.h"
#include "platform/vcl/Label.h"

class TGSpeedButton;

enum class TLabelPosition { lpAbove, lpBelow, lpLeft, lpRight };
const TTypeInfo& LabelPositionType();

template <typename Base>
class TLabelledControl : public Base {
public:
    explicit TLabelledControl(TComponent* owner);

    TLabel* EditLabel() const noexcept { return label_; }
    // The label's caption (hides the control's own Caption, which is its Text).
    std::string Caption() const { return label_ ? label_->Caption() : std::string(); }
    void SetCaption(const std::string& caption);
    TLabelPosition LabelPosition() const noexcept { return labelPosition_; }
    void SetLabelPosition(TLabelPosition position);
    int LabelSpacing() const noexcept { return labelSpacing_; }
    // Negative values are ignored.
    void SetLabelSpacing(int spacing);

    // The companions (label, button) follow these.
    void SetBounds(int left, int top, int width, int height) override;
    void SetParent(TWinControl* parent) override;
    void SetVisible(bool visible) override;
    void SetEnabled(bool enabled) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    // Runs `f` on each control that goes along with this one (here the label).
    virtual void ForEachCompanion(const std::function<void(TControl*)>& f) const;
    // Places the companions beside the control (here the label).
    virtual void PlaceCompanions();

private:
    void PlaceLabel();
    TLabel* label_;
    TLabelPosition labelPosition_ = TLabelPosition::lpLeft;
    int labelSpacing_ = 4;
};

class TQvDBEdit : public TLabelledControl<TDBEdit> {
    VELMORA_CLASS(TQvDBEdit)
public:
    explicit TQvDBEdit(TComponent* owner);
};

class TQvBtnDBEdit : public TQvDBEdit {
    VELMORA_CLASS(TQvBtnDBEdit)
public:
    explicit TQvBtnDBEdit(TComponent* owner);

    TGSpeedButton* F2Button() const noexcept { return button_; }
    int ButtonSpacing() const noexcept { return buttonSpacing_; }
    void SetButtonSpacing(int spacing);
    // The button's glyph number and hint; without a button 0 and "".
    int GlyphIndex() const;
    void SetGlyphIndex(int index);
    std::string ButtonHint() const;
    void SetButtonHint(const std::string& hint);
    // Replaces the lookup request of the button's click when assigned.
    TNotifyEvent OnDialog;

    // The button's click: OnDialog, or focus and the F2 lookup message.
    void LookupRequest();

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void ForEachCompanion(const std::function<void(TControl*)>& f) const override;
    void PlaceCompanions() override;

private:
    void PlaceButton();
    TGSpeedButton* button_;
    int buttonSpacing_ = 2;
};

class TQvDBComboBox : public TLabelledControl<TwwDBComboBox> {
    VELMORA_CLASS(TQvDBComboBox)
public:
    explicit TQvDBComboBox(TComponent* owner);
};

class TQvComboBox : public TLabelledControl<TComboBox> {
    VELMORA_CLASS(TQvComboBox)
public:
    explicit TQvComboBox(TComponent* owner);
};
