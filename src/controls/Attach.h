#pragma once
// One lookup button and one label at most per control: among the components
// owned by the parent of `self`, another T already attached to `target` (as
// `attached` reads it) refuses the attachment. The error dialog `message` is
// shown first unless the one attached is `self` itself.
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/WinControl.h"

template <typename T, typename Getter>
bool AttachmentRefused(const T& self, const TWinControl* target, Getter attached, const char* message) {
    const TWinControl* parent = self.Parent();
    if (!target || !parent) return false;
    for (int i = 0; i < parent->ComponentCount(); ++i) {
        const auto* other = dynamic_cast<const T*>(parent->Components(i));
        if (!other || (other->*attached)() != target) continue;
        if (other != &self) MessageDlg(message, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return true;
    }
    return false;
}
