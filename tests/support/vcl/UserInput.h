#pragma once
// Test helpers that act like a user on the input road of platform/vcl/Input.h
// (which also holds the whole key strokes PressKey and TypeText).
#include <string>

#include "platform/vcl/Input.h"

// Clicks the form's component of that name; raises EInvalidOperation when there is
// no such control.
void ClickNamed(TCustomForm& form, const std::string& name);

// The form's component of that name as T, or nullptr.
template <typename T>
T* Find(const TComponent& owner, const std::string& name) {
    return dynamic_cast<T*>(owner.FindComponent(name));
}
