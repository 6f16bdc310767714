#pragma once
// `TDBLabel`: a label that attaches itself to a control (FocusControl). With
// AutoCaption it takes the display label of the control's field (the control's
// "DataSource" dataset and "DataField") when it attaches and when AutoCaption
// is set; with AutoAlign it places itself beside the control by Pos and Gap,
// never at a negative position, when it attaches and when Pos, Gap, AutoAlign
// or AutoCaption is set. It does not follow the control when that moves later.
//
// Among the components owned by the label's parent, only one TDBLabel may point
// to a control: a second one is refused with the error dialog
// "不能同时有两个 DBLabel 指到同一个 Control.".
#include <cstdint>

#include "platform/vcl/Label.h"

enum class TDBLabelPos { psTop, psLeft, psRight, psBottom };
const TTypeInfo& DBLabelPosType();

class TDBLabel : public TLabel {
    VELMORA_CLASS(TDBLabel)
public:
    // A new label reads "挂靠标签", stands left of its control, 4 pixels away.
    explicit TDBLabel(TComponent* owner);

    TWinControl* FocusControl() const noexcept { return TLabel::FocusControl(); }
    // Attaches (see above); nullptr detaches.
    void SetFocusControl(TWinControl* control);
    TDBLabelPos Pos() const noexcept { return pos_; }
    void SetPos(TDBLabelPos pos);
    uint8_t Gap() const noexcept { return gap_; }
    void SetGap(uint8_t gap);
    bool AutoAlign() const noexcept { return autoAlign_; }
    void SetAutoAlign(bool value);
    bool AutoCaption() const noexcept { return autoCaption_; }
    void SetAutoCaption(bool value);

private:
    // Takes the field's display label, then places the label.
    void Attach();
    // Places the label beside its control, as Pos and Gap say.
    void Place();
    TDBLabelPos pos_ = TDBLabelPos::psLeft;
    uint8_t gap_ = 4;
    bool autoAlign_ = true;
    bool autoCaption_ = true;
};
