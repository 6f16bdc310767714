#pragma once
// The services' windows live for one call: OpenWindow makes one without an
// owner (OnCreate runs), fits its own texts and fonts to the client's interface
// code page (InterfaceTexts.h), and the pointer frees it (OnDestroy runs) on
// every path. Values from the database each window fits itself.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/vcl/Form.h"
#include "platform/vcl/Input.h"
#include "services/workcenter/InterfaceTexts.h"

template <typename T, typename... Args>
TFormPtr<T> OpenWindow(Args&&... args) {
    TFormPtr<T> window(NewForm<T>(nullptr, std::forward<Args>(args)...));
    TInterfaceTexts().Fit(*window);
    return window;
}

// For the windows' pick answers (platform/vcl/PickWindow.h): presses the
// window's button of that name as a click does.
inline void PressButton(TForm& window, const std::string& name) {
    auto* button = dynamic_cast<TControl*>(window.FindComponent(name));
    if (!button) throw EInvalidOperation("The window " + window.Name() + " has no button " + name);
    Click(*button);
}

// The one row of a pick answer that must choose exactly one of `count` listed
// rows; raises EInvalidOperation otherwise.
inline int SingleListedRow(const std::vector<int>& rows, int count) {
    if (rows.size() != 1) throw EInvalidOperation("This window takes exactly one row");
    if (rows[0] < 0 || rows[0] >= count)
        throw EInvalidOperation("Row " + std::to_string(rows[0] + 1) + " is not listed (" + std::to_string(count) +
                                " rows)");
    return rows[0];
}
