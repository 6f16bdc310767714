/*
 * Registers TDBLabel's properties and keeps the label next to its focus control. Each setter
 * stores its value, then calls Place or Attach. Attach may first copy the field's display label,
 * read through the control's DataSource and DataField properties, and then always calls Place, so
 * caption and position settle in one pass. Place does nothing without a control or with AutoAlign
 * off, and it clamps each computed coordinate at zero.
 */
#include "src/controls/DBLabel.h"

#include <algorithm>

#include "platform/classes/PropertyAccess.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "src/controls/Attach.h"
#include "platform/vcl/WinControl.h"

const TTypeInfo& DBLabelPosType() {
    // The names follow the declaration order of TDBLabelPos.
    static const TTypeInfo t("TDBLabelPos", TTypeKind::tkEnumeration, {"psTop", "psLeft", "psRight", "psBottom"});
    return t;
}

const TClassInfo& TDBLabel::StaticClass() {
    // The lambda runs once, on the first call; a function-local static is initialised only once,
    // even with concurrent callers.
    static const TClassInfo info = [] {
        TClassInfo c("TDBLabel", &TLabel::StaticClass(), [](TComponent* o) { return new TDBLabel(o); });
        c.Add(ObjectProperty("FocusControl", &TDBLabel::FocusControl, &TDBLabel::SetFocusControl));
        c.Add(TypedProperty("Pos", DBLabelPosType(), &TDBLabel::Pos, &TDBLabel::SetPos));
        c.Add(Property("Gap", &TDBLabel::Gap, &TDBLabel::SetGap));
        c.Add(Property("AutoAlign", &TDBLabel::AutoAlign, &TDBLabel::SetAutoAlign));
        c.Add(Property("AutoCaption", &TDBLabel::AutoCaption, &TDBLabel::SetAutoCaption));
        return c;
    }();
    return info;
}

TDBLabel::TDBLabel(TComponent* owner) : TLabel(owner) { SetCaption("挂靠标签"); }

void TDBLabel::SetFocusControl(TWinControl* control) {
    // When AttachmentRefused reports a refusal, the method returns before the base setter runs, so
    // the previous focus control stays bound.
    if (AttachmentRefused(*this, control, &TDBLabel::FocusControl, "不能同时有两个 DBLabel 指到同一个 Control.")) return;
    TLabel::SetFocusControl(control);
    // Attach reads the control back through FocusControl(), so it sees whatever the base setter
    // stored.
    Attach();
}

void TDBLabel::SetPos(TDBLabelPos pos) {
    pos_ = pos;
    Place();
}

void TDBLabel::SetGap(uint8_t gap) {
    gap_ = gap;
    Place();
}

void TDBLabel::SetAutoAlign(bool value) {
    autoAlign_ = value;
    Place();
}

void TDBLabel::SetAutoCaption(bool value) {
    autoCaption_ = value;
    Attach();
}

void TDBLabel::Attach() {
    TWinControl* control = FocusControl();
    if (!control) return;
    if (autoCaption_) {
        // When DataSource is not a TDataSource, has no dataset, or FindField finds no field of
        // that name, the caption is left unchanged.
        auto* source = dynamic_cast<TDataSource*>(GetObjectProp(control, "DataSource"));
        if (source && source->DataSet())
            if (TField* field = source->DataSet()->FindField(GetPropValue(control, "DataField").AsString()))
                SetCaption(field->DisplayLabel());
    }
    Place();
}

void TDBLabel::Place() {
    TWinControl* control = FocusControl();
    if (!control || !autoAlign_) return;
    // Beside the control, the label's middle at the control's middle unless both
    // are equally tall.
    const int besideTop = Height() == control->Height()
                              ? control->Top()
                              : std::max(control->Top() + control->Height() / 2 - Height() / 2, 0);
    // Top and Bottom keep the control's left edge, while Left and Right keep besideTop. Example: a
    // control at Top 20 with Height 21 and a label 13 high give besideTop = 20 + 10 - 6 = 24.
    int left = control->Left(), top = besideTop;
    // Example: a control at Left 100 with Width 80, and a label 50 wide with Gap 4, give psLeft
    // 100 - 50 - 4 = 46 and psRight 100 + 80 + 4 = 184.
    switch (pos_) {
        case TDBLabelPos::psTop:
            top = std::max(control->Top() - Height() - gap_, 0);
            break;
        case TDBLabelPos::psLeft:
            left = std::max(control->Left() - Width() - gap_, 0);
            break;
        case TDBLabelPos::psRight:
            left = std::max(control->Left() + control->Width() + gap_, 0);
            break;
        case TDBLabelPos::psBottom:
            top = std::max(control->Top() + control->Height() + gap_, 0);
            break;
    }
    // Width and Height are passed back unchanged, so only the position moves.
    SetBounds(left, top, Width(), Height());
}
