#include "src/controls/ControlClasses.h"

#include <vector>

#include "src/controls/DBLabel.h"
#include "src/controls/ExtPage.h"
#include "src/controls/F2Button.h"
#include "src/controls/GSpdBtn.h"
#include "src/controls/QvnEdit.h"

namespace {
const std::vector<const TClassInfo*>& ControlClassList() {
    static const std::vector<const TClassInfo*> classes = {
        &TQvDBEdit::StaticClass(),    &TQvBtnDBEdit::StaticClass(), &TQvDBComboBox::StaticClass(),
        &TQvComboBox::StaticClass(),  &TGSpeedButton::StaticClass(), &TF2Button::StaticClass(),
        &TDBLabel::StaticClass(),     &TExtPageControl::StaticClass(),
    };
    return classes;
}
}  // namespace

void RegisterControlClasses() {
    for (const TClassInfo* c : ControlClassList()) RegisterClass(*c);
}

void UnregisterControlClasses() {
    for (const TClassInfo* c : ControlClassList()) UnregisterClass(*c);
}
