/*
 * Walks one fixed list of control class descriptions, passing each to RegisterClass when the
 * module is set up and to UnregisterClass when it is torn down; because both walks use the same
 * list in the same order, every class registered is also unregistered.
 */
#include "src/controls/ControlClasses.h"

#include <vector>

#include "src/controls/DBLabel.h"
#include "src/controls/ExtPage.h"
#include "src/controls/F2Button.h"
#include "src/controls/FDBGrid.h"
#include "src/controls/FDbChkBox.h"
#include "src/controls/GSpdBtn.h"
#include "src/controls/QVCheckBox.h"
#include "src/controls/QvDBRadioGroup.h"
#include "src/controls/QvnEdit.h"

namespace {
const std::vector<const TClassInfo*>& ControlClasses() {
    // A function-local static, built on the first call and reused by both functions afterwards, so
    // a class added here is both registered and unregistered.
    static const std::vector<const TClassInfo*> classes = {
        &TBitCheckBox::StaticClass(),   &TFDbCheckBox::StaticClass(),    &TQVCheckBox::StaticClass(),
        &TQvRadioButton::StaticClass(), &TQvRadioGroup::StaticClass(),   &TQvGroupButton::StaticClass(),
        &TQvDBRadioGroup::StaticClass(), &TFDBGrid::StaticClass(),
        &TQvDBEdit::StaticClass(),      &TQvBtnDBEdit::StaticClass(),    &TQvDBComboBox::StaticClass(),
        &TQvComboBox::StaticClass(),    &TGSpeedButton::StaticClass(),   &TF2Button::StaticClass(),
        &TDBLabel::StaticClass(),       &TExtPageControl::StaticClass(),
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
