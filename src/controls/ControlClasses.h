#pragma once
// Registers the framework's own controls with the class registry, so that window
// definitions and the property-by-name helpers can create and find them by class
// name ("TFDBGrid", "TQvDBRadioGroup", ...). The module's start-up calls
// RegisterControlClasses and its clean-up UnregisterControlClasses; calling
// either again changes nothing.
void RegisterControlClasses();
void UnregisterControlClasses();
