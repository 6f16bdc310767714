/*
 * Builds a modal message dialog at run time: a form holding a label with the text and one button
 * per requested kind, placed in the kinds' enum order. A static table gives each button kind its
 * component name, caption and modal result. MessageDlg and ShowMessage create the form, show it
 * modally and free it once it returns. CreateMessageDialog frees a half-built form if building it
 * throws.
 */
#include "platform/vcl/Dialogs.h"

#include <algorithm>
#include <memory>

#include "platform/core/ScopeGuard.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/Label.h"

namespace {
struct ButtonInfo {
    const char* name;
    const char* caption;
    int result;
};
// Indexed by the enum value, so the rows must follow the TMsgDlgBtn declaration order, with mbHelp
// last; the loop in CreateMessageDialog stops at mbHelp. Help's result is mrNone.
const ButtonInfo& Info(TMsgDlgBtn b) {
    static const ButtonInfo table[] = {
        {"Yes", "&Yes", mrYes},         {"No", "&No", mrNo},           {"OK", "OK", mrOk},
        {"Cancel", "Cancel", mrCancel}, {"Abort", "&Abort", mrAbort},   {"Retry", "&Retry", mrRetry},
        {"Ignore", "&Ignore", mrIgnore}, {"All", "&All", mrAll},        {"NoToAll", "N&o to All", mrNoToAll},
        {"YesToAll", "Yes to &All", mrYesToAll}, {"Help", "&Help", mrNone},
    };
    return table[static_cast<int>(b)];
}

bool Has(const TMsgDlgButtons& buttons, TMsgDlgBtn b) {
    return std::find(buttons.begin(), buttons.end(), b) != buttons.end();
}
}  // namespace

std::string MsgDlgCaption(TMsgDlgType type) {
    switch (type) {
        case TMsgDlgType::mtWarning: return "Warning";
        case TMsgDlgType::mtError: return "Error";
        case TMsgDlgType::mtInformation: return "Information";
        case TMsgDlgType::mtConfirmation: return "Confirm";
        case TMsgDlgType::mtCustom: break;
    }
    // mtCustom, and any type the switch does not name, takes the application's title.
    return Application()->Title();
}

const char* MsgDlgButtonName(TMsgDlgBtn button) { return Info(button).name; }

int MsgDlgButtonResult(TMsgDlgBtn button) { return Info(button).result; }

TForm* CreateMessageDialog(const std::string& text, TMsgDlgType type, const TMsgDlgButtons& buttons) {
    TForm* form = NewForm<TForm>(Application());
    {
        // Frees the form if any step throws before Dismiss below.
        TScopeGuard undoOnError([&] { form->Free(); });
        form->SetName("MessageDlg");
        form->SetCaption(MsgDlgCaption(type));
        form->SetBorderStyle(TFormBorderStyle::bsDialog);
        form->SetPosition(TPosition::poScreenCenter);
        auto* label = new TLabel(form);
        label->SetName("Message");
        label->SetParent(form);
        label->SetBounds(16, 16, 0, 0);
        label->SetCaption(text);

        // Buttons in the fixed order of the kinds, centred under the text.
        std::vector<TMsgDlgBtn> order;
        for (int k = 0; k <= static_cast<int>(TMsgDlgBtn::mbHelp); ++k)
            if (Has(buttons, static_cast<TMsgDlgBtn>(k))) order.push_back(static_cast<TMsgDlgBtn>(k));
        // With no buttons requested, the dialog still gets an OK button.
        if (order.empty()) order.push_back(TMsgDlgBtn::mbOK);
        // Default is OK, else Yes, else the first button; for {mbYes, mbNo}, Yes is the default.
        const TMsgDlgBtn defaultKind = Has(order, TMsgDlgBtn::mbOK) ? TMsgDlgBtn::mbOK
                                       : Has(order, TMsgDlgBtn::mbYes) ? TMsgDlgBtn::mbYes
                                                                       : order.front();
        // Cancel is Cancel, else No, else OK; for {mbAbort, mbRetry, mbIgnore} the fallback OK is
        // not shown, so the Has check below leaves no cancel button.
        const TMsgDlgBtn cancelKind = Has(order, TMsgDlgBtn::mbCancel) ? TMsgDlgBtn::mbCancel
                                      : Has(order, TMsgDlgBtn::mbNo)   ? TMsgDlgBtn::mbNo
                                                                       : TMsgDlgBtn::mbOK;
        const int buttonWidth = 75, gap = 8, n = static_cast<int>(order.size());
        // A 16-pixel margin on each side; for three buttons the row is 3*75 + 2*8 = 241, so the
        // width is 273 unless the label is wider.
        const int width = std::max(label->Width() + 32, n * buttonWidth + (n - 1) * gap + 32);
        form->SetBounds(0, 0, width, label->Height() + 80);
        // Centres the row: (273 - 241) / 2 = 16.
        int x = (width - (n * buttonWidth + (n - 1) * gap)) / 2;
        for (TMsgDlgBtn kind : order) {
            auto* b = new TButton(form);
            b->SetName(Info(kind).name);
            b->SetParent(form);
            b->SetCaption(Info(kind).caption);
            b->SetModalResult(Info(kind).result);
            b->SetBounds(x, label->Height() + 40, buttonWidth, 25);
            b->SetDefault(kind == defaultKind);
            b->SetCancel(kind == cancelKind && Has(order, cancelKind));
            if (kind == defaultKind) form->SetActiveControl(b);
            x += buttonWidth + gap;
        }
        undoOnError.Dismiss();
    }
    return form;
}

// The fourth argument is ignored.
int MessageDlg(const std::string& text, TMsgDlgType type, const TMsgDlgButtons& buttons, int) {
    TForm* form = CreateMessageDialog(text, type, buttons);
    // Frees the form when ShowModal returns or throws.
    const TScopeGuard free([&] { form->Free(); });
    return form->ShowModal();
}

void ShowMessage(const std::string& text) {
    TForm* form = CreateMessageDialog(text, TMsgDlgType::mtCustom, {TMsgDlgBtn::mbOK});
    {
        const TScopeGuard restore([&] { form->Free(); });
        form->ShowModal();
    }
}
