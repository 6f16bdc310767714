/*
 * Searches the records behind a data-aware grid from a small modal dialog. TqvSearchDialog is tied
 * to a grid and, optionally, a TQvUserIntl that supplies the font, messages and captions. Execute
 * checks that the grid's dataset is open, fills a TfrmSearchDlg with the visible fields, shows it
 * modally and keeps the typed text for the next call. Each Next click calls the static Search,
 * which walks the dataset comparing the grid's shown cell text, and stays on a hit or returns to
 * where it began. SetupRecordWindowSearch fills the texts from the language files, with built-in
 * defaults.
 */
#include "src/query/QvSearch.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <locale.h>

#include "platform/core/ScopeGuard.h"
#include "platform/core/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/DBGrid.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Panel.h"
#include "src/controls/QVCheckBox.h"
#include "src/controls/QvRadioButton.h"
#include "src/language/LanguageController.h"

namespace {

// Upper case by the system's rules: every letter with an upper-case form, not
// only ASCII ("ä" becomes "Ä"), as the user expects of a case-blind search.
std::string SystemUpperCase(const std::string& text) {
    // The locale is made once, on the first call, and shared by later calls; where "C.UTF-8"
    // cannot be made, the platform's UpperCase is used instead.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!utf8) return UpperCase(text);
    std::string out;
    out.reserve(text.size());
    // Utf8Decode advances pos past each code point, which is mapped by towupper_l and encoded
    // again. The reserve is only a hint, since an upper-case form may take a different number of
    // bytes.
    for (size_t pos = 0; pos < text.size();) {
        const char32_t cp = Utf8Decode(text, pos);
        AppendUtf8(out, static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), utf8)));
    }
    return out;
}

// Whole-value mode needs the shown text to equal the search text; otherwise the search text may
// appear anywhere. Example: "abc" against "xABCy" without case gives "ABC" inside "XABCY", a
// match. An empty search text matches any cell unless whole-value mode is on.
bool Matches(const std::string& text, const std::string& shown, bool wholeValue, bool caseSensitive) {
    const std::string s = caseSensitive ? text : SystemUpperCase(text);
    const std::string v = caseSensitive ? shown : SystemUpperCase(shown);
    return wholeValue ? s == v : v.find(s) != std::string::npos;
}

// Trailing blanks (and control characters) removed, as the cell's text is compared.
std::string TrimTrailing(const std::string& text) {
    // Bytes up to the space code are dropped from the end, so "ab \t" becomes "ab". The unsigned
    // cast keeps UTF-8 lead and continuation bytes (128 and up) from being trimmed.
    size_t end = text.size();
    while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    return text.substr(0, end);
}

}  // namespace

// ---- TQvUserMessages ----------------------------------------------------------------

const TClassInfo& TQvUserMessages::StaticClass() {
    // Registers the two message texts as named properties, so language files and streaming can set
    // them by name.
    static const TClassInfo info = [] {
        TClassInfo c("TQvUserMessages", &TPersistent::StaticClass());
        c.Add(Property("SearchedTextBlank", &TQvUserMessages::SearchedTextBlank, &TQvUserMessages::SetSearchedTextBlank));
        c.Add(Property("SearchedTextNotFound", &TQvUserMessages::SearchedTextNotFound,
                       &TQvUserMessages::SetSearchedTextNotFound));
        return c;
    }();
    return info;
}

// Only the first "%s" is replaced: "'%s' not found" with "abc" gives "'abc' not found". A text
// without "%s" is returned unchanged.
std::string TQvUserMessages::NotFoundText(const std::string& searchText) const {
    std::string out = notFound_;
    const size_t at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, searchText);
    return out;
}

// Copies the data set message and both texts from another TQvUserMessages; any other source goes
// to the base Assign.
void TQvUserMessages::Assign(const TPersistent* source) {
    if (const auto* other = dynamic_cast<const TQvUserMessages*>(source)) {
        dataSet_ = other->dataSet_;
        blank_ = other->blank_;
        notFound_ = other->notFound_;
        return;
    }
    TPersistent::Assign(source);
}

// ---- TQvUserDialogInfo --------------------------------------------------------------

const TClassInfo& TQvUserDialogInfo::StaticClass() {
    // Every text is a published text property, so that language files and the
    // code-page converter reach them by name ("UserDialogInfo.BtnClose").
    static const TClassInfo info = [] {
        // One string property per entry. Its getter and setter capture the property name and go
        // through Text and SetText, so the lookup stays in one place.
        TClassInfo c("TQvUserDialogInfo", &TPersistent::StaticClass());
        for (const TEntry& entry : Entries()) {
            TPropInfo p;
            p.Name = entry.Property;
            p.Type = &StringType();
            const std::string name = entry.Property;
            p.Get = [name](const TObject& o) { return Variant(static_cast<const TQvUserDialogInfo&>(o).Text(name)); };
            p.Set = [name](TObject& o, const Variant& v) { static_cast<TQvUserDialogInfo&>(o).SetText(name, v.AsString()); };
            c.Add(std::move(p));
        }
        return c;
    }();
    return info;
}

// Pairs each published property name with the dialog control's component name. FormShow finds the
// control by the second name. The order also indexes texts_ and DefaultTexts, so the three must
// stay in step.
const std::vector<TQvUserDialogInfo::TEntry>& TQvUserDialogInfo::Entries() {
    static const std::vector<TEntry> entries = {
        {"BtnClose", "btnClose"},         {"BtnNext", "btnNext"},
        {"ChkCaseSentitive", "chkCase"},  {"ChkWholeWords", "chkWholeWords"},
        {"GrpDirection", "grpDirection"}, {"GrpFields", "grpFields"},
        {"GrpOptions", "grpOptions"},     {"GrpOrigin", "grpOrigin"},
        {"LblSearchText", "lblText"},     {"RbBackward", "rbBackward"},
        {"RbForward", "rbForward"},       {"RbFromBeginning", "rbBeginning"},
        {"RbFromCursor", "rbCursor"},
    };
    return entries;
}

// Item i is the default text of Entries()[i]; both lists hold thirteen items in the same order.
std::vector<std::string> TQvUserDialogInfo::DefaultTexts() {
    return {"Cl&ose",     "&Next",     "&Case sentitive", "&Whole words only", "Direction",   "&Search Field",
            "Options",    "Origin",    "&Text to find",   "&Backward",         "Forwar&d",    "From b&eginning",
            "&From cursor"};
}

// Looks the name up without regard to case; an unknown name gives an empty text.
std::string TQvUserDialogInfo::Text(const std::string& property) const {
    const auto& entries = Entries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (SameText(entries[i].Property, property)) return texts_[i];
    return {};
}

// An unknown name is ignored and leaves every text as it was.
void TQvUserDialogInfo::SetText(const std::string& property, const std::string& text) {
    const auto& entries = Entries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (SameText(entries[i].Property, property)) texts_[i] = text;
}

void TQvUserDialogInfo::Assign(const TPersistent* source) {
    if (const auto* other = dynamic_cast<const TQvUserDialogInfo*>(source)) {
        texts_ = other->texts_;
        return;
    }
    TPersistent::Assign(source);
}

// ---- TQvUserIntl --------------------------------------------------------------------

const TClassInfo& TQvUserIntl::StaticClass() {
    static const TClassInfo info = [] {
        // The factory lets streaming create the component from its class name.
        TClassInfo c("TQvUserIntl", &TComponent::StaticClass(), [](TComponent* o) { return new TQvUserIntl(o); });
        c.Add(ObjectProperty("DialogFont", &TQvUserIntl::DialogFont, &TQvUserIntl::SetDialogFont));
        c.Add(ObjectProperty("UserMessages", &TQvUserIntl::UserMessages, &TQvUserIntl::SetUserMessages));
        c.Add(ObjectProperty("UserDialogInfo", &TQvUserIntl::UserDialogInfo, &TQvUserIntl::SetUserDialogInfo));
        return c;
    }();
    return info;
}

// The messages, the caption texts and the font are owned here and freed with the component. The
// font starts as 9-point "MS Sans Serif".
TQvUserIntl::TQvUserIntl(TComponent* owner)
    : TComponent(owner),
      messages_(std::make_unique<TQvUserMessages>()),
      info_(std::make_unique<TQvUserDialogInfo>()),
      font_(std::make_unique<TFont>()) {
    font_->SetName("MS Sans Serif");
    font_->SetSize(9);
}

TQvUserIntl::~TQvUserIntl() = default;

void TQvUserIntl::SetDialogFont(const TFont* font) { font_->Assign(font); }

// Copies the contents of all three parts into this component's own objects; ownership is not
// shared.
void TQvUserIntl::Assign(const TPersistent* source) {
    if (const auto* other = dynamic_cast<const TQvUserIntl*>(source)) {
        font_->Assign(other->font_.get());
        messages_->Assign(other->messages_.get());
        info_->Assign(other->info_.get());
        return;
    }
    TComponent::Assign(source);
}

// ---- TfrmSearchDlg ------------------------------------------------------------------

const TClassInfo& TfrmSearchDlg::StaticClass() {
    // Only the class name and parent are registered, with no published properties.
    static const TClassInfo info("TfrmSearchDlg", &TForm::StaticClass());
    return info;
}

namespace {

// The owner frees the control, the parent displays it, and the name lets FindComponent and
// FormShow reach it later. Every control is placed this way with pixel bounds.
template <typename T>
T* Place(TComponent* owner, TWinControl* parent, const char* name, const std::string& caption, int left, int top,
         int width, int height) {
    T* control = new T(owner);
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    control->SetCaption(caption);
    return control;
}

}  // namespace

// search_ is not owned. The captions set here are the defaults; FormShow replaces them when a
// TQvUserIntl is attached.
TfrmSearchDlg::TfrmSearchDlg(TComponent* owner, TqvSearchDialog* search) : TForm(owner), search_(search) {
    SetName("frmSearchDlg");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetBorderIcons(TBorderIcons{TBorderIcon::biSystemMenu});
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poDesktopCenter);
    SetClientWidth(339);
    SetClientHeight(216);
    Font()->SetName("MS Sans Serif");

    lblText = Place<TLabel>(this, this, "lblText", "&Text to find", 8, 12, 72, 13);
    lblText->SetAlignment(TAlignment::taRightJustify);
    cbbText = Place<TComboBox>(this, this, "cbbText", "", 84, 8, 247, 21);
    cbbText->SetStyle(TComboBoxStyle::csSimple);
    lblText->SetFocusControl(cbbText);

    grpOptions = Place<TGroupBox>(this, this, "grpOptions", "Options", 8, 36, 157, 61);
    chkCase = Place<TQVCheckBox>(this, grpOptions, "chkCase", "&Case sentitive", 8, 16, 141, 17);
    chkWholeWords = Place<TQVCheckBox>(this, grpOptions, "chkWholeWords", "&Whole words only", 8, 36, 141, 17);

    grpFields = Place<TGroupBox>(this, this, "grpFields", "&Search Field", 174, 36, 157, 61);
    cbbFields = Place<TComboBox>(this, grpFields, "cbbFields", "", 8, 24, 141, 21);
    // Owner-drawn with fixed height; FormShow sets the item height from the font.
    cbbFields->SetStyle(TComboBoxStyle::csOwnerDrawFixed);
    cbbFields->OnChange = [this](TObject* s) { cbbFieldsChange(s); };

    grpDirection = Place<TGroupBox>(this, this, "grpDirection", "Direction", 8, 104, 157, 65);
    rbForward = Place<TQvRadioButton>(this, grpDirection, "rbForward", "Forwar&d", 8, 18, 141, 17);
    rbBackward = Place<TQvRadioButton>(this, grpDirection, "rbBackward", "&Backward", 8, 40, 141, 17);

    grpOrigin = Place<TGroupBox>(this, this, "grpOrigin", "Origin", 174, 104, 157, 65);
    rbCursor = Place<TQvRadioButton>(this, grpOrigin, "rbCursor", "&From cursor", 8, 18, 141, 17);
    rbBeginning = Place<TQvRadioButton>(this, grpOrigin, "rbBeginning", "From b&eginning", 8, 40, 141, 17);
    rbBeginning->OnClick = [this](TObject* s) { rbBeginningClick(s); };

    btnNext = Place<TButton>(this, this, "btnNext", "&Next", 174, 182, 75, 25);
    // Enter runs Next. Escape triggers btnClose, which ends the modal loop with mrCancel.
    btnNext->SetDefault(true);
    btnNext->OnClick = [this](TObject* s) { btnNextClick(s); };
    btnClose = Place<TButton>(this, this, "btnClose", "Cl&ose", 256, 182, 75, 25);
    btnClose->SetCancel(true);
    btnClose->SetModalResult(mrCancel);

    SetActiveControl(cbbText);
    OnShow = [this](TObject* s) { FormShow(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
}

// The combo shows labels, while fieldNames_ holds the field names at the same indexes. No
// selection, or an index outside the list, gives an empty name.
std::string TfrmSearchDlg::SelectedFieldName() const {
    const int index = cbbFields->ItemIndex();
    return index >= 0 && index < static_cast<int>(fieldNames_.size()) ? fieldNames_[index] : std::string();
}

// Clears and refills both parallel lists together. The first item is selected, so a non-empty list
// always has a field chosen.
void TfrmSearchDlg::SetFields(const std::vector<std::pair<std::string, std::string>>& labelsAndNames) {
    cbbFields->Items()->Clear();
    fieldNames_.clear();
    for (const auto& [label, name] : labelsAndNames) {
        cbbFields->Items()->Add(label);
        fieldNames_.push_back(name);
    }
    if (!fieldNames_.empty()) cbbFields->SetItemIndex(0);
}

// Matches without regard to case; when the name is absent the selection is left as it was.
bool TfrmSearchDlg::SelectField(const std::string& fieldName) {
    const auto it = std::find_if(fieldNames_.begin(), fieldNames_.end(),
                                 [&](const std::string& name) { return SameText(name, fieldName); });
    if (it == fieldNames_.end()) return false;
    cbbFields->SetItemIndex(static_cast<int>(it - fieldNames_.begin()));
    return true;
}

// Each entry's caption is set on the control of that name, and names with no matching control are
// skipped. The item height is the font's height for "A" plus 2, e.g. 13 gives 15. OnInitDialog
// runs last, so it sees the final captions and font.
void TfrmSearchDlg::FormShow(TObject*) {
    if (TQvUserIntl* intl = search_->UserIntl()) {
        Font()->Assign(intl->DialogFont());
        for (const TQvUserDialogInfo::TEntry& entry : TQvUserDialogInfo::Entries())
            if (auto* control = dynamic_cast<TControl*>(FindComponent(entry.Control)))
                control->SetCaption(intl->UserDialogInfo()->Text(entry.Property));
    }
    TCanvas measure;
    measure.Font()->Assign(cbbFields->Font());
    cbbFields->SetItemHeight(measure.TextHeight("A") + 2);
    if (search_->OnInitDialog) search_->OnInitDialog(search_, this);
}

void TfrmSearchDlg::FormActivate(TObject*) {
    // Puts the caret back in the search text each time the dialog becomes active.
    if (cbbText->CanFocus()) cbbText->SetFocus();
}

void TfrmSearchDlg::rbBeginningClick(TObject*) {
    // Keeps one of the two origin choices checked: clearing "from beginning" checks "from cursor".
    if (!rbBeginning->Checked()) rbCursor->SetChecked(true);
}

void TfrmSearchDlg::cbbFieldsChange(TObject*) {
    const int index = cbbFields->ItemIndex();
    // Does nothing without a handler or with no valid selection; otherwise reports both the field
    // name and its label.
    if (!search_->OnSelectField || index < 0 || index >= static_cast<int>(fieldNames_.size())) return;
    search_->OnSelectField(search_, this, fieldNames_[index], cbbFields->Items()->Strings(index));
}

// BeforeSearch runs first, so a handler can still change the boxes. The blank check runs only when
// messages are shown. CheckDataSet may throw before any record moves.
void TfrmSearchDlg::btnNextClick(TObject*) {
    if (search_->BeforeSearch) search_->BeforeSearch(search_, this);
    const std::string text = cbbText->Text();
    if (search_->ShowMessages() && text.empty()) {
        MessageDlg(search_->Messages()->SearchedTextBlank(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        cbbText->SetFocus();
        return;
    }
    search_->CheckDataSet();
    TwwDBGrid& grid = *search_->SearchGrid();
    const std::string field = SelectedFieldName();
    const TSearchDirection direction = rbBackward->Checked() ? TSearchDirection::sdBackward : TSearchDirection::sdForward;
    const bool whole = chkWholeWords->Checked(), caseSensitive = chkCase->Checked();
    // A "from beginning" search starts at the first record (or last, going backward), then
    // switches the origin to the cursor so the next click continues from the hit. A hit here
    // returns at once, before AfterSearch. A miss has restored the start record, so the search
    // repeats from there.
    if (rbBeginning->Checked()) {
        const bool found = TqvSearchDialog::Search(grid, field, text, true, direction, whole, caseSensitive);
        rbBeginning->SetChecked(false);
        rbCursor->SetChecked(true);
        if (found) return;
    }
    // Starts one record past the current one, so repeated clicks step from hit to hit.
    bool found = TqvSearchDialog::Search(grid, field, text, false, direction, whole, caseSensitive);
    if (search_->AfterSearch) search_->AfterSearch(search_, this, found);
    if (!found && search_->ShowMessages())
        MessageDlg(search_->Messages()->NotFoundText(text), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// ---- TqvSearchDialog ----------------------------------------------------------------

const TClassInfo& TqvSearchDialog::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TqvSearchDialog", &TComponent::StaticClass(), [](TComponent* o) { return new TqvSearchDialog(o); });
        c.Add(Property("Caption", &TqvSearchDialog::Caption, &TqvSearchDialog::SetCaption));
        c.Add(Property("CaseSensitive", &TqvSearchDialog::CaseSensitive, &TqvSearchDialog::SetCaseSensitive));
        c.Add(Property("WholeWordsOnly", &TqvSearchDialog::WholeWordsOnly, &TqvSearchDialog::SetWholeWordsOnly));
        c.Add(Property("ShowMessages", &TqvSearchDialog::ShowMessages, &TqvSearchDialog::SetShowMessages));
        return c;
    }();
    return info;
}

TqvSearchDialog::TqvSearchDialog(TComponent* owner)
    : TComponent(owner), messages_(std::make_unique<TQvUserMessages>()) {}

TqvSearchDialog::~TqvSearchDialog() = default;

// Registers for free notification with the new grid, after dropping the old one, so Notification
// clears the pointer when the grid is destroyed.
void TqvSearchDialog::SetSearchGrid(TwwDBGrid* grid) {
    if (grid_) RemoveFreeNotification(grid_);
    grid_ = grid;
    if (grid_) FreeNotification(grid_);
}

void TqvSearchDialog::SetUserIntl(TQvUserIntl* intl) {
    if (intl_) RemoveFreeNotification(intl_);
    intl_ = intl;
    if (intl_) FreeNotification(intl_);
}

// Only removals matter: a destroyed grid or TQvUserIntl stops being referenced.
void TqvSearchDialog::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    if (component == grid_) grid_ = nullptr;
    if (component == intl_) intl_ = nullptr;
}

TQvUserMessages* TqvSearchDialog::Messages() const noexcept {
    // The attached TQvUserIntl's messages take precedence over the component's own.
    return intl_ ? intl_->UserMessages() : messages_.get();
}

TDataSet* TqvSearchDialog::CheckDataSet() const {
    TDataSet* data = grid_ && grid_->DataSource() ? grid_->DataSource()->DataSet() : nullptr;
    // A missing grid, data source or dataset, or a closed dataset, raises ESearchError with the
    // messages' data set text.
    if (!data || !data->Active()) throw ESearchError(Messages()->DataSetMessage());
    return data;
}

void TqvSearchDialog::Execute() {
    // Checked before the form is built, so nothing is created for a closed dataset.
    TDataSet* data = CheckDataSet();
    TFormPtr<TfrmSearchDlg> form(NewForm<TfrmSearchDlg>(Application(), this));
    dialog_ = form.get();
    // dialog_ points at the form only while it is shown, and is cleared on every way out,
    // including exceptions.
    const TScopeGuard forget([this] { dialog_ = nullptr; });
    form->cbbText->SetText(searchText_);
    form->SetCaption(caption_);
    form->chkCase->SetChecked(caseSensitive_);
    form->chkWholeWords->SetChecked(wholeWords_);
    (direction_ == TSearchDirection::sdBackward ? form->rbBackward : form->rbForward)->SetChecked(true);
    (origin_ == TSearchOrigin::soFromBeginning ? form->rbBeginning : form->rbCursor)->SetChecked(true);

    // Lists only visible fields, the same ones Search counts to find the grid column.
    std::vector<std::pair<std::string, std::string>> lines;
    for (int i = 0; i < data->FieldCount(); ++i) {
        const TField* field = data->Fields(i);
        if (field->Visible()) lines.emplace_back(field->DisplayLabel(), field->FieldName());
    }
    // Sorted by the line's text: the label first, then the name after a tab.
    if (sortFields_ != TSearchSortFields::sfSortByFieldNo)
        std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
            // The key is label, tab, name, compared without regard to case. Equal labels are
            // ordered by name ("Name\tCODE1" before "Name\tCODE2"). The stable sort keeps dataset
            // order for equal keys. With sfSortByFieldNo the dataset order stays.
            return CompareText(a.first + '\t' + a.second, b.first + '\t' + b.second) < 0;
        });
    form->SetFields(lines);

    // Declared after the form, so it runs before the form is freed and saves the text the user
    // left in the box.
    const TScopeGuard keepText([this, &form] { searchText_ = form->cbbText->Text(); });
    form->ShowModal();
}

// The grid column is the count of visible fields before the target. Example: fields A (visible), B
// (hidden), C (visible) give C column 1. This relies on the grid showing the visible fields in
// dataset order.
bool TqvSearchDialog::Search(TwwDBGrid& grid, const std::string& fieldName, const std::string& text,
                             bool fromBeginning, TSearchDirection direction, bool wholeValue, bool caseSensitive) {
    TDataSet& data = *grid.DataSource()->DataSet();
    // Leaves any edit state before moving the cursor.
    data.CheckBrowseMode();
    const TField* target = data.FieldByName(fieldName);
    int column = 0;
    for (int i = 0; i < data.FieldCount() && data.Fields(i) != target; ++i)
        if (data.Fields(i)->Visible()) ++column;
    const TField* shownField = grid.Fields(column);

    const bool forward = direction == TSearchDirection::sdForward;
    // Screen updates pause during the walk. The bookmark guard is declared later, so it runs
    // first; the return to the start record then happens before one repaint.
    data.DisableControls();
    const TScopeGuard resume([&data] { data.EnableControls(); });
    const TBookmark start = data.GetBookmark();
    bool found = false;
    {
        TScopeGuard back([&data, start] {
            if (data.BookmarkValid(start)) data.GotoBookmark(start);
        });
        // The first step skips the current record. "From beginning" then moves to the first or
        // last record instead. On the last record going forward, the step sets Eof and the loop
        // does not run.
        data.MoveBy(forward ? 1 : -1);
        if (fromBeginning) forward ? data.First() : data.Last();
        while (!(forward ? data.Eof() : data.Bof())) {
            // Compares the grid's displayed text, formats included, not the raw field value.
            // Without a shown field the text is empty.
            const std::string shown = shownField ? TrimTrailing(grid.CellText(data.CurrentPosition(), shownField)) : "";
            if (Matches(text, shown, wholeValue, caseSensitive)) {
                found = true;
                break;
            }
            // A step that cannot move ends the loop even when Eof or Bof is not yet set.
            if (data.MoveBy(forward ? 1 : -1) == 0) break;
        }
        // On a hit the cursor stays on the found record; otherwise the guard returns to the start,
        // if that bookmark is still valid.
        if (found) back.Dismiss();
    }
    return found;
}

// ---- the record window ----------------------------------------------------------------

void SetupRecordWindowSearch(TqvSearchDialog& dialog, TQvUserIntl& intl) {
    // Silent, ignores case, matches substrings, searches forward from the cursor, and sorts the
    // field list by label.
    dialog.SetShowMessages(false);
    dialog.SetCaseSensitive(false);
    dialog.SetWholeWordsOnly(false);
    dialog.SetDirection(TSearchDirection::sdForward);
    dialog.SetOrigin(TSearchOrigin::soFromCursor);
    dialog.SetSortFields(TSearchSortFields::sfSortByFieldName);
    intl.DialogFont()->SetName("宋体");
    // A negative height sets the character height in pixels.
    intl.DialogFont()->SetHeight(-13);
    // Each text comes from the interface language's file, the Chinese one is
    // the default.
    const auto text = [](const char* key, const char* chinese) {
        // Reads the key from the "TfrmSearchDlg" section of the client language file; the given
        // text is returned when the key is absent.
        return ReadLangMessage(TDesignType::dtClient, "TfrmSearchDlg", key, chinese);
    };
    dialog.SetCaption(text("sCaption", "快速定位"));
    intl.UserMessages()->SetSearchedTextBlank(text("SearchedTextBlank", "查找的值不可为空。"));
    intl.UserMessages()->SetSearchedTextNotFound(text("SearchedTextNotFound", "\"%s\"没有找到"));
    TQvUserDialogInfo& info = *intl.UserDialogInfo();
    // The keys are the TQvUserDialogInfo property names, so SetText finds each one, and the same
    // key is read from the language file.
    for (const auto& [property, chinese] : std::initializer_list<std::pair<const char*, const char*>>{
             {"BtnClose", "关闭(&O)"},
             {"BtnNext", "下一个(&N)"},
             {"ChkCaseSentitive", "区分大小写(&C)"},
             {"ChkWholeWords", "全字匹配(&W)"},
             {"GrpDirection", "方向"},
             {"GrpFields", "字段(&S)"},
             {"GrpOptions", "选项"},
             {"GrpOrigin", "区域"},
             {"LblSearchText", "查找的值(&T)"},
             {"RbBackward", "向上(&B)"},
             {"RbForward", "向下(&D)"},
             {"RbFromCursor", "从当前位置查找(&F)"},
             {"RbFromBeginning", "从头开始查找(&E)"}})
        info.SetText(property, text(property, chinese));
    // Attached last, so Messages() and FormShow use these texts. This also registers for free
    // notification.
    dialog.SetUserIntl(&intl);
}

TwwDBGrid* GridOfControl(TControl* control) {
    // Starts at the control itself and climbs the parents; the first grid found wins, and nullptr
    // means none.
    for (TControl* c = control; c; c = c->Parent())
        if (auto* grid = dynamic_cast<TwwDBGrid*>(c)) return grid;
    return nullptr;
}
