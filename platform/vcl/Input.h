#pragma once
// The input road: the one way keys, typing, clicks and mouse moves reach forms
// and controls. The screen calls these for real input; tests call them (directly
// or through the test support helpers) to act like a user. Nothing here is ever
// bypassed by calling event handlers directly.
//
// Keys go to the form's focused control, or to the form itself when nothing has
// the focus: menu shortcuts first, then dialog keys (Tab, Enter, Escape) that the
// control does not want, then the form's key preview, then the control.
// Mouse input goes to an enabled, showing control; a disabled or hidden one
// ignores it. Coordinates are the control's own.
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/vcl/Form.h"

// True when a menu shortcut or a dialog key consumed the key: then it types no character.
bool KeyDown(TCustomForm& form, uint16_t key, TShiftState shift = {});
void KeyPress(TCustomForm& form, char32_t ch);
void KeyUp(TCustomForm& form, uint16_t key, TShiftState shift = {});

// Left button down and up over the control: focus moves to a window control that
// takes focus, then the control's click action runs (UserClick).
void Click(TControl& control, int x = 1, int y = 1, TShiftState shift = {});
void DoubleClick(TControl& control, int x = 1, int y = 1);
void MouseDown(TControl& control, TMouseButton button, int x, int y, TShiftState shift = {});
// Moving over a control also makes its hint (the part after "|", or all of it)
// the application's current hint, which OnHint reports (status bars show it).
void MouseMove(TControl& control, int x, int y, TShiftState shift = {});
void MouseUp(TControl& control, TMouseButton button, int x, int y, TShiftState shift = {});
// The left button released over the control it went down on (MouseDown before):
// the control's click action (UserClick), then its mouse-up event. MouseDown and
// ReleaseClick together are what Click does in one step.
void ReleaseClick(TControl& control, int x, int y, TShiftState shift = {});
// The right button on a control with a popup menu (AutoPopup) opens that menu.
void ContextClick(TControl& control, int x = 1, int y = 1);

// A whole key stroke as the keyboard gives it: key down, the character the key
// types (Enter, Escape, Backspace, Space, Tab) unless a shortcut or dialog key
// consumed it or Ctrl or Alt is held, then key up (each only while the form
// still shows). A handler that swallows the key down does not stop its character.
void PressKey(TCustomForm& form, uint16_t key, TShiftState shift = {});
// Types each character of a UTF-8 text: key down (ASCII letters and digits),
// key press and key up. A key that an accelerator or an open menu consumes
// types nothing.
void TypeText(TCustomForm& form, std::string_view text);

// A user's action that has no entry of its own above (choosing an item of an open
// menu or drop-down list, the close button of a window's frame, resizing a window)
// runs as every input does: an error that escapes goes to the application's
// handler (Application()->HandleException), and messages posted meanwhile run
// afterwards. The action calls the model's own operation for what the user did.
void DeliverInput(const std::function<void()>& action);
