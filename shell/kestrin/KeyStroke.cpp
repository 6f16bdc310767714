/*
 * Turns the key strokes that scripts write into a virtual key, a shift state and, for plain
 * typing, the character typed. ParseKeyStroke first strips "Ctrl+", "Shift+" and "Alt+" prefixes
 * from the front. It then reads what is left: one character goes through CharacterKey, and a
 * longer text goes through NamedKey. NamedKey searches the name table case-insensitively and then
 * tries F1 to F12. The caller's stroke is written only after the whole text has parsed.
 */
#include "shell/kestrin/KeyStroke.h"

#include "platform/core/Strings.h"
#include "platform/vcl/EditMask.h"

namespace {

struct TKeyName {
    const char* Name;
    uint16_t Key;
};

// Several spellings share one key. The lookup takes the first case-insensitive match, so "pgdn"
// and "PageDown" both give VK_NEXT.
constexpr TKeyName kKeyNames[] = {
    {"Enter", VK_RETURN},   {"Return", VK_RETURN}, {"Esc", VK_ESCAPE},   {"Escape", VK_ESCAPE}, {"Tab", VK_TAB},
    {"Space", VK_SPACE},    {"Backspace", VK_BACK}, {"BkSp", VK_BACK},   {"Insert", VK_INSERT}, {"Ins", VK_INSERT},
    {"Delete", VK_DELETE},  {"Del", VK_DELETE},    {"Home", VK_HOME},    {"End", VK_END},       {"PageUp", VK_PRIOR},
    {"PgUp", VK_PRIOR},     {"PageDown", VK_NEXT}, {"PgDn", VK_NEXT},    {"Up", VK_UP},         {"Down", VK_DOWN},
    {"Left", VK_LEFT},      {"Right", VK_RIGHT},
};

uint16_t NamedKey(const std::string& name) {
    for (const TKeyName& k : kKeyNames)
        if (SameText(name, k.Name)) return k.Key;
    // "F5" gives digits "5" and VK_F1 + 4. "F13", "F012" (more than two digits) and "Fx" fall
    // through to 0. The size check keeps digits non-empty, so stoi always sees one or two decimal
    // digits.
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        const std::string digits = name.substr(1);
        if (digits.find_first_not_of("0123456789") == std::string::npos && digits.size() <= 2) {
            const int n = std::stoi(digits);
            if (n >= 1 && n <= 12) return static_cast<uint16_t>(VK_F1 + n - 1);
        }
    }
    return 0;
}

// The virtual key of a letter or digit (letters upper-cased), else 0.
uint16_t CharacterKey(char32_t ch) {
    // For letters and digits the virtual key equals the upper-case ASCII code. 'a' (97) minus 32
    // gives 'A' (65).
    if ((ch >= U'0' && ch <= U'9') || (ch >= U'A' && ch <= U'Z')) return static_cast<uint16_t>(ch);
    if (ch >= U'a' && ch <= U'z') return static_cast<uint16_t>(ch - 32);
    return 0;
}

}  // namespace

bool ParseKeyStroke(const std::string& text, TKeyStroke& stroke) {
    TKeyStroke parsed;
    std::string rest = text;
    // Modifiers: "Ctrl+", "Shift+", "Alt+" while a key follows ("+" alone is a character).
    for (;;) {
        const size_t plus = rest.find('+');
        // The loop stops when there is no "+", when the "+" comes first, or when it comes last. So
        // "Ctrl++" leaves "+" as the key. "Ctrl+" stays whole and then fails in NamedKey.
        if (plus == std::string::npos || plus == 0 || plus + 1 == rest.size()) break;
        const std::string modifier = rest.substr(0, plus);
        if (SameText(modifier, "Ctrl") || SameText(modifier, "Control")) parsed.Shift.Include(TShiftStateItem::ssCtrl);
        else if (SameText(modifier, "Shift")) parsed.Shift.Include(TShiftStateItem::ssShift);
        else if (SameText(modifier, "Alt")) parsed.Shift.Include(TShiftStateItem::ssAlt);
        else return false;
        rest = rest.substr(plus + 1);
    }
    if (rest.empty()) return false;
    // The text is counted in characters, not bytes, so one character such as "中" takes the
    // single-character branch.
    const std::u32string chars = ToChars(rest);
    if (chars.size() == 1) {
        parsed.Key = CharacterKey(chars[0]);
        // Shift alone still types, so "Shift+a" sets Char to 'a' and Key to 'A'. A character with
        // no virtual key may type, but it is refused under Ctrl or Alt.
        const bool typed = !parsed.Shift.Contains(TShiftStateItem::ssCtrl) && !parsed.Shift.Contains(TShiftStateItem::ssAlt);
        if (typed) parsed.Char = chars[0];
        else if (parsed.Key == 0) return false;   // Ctrl or Alt with a key that has no code
    } else {
        parsed.Key = NamedKey(rest);
        if (parsed.Key == 0) return false;
    }
    // The stroke is assigned only here, so every false return leaves the caller's stroke as it
    // was.
    stroke = parsed;
    return true;
}
