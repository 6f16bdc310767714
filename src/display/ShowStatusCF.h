#pragma once
// `TfrmShowStatus`: a small modeless window that shows how far a long piece of
// work has come, with a caption, a text and a bar. The caller creates it with
// its own window as owner, calls Start, Step once per item done and, in a
// final step that also runs after errors, Finish before it frees the window.
//
// The work runs on the user-interface thread, so no event loop paints the
// window meanwhile: Start and every Step that moves the bar by a whole percent
// paint it at once (TControl::Repaint), which keeps the screen current while
// a step costs no more than a counter for most items.
#include <string>

#include "src/forms/QVForm.h"

class TBevel;
class TGauge;
class TLabel;

class TfrmShowStatus : public TQVForm {
    VELMORA_CLASS(TfrmShowStatus)
public:
    explicit TfrmShowStatus(TComponent* owner);

    TBevel* Bevel1() const noexcept { return bevel1_; }
    TLabel* Label1() const noexcept { return label1_; }
    TGauge* StatusBar() const noexcept { return statusBar_; }

    // The window's caption and Label1 become the text, converted for the
    // interface (and Label1's font with it). The bar runs from `minimum` to
    // `maximum` and starts at `minimum`; with both 0 it is hidden and only the
    // text shows. Then the window shows without waiting and paints at once.
    void Start(const std::string& text, int minimum, int maximum);
    // One more item done: the bar advances by one unless it is full.
    void Step();
    // Closes the window.
    void Finish();

private:
    TBevel* bevel1_;
    TLabel* label1_;
    TGauge* statusBar_;
};
