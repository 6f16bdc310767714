/*
 * Builds a small progress window in code and drives it. The constructor lays out a label over a
 * framed bevel and a gauge. Start converts the given text for the interface, sets the caption and
 * label, and shows the window with or without a bar. Step moves the gauge by one and repaints only
 * when its whole percentage changes. Finish closes the window.
 */
#include "src/display/ShowStatusCF.h"

#include "platform/vcl/Gauge.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Panel.h"
#include "src/language/CodeConverter.h"

// Registers the form's class under its name with TQVForm as parent, with a factory that builds the
// form through NewForm.
const TClassInfo& TfrmShowStatus::StaticClass() {
    static const TClassInfo info("TfrmShowStatus", &TQVForm::StaticClass(),
                                 [](TComponent* owner) -> TComponent* { return NewForm<TfrmShowStatus>(owner); });
    return info;
}

TfrmShowStatus::TfrmShowStatus(TComponent* owner)
    : TQVForm(owner), bevel1_(new TBevel(this)), label1_(new TLabel(this)), statusBar_(new TGauge(this)) {
    SetName("frmShowStatus");
    SetCaption("Status");
    SetBorderIcons(TBorderIcons{TBorderIcon::biSystemMenu});
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(501);
    SetClientHeight(65);
    SetParentFont(true);

    bevel1_->SetName("Bevel1");
    bevel1_->SetParent(this);
    bevel1_->SetBounds(12, 12, 478, 43);
    bevel1_->SetShape(TBevelShape::bsFrame);

    label1_->SetName("Label1");
    label1_->SetParent(this);
    // Keeps the label's own size and only places it at y 4, so it sits over the bevel's top edge,
    // which starts at y 12.
    label1_->SetBounds(20, 4, label1_->Width(), label1_->Height());
    label1_->SetCaption("处理进度");

    statusBar_->SetName("StatusBar");
    statusBar_->SetParent(this);
    statusBar_->SetBounds(20, 26, 460, 21);
    statusBar_->SetBackColor(clWindow);
    statusBar_->SetForeColor(clBlue);
    // The gauge stays at 0 until Start gives it a range.
    statusBar_->SetProgress(0);
}

void TfrmShowStatus::Start(const std::string& text, int minimum, int maximum) {
    const std::string shown = QvConverter()->ProgramToUI(text).AsString();
    SetCaption(shown);
    label1_->SetCaption(shown);
    TCodeConverter::SetModeFont(QvConverter()->UIConvertMode(), label1_->Font());
    // Both bounds 0 means there is no range: Start("x", 0, 0) hides the bar and only the text
    // shows, while Start("x", 0, 10) shows the bar at 0.
    const bool hasRange = minimum != 0 || maximum != 0;
    if (hasRange) {
        statusBar_->SetMinValue(minimum);
        statusBar_->SetMaxValue(maximum);
        statusBar_->SetProgress(minimum);
    }
    statusBar_->SetVisible(hasRange);
    // Show does not wait, and Repaint paints at once, before the caller's work continues.
    Show();
    Repaint();
}

void TfrmShowStatus::Step() {
    // A full bar ignores further steps, so progress never passes the maximum.
    if (statusBar_->Progress() >= statusBar_->MaxValue()) return;
    const int percent = statusBar_->PercentDone();
    statusBar_->AddProgress(1);
    // Repaints only when the whole percentage moves. With a range of 0 to 1000, it takes ten steps
    // to move one percent, so nine of every ten steps change only the counter.
    if (statusBar_->PercentDone() != percent) statusBar_->Repaint();
}

void TfrmShowStatus::Finish() { Close(); }
