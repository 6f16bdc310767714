#pragma once
// `TExtPageControl`: a page control whose tabs are always owner-drawn. With
// OnDrawTab the handler draws each tab; without one the control draws it: the
// active tab 2 pixels smaller on every side, in bold caption text on the active
// caption colour; the others in plain inactive caption text on the inactive
// caption colour, their text 2 pixels lower; the caption of the tab's page on
// one line, centred. Tab indexes count visible tabs only, so a tab shows the
// page that comes after every hidden tab before it.
#include "platform/vcl/PageControl.h"

class TExtPageControl : public TPageControl {
    VELMORA_CLASS(TExtPageControl)
public:
    explicit TExtPageControl(TComponent* owner);

protected:
    void DrawTab(int tabIndex, const TRect& rect, bool active) override;
};
