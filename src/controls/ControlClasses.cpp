#include "src/controls/ControlClasses.h"

#include <vector>

#include "src/controls/FDBGrid.h"
#include "src/controls/FDbChkBox.h"
#include "src/controls/QVCheckBox.h"
#include "src/controls/QvDBRadioGroup.h"

namespace {
const std::vector<const TClassInfo*>& ControlClasses() {
    static const std::vector<const TClassInfo*> classes = {
        &TBitCheckBox::StaticClass(),   &TFDbCheckBox::StaticClass(),    &TQVCheckBox::StaticClass(),
        &TQvRadioButton::StaticClass(), &TQvRadioGroup::StaticClass(),   &TQvGroupButton::StaticClass(),
        &TQvDBRadioGroup::StaticClass(), &TFDBGrid::StaticClass(),
    };
    return classes;
}
}  // namespace

void RegisterControlClasses() {
    for (const TClassInfo* info : ControlClasses()) RegisterClass(*info);
}

void UnregisterControlClasses() {
    for (const TClassInfo* info : ControlClasses()) UnregisterClass(*info);
}
