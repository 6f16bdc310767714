#pragma once
// Key strokes as scripts write them: modifiers joined by "+" before one key,
// "F5", "Ctrl+S", "Ctrl+Shift+Tab", "Alt+F", "Enter", "Esc", "PageDown",
// "Ctrl+End", or a single character ("a", "5", "中").
//
// Key names (any case): F1 to F12, Enter (Return), Esc (Escape), Tab, Space,
// Backspace (BkSp), Insert (Ins), Delete (Del), Home, End, PageUp (PgUp),
// PageDown (PgDn), Up, Down, Left, Right, and the letters and digits.
// Modifiers: Ctrl (Control), Shift, Alt.
#include <cstdint>
#include <string>

#include "platform/vcl/Control.h"

struct TKeyStroke {
    uint16_t Key = 0;      // the virtual key; 0 for a character that has none
    TShiftState Shift;
    char32_t Char = 0;     // a single character without Ctrl or Alt: what it types
};

// Parses a key stroke; false (and `stroke` untouched) for text it does not know.
bool ParseKeyStroke(const std::string& text, TKeyStroke& stroke);
