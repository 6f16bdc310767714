/*
 * Implements the text entry controls by keeping the text in the base window control and editing a
 * UTF-32 copy of it, so that positions count characters. SetText either parses the text into
 * per-position mask cells and stores the mask's value, or applies the character case. Keystrokes
 * go through KeyPress, which inserts characters or backspaces, and KeyDown, which deletes or moves
 * the caret. Both work on the shared selection state selStart_, selLength_ and anchor_, which
 * ClampSelection keeps inside CharCount. TMemo mirrors its text into a string list in both
 * directions, using syncing_ to stop each update from echoing back.
 */
#include "platform/vcl/Edit.h"

#include <algorithm>

#include "platform/core/ScopeGuard.h"

namespace {
const TTypeInfo& CharCaseType() {
    // Names are listed in declaration order of TEditCharCase, so the published CharCase property
    // maps each name to the matching enum value.
    static const TTypeInfo t("TEditCharCase", TTypeKind::tkEnumeration, {"ecNormal", "ecUpperCase", "ecLowerCase"});
    return t;
}
const TTypeInfo& ScrollStyleType() {
    static const TTypeInfo t("TScrollStyle", TTypeKind::tkEnumeration, {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"});
    return t;
}

// Only ASCII letters change. For example, 'a' (0x61) minus 32 gives 'A' (0x41), while accented or
// other non-ASCII letters pass through unchanged. The string is taken by value and returned, so
// the caller's copy is untouched.
std::u32string ApplyCase(std::u32string s, TEditCharCase c) {
    for (auto& ch : s) {
        if (c == TEditCharCase::ecUpperCase && ch >= U'a' && ch <= U'z') ch -= 32;
        if (c == TEditCharCase::ecLowerCase && ch >= U'A' && ch <= U'Z') ch += 32;
    }
    return s;
}
}  // namespace

const TClassInfo& TCustomEdit::StaticClass() {
    // The class info is built once, inside a function-local static. EditText is registered with a
    // getter only, so the property is read-only.
    static const TClassInfo info = [] {
        TClassInfo c("TCustomEdit", &TWinControl::StaticClass());
        c.Add(Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength));
        c.Add(Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly));
        c.Add(TypedProperty("CharCase", CharCaseType(), &TCustomEdit::CharCase, &TCustomEdit::SetCharCase));
        c.Add(Property("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect));
        c.Add(Property("EditMask", &TCustomEdit::EditMask, &TCustomEdit::SetEditMask));
        c.Add(Property("EditText", &TCustomEdit::EditText));
        c.Add(Property("Modified", &TCustomEdit::Modified, &TCustomEdit::SetModified));
        c.Add(Property("ImeName", &TCustomEdit::ImeName, &TCustomEdit::SetImeName));
        c.Add(Property("SelStart", &TCustomEdit::SelStart, &TCustomEdit::SetSelStart));
        c.Add(Property("SelLength", &TCustomEdit::SelLength, &TCustomEdit::SetSelLength));
        c.Add(Property("SelText", &TCustomEdit::SelText, &TCustomEdit::SetSelText));
        c.Add(EventProperty("OnChange", &TCustomEdit::OnChange));
        return c;
    }();
    return info;
}

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
    SetBoundsQuiet(0, 0, 121, 21);
    SetTabStop(true);
    SetColor(clWindow);
}

TCustomEdit::~TCustomEdit() = default;

// With a mask this is the displayed text, literals included, so character indices line up with
// mask positions and with the selection.
std::u32string TCustomEdit::Chars() const { return ToChars(IsMasked() ? EditText() : Text()); }

// With a mask the count is the full mask length, so the caret can stop at every position, literal
// or editable.
int TCustomEdit::CharCount() const { return IsMasked() ? mask_.Length() : static_cast<int>(ToChars(Text()).size()); }

std::string TCustomEdit::EditText() const { return IsMasked() ? mask_.Display(cells_) : Text(); }

// Text set from code does not set Modified, because only SetChars and the masked edit paths set
// it.
void TCustomEdit::SetText(const std::string& text) {
    if (IsMasked()) {
        cells_ = mask_.Parse(text);
        TWinControl::SetText(mask_.Value(cells_));
    } else {
        TWinControl::SetText(charCase_ == TEditCharCase::ecNormal ? text : FromChars(ApplyCase(ToChars(text), charCase_)));
    }
    // The new text may be shorter. For example, with selStart_ 10, selLength_ 2 and new text
    // "abc", the selection becomes start 3, length 0.
    ClampSelection();
}

void TCustomEdit::SetChars(const std::u32string& chars) {
    // This is the write-back path for unmasked edits made by the user, so each of those edits
    // marks the control as modified.
    modified_ = true;
    TWinControl::SetText(FromChars(chars));
}

void TCustomEdit::TextChanged() { Change(); }

void TCustomEdit::Change() {
    if (OnChange) OnChange(this);
}

// Text already present is converted through SetText. Going back to ecNormal does not restore the
// original letters, and masked text is never recased.
void TCustomEdit::SetCharCase(TEditCharCase c) {
    charCase_ = c;
    if (c != TEditCharCase::ecNormal && !IsMasked()) SetText(Text());
}

void TCustomEdit::SetEditMask(const std::string& mask) {
    // The current value is read before the mask changes, so it can be re-parsed into the new
    // mask's cells. An empty mask leaves Text as it is.
    const std::string value = Text();
    editMask_ = mask;
    mask_ = TEditMask(mask);
    cells_.clear();
    if (IsMasked()) {
        cells_ = mask_.Parse(value);
        TWinControl::SetText(mask_.Value(cells_));
    }
    ClampSelection();
}

void TCustomEdit::ValidateEdit() {
    // DoExit calls this only after an edit. The exception leaves the focus change unfinished,
    // because the base exit never runs.
    if (IsMasked() && !mask_.Complete(cells_))
        throw EDBEditError("Invalid input value.  Use escape key to abandon changes");
}

void TCustomEdit::ClampSelection() {
    // The start is clamped first, so the length can be limited to what remains after it. For
    // example, with n 5, start 7 and length 3, the result is start 5 and length 0.
    const int n = CharCount();
    selStart_ = std::clamp(selStart_, 0, n);
    selLength_ = std::clamp(selLength_, 0, n - selStart_);
    anchor_ = std::clamp(anchor_, 0, n);
}

// The selection collapses and the anchor moves with it, so a later Shift+arrow extends from the
// new start.
void TCustomEdit::SetSelStart(int pos) {
    selStart_ = pos;
    selLength_ = 0;
    ClampSelection();
    anchor_ = selStart_;
}

void TCustomEdit::SetSelLength(int n) {
    selLength_ = n;
    ClampSelection();
}

std::string TCustomEdit::SelText() const {
    const std::u32string c = Chars();
    return FromChars(c.substr(static_cast<size_t>(selStart_), static_cast<size_t>(selLength_)));
}

void TCustomEdit::SetSelText(const std::string& text) {
    // Empty text deletes the selection. Other text keeps the mask and MaxLength limits, but
    // ReadOnly is not checked here.
    if (text.empty())
        DeleteSelection();
    else
        InsertChars(ApplyCase(ToChars(text), charCase_));
}

void TCustomEdit::SelectAll() {
    // The anchor is set to 0, so Shift+Left after selecting all shrinks the selection from its
    // end.
    selStart_ = 0;
    anchor_ = 0;
    selLength_ = CharCount();
}

void TCustomEdit::DeleteSelection() {
    if (selLength_ == 0) return;
    // Literal positions are kept and only editable cells are blanked, so the text never shifts.
    // The loop also stops at the mask length.
    if (IsMasked()) {
        for (int i = selStart_; i < selStart_ + selLength_ && i < mask_.Length(); ++i)
            if (!mask_.IsLiteral(i)) cells_[static_cast<size_t>(i)] = 0;
        modified_ = true;
        TWinControl::SetText(mask_.Value(cells_));
    } else {
        std::u32string c = Chars();
        c.erase(static_cast<size_t>(selStart_), static_cast<size_t>(selLength_));
        SetChars(c);
    }
    // The selection collapses where it started, which is also where the caret sits after a
    // backspace.
    selLength_ = 0;
    anchor_ = selStart_;
}

bool TCustomEdit::InsertChars(std::u32string chars) {
    if (IsMasked()) {
        // Characters go into the editable positions from the caret on; the first
        // one the mask refuses ends the insertion.
        std::vector<char32_t> cells = cells_;
        int pos = selStart_;
        bool any = false;
        for (char32_t ch : chars) {
            pos = mask_.NextEditable(pos);
            const char32_t accepted = mask_.Accept(pos, ch);
            if (!accepted) break;
            cells[static_cast<size_t>(pos)] = accepted;
            ++pos;
            any = true;
        }
        if (!any) return false;
        cells_ = std::move(cells);
        modified_ = true;
        // The caret moves on to the next editable position when one exists; otherwise it stays
        // just past the last filled cell.
        selStart_ = mask_.NextEditable(pos) < mask_.Length() ? mask_.NextEditable(pos) : pos;
        selLength_ = 0;
        anchor_ = selStart_;
        TWinControl::SetText(mask_.Value(cells_));
        return true;
    }
    std::u32string c = Chars();
    if (maxLength_ > 0) {
        // Room is MaxLength minus the characters that stay outside the selection. For example,
        // with max 5, text "abcd" and 2 selected, room is 3, so inserting "xyzw" keeps only "xyz".
        const int room = maxLength_ - (static_cast<int>(c.size()) - selLength_);
        if (room <= 0) return false;
        if (static_cast<int>(chars.size()) > room) chars.resize(static_cast<size_t>(room));
    }
    c.replace(static_cast<size_t>(selStart_), static_cast<size_t>(selLength_), chars);
    selStart_ += static_cast<int>(chars.size());
    selLength_ = 0;
    anchor_ = selStart_;
    SetChars(c);
    return true;
}

void TCustomEdit::KeyPress(char32_t& key) {
    if (key == U'\b') {
        if (readOnly_) return;
        // With no selection, Backspace selects the one character before the caret, the previous
        // editable cell when masked. If there is none, nothing happens.
        if (selLength_ == 0 && selStart_ > 0) {
            const int prev = IsMasked() ? mask_.PreviousEditable(selStart_ - 1) : selStart_ - 1;
            if (prev < 0) return;
            selStart_ = prev;
            selLength_ = 1;
        }
        DeleteSelection();
        return;
    }
    // Control characters below space and all typing in a read-only control are ignored here.
    if (key < U' ' || readOnly_) return;
    InsertChars(ApplyCase(std::u32string(1, key), charCase_));
}

void TCustomEdit::KeyDown(uint16_t& key, TShiftState shift) {
    const int n = CharCount();
    // When the selection grew rightward from the anchor, the caret is its far end; otherwise it is
    // the start. For example, with anchor 2, start 2 and length 3, the caret is 5 and Left goes to
    // 4.
    const int caret = selStart_ == anchor_ ? selStart_ + selLength_ : selStart_;
    int to = -1;
    switch (key) {
        case VK_DELETE:
            if (readOnly_) return;
            // With no selection, Delete removes the character after the caret. At the end of the
            // text it does nothing.
            if (selLength_ == 0 && selStart_ < n) selLength_ = 1;
            DeleteSelection();
            return;
        case VK_LEFT: to = std::max(caret - 1, 0); break;
        case VK_RIGHT: to = std::min(caret + 1, n); break;
        case VK_HOME: to = 0; break;
        case VK_END: to = n; break;
        default: return;
    }
    if (shift.Contains(TShiftStateItem::ssShift)) {
        // The selection always spans from the anchor to the new caret. For example, with anchor 4
        // and target 1, the result is start 1 and length 3.
        selStart_ = std::min(anchor_, to);
        selLength_ = std::abs(to - anchor_);
    } else {
        selStart_ = anchor_ = to;
        selLength_ = 0;
    }
}

void TCustomEdit::DoEnter() {
    // The text is selected before the base enter handling runs.
    if (autoSelect_) SelectAll();
    TWinControl::DoEnter();
}

void TCustomEdit::DoExit() {
    if (modified_) ValidateEdit();
    TWinControl::DoExit();
}

const TClassInfo& TEdit::StaticClass() {
    // The factory lambda lets stored definitions create the control by class name.
    static const TClassInfo info("TEdit", &TCustomEdit::StaticClass(), [](TComponent* o) { return new TEdit(o); });
    return info;
}

const TClassInfo& TMaskEdit::StaticClass() {
    static const TClassInfo info("TMaskEdit", &TCustomEdit::StaticClass(),
                                 [](TComponent* o) { return new TMaskEdit(o); });
    return info;
}

// ---- TMemo ----

const TClassInfo& TMemo::StaticClass() {
    static const TClassInfo info = [] {
        // Lines is published as an object property backed by the owned string list.
        TClassInfo c("TMemo", &TCustomEdit::StaticClass(), [](TComponent* o) { return new TMemo(o); });
        c.Add(ObjectProperty("Lines", &TMemo::Lines));
        c.Add(Property("WantReturns", &TMemo::WantReturns, &TMemo::SetWantReturns));
        c.Add(Property("WantTabs", &TMemo::WantTabs, &TMemo::SetWantTabs));
        c.Add(Property("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap));
        c.Add(TypedProperty("ScrollBars", ScrollStyleType(), &TMemo::ScrollBars, &TMemo::SetScrollBars));
        return c;
    }();
    return info;
}

TMemo::TMemo(TComponent* owner) : TCustomEdit(owner), lines_(std::make_unique<TStringList>()) {
    SetBoundsQuiet(0, 0, 185, 89);
    // AutoSelect is turned off, so entering a memo keeps the caret instead of selecting
    // everything.
    SetAutoSelect(false);
    lines_->OnChange = [this](TObject*) {
        // syncing_ stops the echo: SetText reaches TextChanged, which then skips copying the text
        // back into lines_. The scope guard resets the flag even if SetText throws.
        if (syncing_) return;
        syncing_ = true;
        std::string text = lines_->Text();
        if (text.size() >= 2) text.resize(text.size() - 2);   // no break after the last line
        {
            const TScopeGuard restore([&] { syncing_ = false; });
            SetText(text);
        }
    };
}

// The handler captures this, so clearing it drops that reference before lines_ is destroyed.
TMemo::~TMemo() { lines_->OnChange = nullptr; }

void TMemo::TextChanged() {
    // Text set from outside the lines is copied into lines_, and OnChange still fires either way.
    if (!syncing_) {
        syncing_ = true;
        lines_->SetText(Text());
        syncing_ = false;
    }
    TCustomEdit::TextChanged();
}

void TMemo::KeyPress(char32_t& key) {
    if (key == U'\r') {
        // Return inserts a CR LF pair only when WantReturns is on. Both Return and Tab are
        // consumed here, and the base would ignore them anyway as control characters.
        if (wantReturns_ && !ReadOnly()) InsertChars(U"\r\n");
        return;
    }
    if (key == U'\t') {
        if (wantTabs_ && !ReadOnly()) InsertChars(U"\t");
        return;
    }
    TCustomEdit::KeyPress(key);
}

bool TMemo::WantsKey(uint16_t key, TShiftState) const {
    // True for Return or Tab only while the matching option is on. The shift state is not
    // consulted.
    return (key == VK_RETURN && wantReturns_) || (key == VK_TAB && wantTabs_);
}
