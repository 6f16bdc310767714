/*
 * Finds a form's control by name and clicks it, raising when absent.
 */
#include "tests/support/vcl/UserInput.h"

void ClickNamed(TCustomForm& form, const std::string& name) {
    auto* control = dynamic_cast<TControl*>(form.FindComponent(name));
    if (!control) throw EInvalidOperation("No control named " + name + " on " + form.Name());
    Click(*control);
}
