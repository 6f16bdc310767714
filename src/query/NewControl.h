#pragma once
// Window definitions in code: a named component, placed on its parent when it is a control.
#include <string>
#include <type_traits>

#include "platform/vcl/WinControl.h"

template <typename T>
T* NewControl(TComponent* owner, TWinControl* parent, const std::string& name) {
    auto* c = new T(owner);
    c->SetName(name);
    if constexpr (std::is_base_of_v<TControl, T>) c->SetParent(parent);
    return c;
}
