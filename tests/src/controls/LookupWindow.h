#pragma once
// A shown window that records the lookup messages its controls send it.
#include <vector>

#include "platform/vcl/Form.h"
#include "src/controls/F2Button.h"
#include "tests/support/vcl/TestForm.h"

class TLookupWindow : public TForm {
public:
    using TForm::TForm;
    // The controls named by the F2 lookup messages received, in order.
    std::vector<TControl*> LookupsF2;

    void WndProc(TMessage& message) override {
        if (message.Msg == WM_LOOKUP_F2) {
            LookupsF2.push_back(reinterpret_cast<TControl*>(message.LParam));
            return;
        }
        TForm::WndProc(message);
    }
};

inline TFormPtr<TLookupWindow> ShownLookupWindow() {
    auto form = MakeForm<TLookupWindow>("frmLookup", 500, 300);
    form->Show();
    return form;
}
