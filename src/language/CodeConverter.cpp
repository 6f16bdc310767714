/*
 * Converts a window's texts, and the values passed between program, interface and database,
 * between Simplified (GB) and Traditional (Big5) script. The constructor creates the translator
 * that does this only when the configured interface mode is not 0. Every value method goes through
 * ConvertValue, which copies the variant and walks arrays recursively through ConvertInPlace.
 * ConvertForm visits the form's owned components and applies a fixed set of per-property steps
 * (fonts, caption, hint, items, lines, style, status panels). In mode 2 it then applies
 * class-specific steps, and ConvertFormExcept fills the exception list that ConvertForm checks
 * before those steps.
 */
#include "src/language/CodeConverter.h"

#include <algorithm>

#include "platform/classes/Collection.h"
#include "platform/classes/PropertyAccess.h"
#include "platform/classes/StringList.h"
#include "platform/core/Strings.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Grid.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/StringAlignGrid.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/TabSet.h"
#include "platform/vcl/TreeView.h"
#include "src/language/TranslatorU.h"
#include "src/server/VelmoraINI.h"

// One line of the exception list: a component name and the properties it keeps.
struct TCodeConverter::ExceptLine {
    // Compared with component names without regard to case in FindException, where the first
    // matching line wins.
    std::string name;
    // Property names this component keeps unconverted, taken by ConvertFormExcept from the
    // elements after the name.
    std::vector<std::string> keep;
    // A line with no property names keeps every text of its component.
    bool KeepsAll() const noexcept { return keep.empty(); }
    // A linear search that ignores case; ConvertForm asks only with the fixed names Caption, Hint,
    // Font, TitleFont, Items, Lines, Style and Panels.
    bool Keeps(std::string_view property) const noexcept {
        for (const std::string& p : keep)
            if (SameText(p, property)) return true;
        return false;
    }
};

namespace {

// The face that SetModeFont gives every font it changes, whatever the character set.
constexpr const char* kModeFontName = "SimSun";

// The recursive worker of ConvertValue. Clear and dispatch values stay as they are, arrays are
// converted element by element in place, and any other scalar is turned into text first, so a
// number comes back as its converted string. Direction 1 runs Big5 to GB and every other value
// runs GB to Big5, so callers must filter directions first, as ConvertValue does.
void ConvertInPlace(const TTranslator& translator, int direction, Variant& value) {
    if (value.IsClear() || value.IsDispatch()) return;
    if (value.IsArray()) {
        for (Variant& element : value.MutableElements()) ConvertInPlace(translator, direction, element);
        return;
    }
    const std::string text = value.AsString();
    value = Variant(direction == 1 ? translator.BIG5toGB(text) : translator.GBtoBIG5(text));
}

// ---- per-property steps: each works only when the component has the property ----

// The converted text, or the same text when the conversion leaves it alone.
std::string Converted(const TCodeConverter& converter, int mode, const std::string& text) {
    // Goes through ConvertValue, so without a translator, or with a mode other than 1 or 2, the
    // text comes back unchanged.
    return converter.ConvertValue(mode, Variant(text)).AsString();
}

// Writes only settable string properties and skips empty text. The setter is called only when
// conversion changed the text, so components that need no change get no setter call.
void ConvertTextProperty(const TCodeConverter& converter, TObject* object, std::string_view name, int mode) {
    const TPropInfo* prop = GetPropInfo(object, name);
    if (!prop || prop->Kind() != TTypeKind::tkString || !prop->Set) return;
    const std::string text = prop->Get(*object).AsString();
    if (text.empty()) return;
    std::string converted = Converted(converter, mode, text);
    if (converted != text) prop->Set(*object, Variant(std::move(converted)));
}

// Converts the whole list as one joined text rather than line by line, and reassigns it only when
// something changed; a null or empty list is skipped.
void ConvertLines(const TCodeConverter& converter, TStrings* lines, int mode) {
    if (!lines || lines->Count() == 0) return;
    const std::string text = lines->Text();
    const std::string converted = Converted(converter, mode, text);
    if (converted != text) lines->SetText(converted);
}

// Null when the property is missing or holds an object that is not a string list.
TStrings* StringsProperty(TObject* object, std::string_view name) {
    return dynamic_cast<TStrings*>(GetObjectProp(object, name));
}

// Edits, memos and combo boxes show their Text as Caption; that is data or typed
// input, never a program text, so they have no caption to convert. Edits that
// publish a Caption of their own (their caption label) have one.
void ConvertCaption(const TCodeConverter& converter, TComponent* c, int mode) {
    // Skips edit controls whose Caption property info is the very one TControl declares, compared
    // by pointer. An edit class that publishes its own Caption has a different TPropInfo, so its
    // caption is converted.
    if (dynamic_cast<TCustomEdit*>(c) && GetPropInfo(c, "Caption") == TControl::StaticClass().FindProp("Caption"))
        return;
    ConvertTextProperty(converter, c, "Caption", mode);
}

void ConvertHint(const TCodeConverter& converter, TComponent* c, int mode) {
    // Each property goes through ConvertTextProperty, which ignores it when the component lacks it
    // or it is not a settable string.
    ConvertTextProperty(converter, c, "Hint", mode);
    ConvertTextProperty(converter, c, "ButtonHint", mode);
}

void ConvertFont(TComponent* c, std::string_view name, int mode) {
    // Fonts are not converted as text; SetModeFont only sets the face and the mode's character
    // set.
    if (auto* font = dynamic_cast<TFont*>(GetObjectProp(c, name))) TCodeConverter::SetModeFont(mode, font);
}

// A combo box of the toolkit's own kind (data-aware ones keep their value instead).
TCustomComboBox* StandardComboBox(TComponent* c) {
    auto* combo = dynamic_cast<TCustomComboBox*>(c);
    // Combo boxes derived from TwwDBCustomComboBox are excluded by class name, so they get neither
    // the ItemIndex restore nor the owner-drawn style of ConvertStandardComboBox.
    return combo && !combo->ClassType().InheritsFrom("TwwDBCustomComboBox") ? combo : nullptr;
}
bool IsStandardComboBox(TComponent* c) { return StandardComboBox(c) != nullptr; }

bool HasItems(TComponent* c) {
    const TStrings* items = StringsProperty(c, "Items");
    return items && items->Count() > 0;
}

int ItemIndexOf(const TComponent* c) { return static_cast<int>(GetPropValue(c, "ItemIndex").AsInteger()); }
void SetItemIndexOf(TComponent* c, int index) { TrySetPropValueByPath(c, "ItemIndex", Variant(index)); }

void ConvertItems(const TCodeConverter& converter, TComponent* c, int mode) {
    TStrings* items = StringsProperty(c, "Items");
    if (!items) return;
    // The ItemIndex of a standard combo box is read before its items are replaced and written back
    // afterwards, so index 3 stays 3. Other components with Items get no such restore.
    const bool keepIndex = IsStandardComboBox(c) && items->Count() > 0;
    const int index = keepIndex ? ItemIndexOf(c) : -1;
    ConvertLines(converter, items, mode);
    if (keepIndex) SetItemIndexOf(c, index);
}

void ConvertLinesProperty(const TCodeConverter& converter, TComponent* c, int mode) {
    ConvertLines(converter, StringsProperty(c, "Lines"), mode);
}

// Sets an enumeration property to another element, by the elements' names.
void ReplaceEnum(TComponent* c, const TPropInfo& prop, std::initializer_list<std::pair<const char*, const char*>> map) {
    // Reads the element name of the current ordinal, then sets the first mapping whose source name
    // matches; a value not in the map is left unchanged.
    const std::string current = prop.Type->EnumName(prop.Get(*c).AsInteger());
    for (const auto& [from, to] : map)
        if (current == from) {
            SetPropValue(c, prop.Name, Variant(to));
            return;
        }
}

void ConvertStyle(TComponent* c, int mode) {
    // Mode 0 keeps the original style; any other mode makes standard combo and list boxes
    // owner-drawn.
    if (mode == 0) return;
    const TPropInfo* prop = GetPropInfo(c, "Style");
    if (!prop || prop->Kind() != TTypeKind::tkEnumeration || !prop->Set) return;
    const std::string& type = prop->Type->Name();
    if (type == "TComboBoxStyle") {
        const bool keepIndex = IsStandardComboBox(c) && HasItems(c);
        const int index = keepIndex ? ItemIndexOf(c) : -1;
        // csDropDown becomes csOwnerDrawVariable and csDropDownList becomes csOwnerDrawFixed;
        // csSimple and the owner-drawn styles are left alone.
        ReplaceEnum(c, *prop, {{"csDropDown", "csOwnerDrawVariable"}, {"csDropDownList", "csOwnerDrawFixed"}});
        // The saved index is written back only when the style change left no selection (ItemIndex
        // below 0).
        if (keepIndex && ItemIndexOf(c) < 0) SetItemIndexOf(c, index);
    } else if (type == "TListBoxStyle") {
        ReplaceEnum(c, *prop, {{"lbStandard", "lbOwnerDrawFixed"}});
    }
}

void ConvertPanels(const TCodeConverter& converter, TComponent* c, int mode) {
    // Only a class-typed Panels property whose class derives from TStatusPanels is handled, so
    // other collections named Panels are untouched; each panel's Text is converted in turn.
    const TPropInfo* prop = GetPropInfo(c, "Panels");
    if (!prop || prop->Kind() != TTypeKind::tkClass || !prop->ObjectClass() ||
        !prop->ObjectClass()->InheritsFrom("TStatusPanels"))
        return;
    auto* panels = dynamic_cast<TCollection*>(prop->GetObject(*c));
    if (!panels) return;
    for (int i = 0; i < panels->Count(); ++i) ConvertTextProperty(converter, panels->Items(i), "Text", mode);
}

// ---- class-specific steps (GB to Big5 only) ----

void ConvertEachLine(const TCodeConverter& converter, TStrings* lines) {
    if (!lines) return;
    for (int i = 0; i < lines->Count(); ++i) {
        const std::string& line = lines->Strings(i);
        if (line.empty()) continue;
        // Unlike ConvertLines, this converts each non-empty line on its own, always GB to Big5,
        // and writes back only the lines that changed.
        std::string converted = Converted(converter, 2, line);
        if (converted != line) lines->SetStrings(i, converted);
    }
}

// A tab set's tabs, converted as one text; the chosen tab stays.
void ConvertTabSet(const TCodeConverter& converter, TTabSet* tabs) {
    // The tab index is read before the tabs text is replaced and set again afterwards, so the same
    // tab stays chosen.
    const int index = tabs->TabIndex();
    ConvertLines(converter, tabs->Tabs(), 2);
    tabs->SetTabIndex(index);
}

void ConvertStandardComboBox(TCustomComboBox* combo) {
    // csSimple keeps its style; every other style becomes csOwnerDrawFixed, including
    // csOwnerDrawVariable set earlier by ConvertStyle. A list that has items but no selection then
    // selects item 0.
    if (combo->Style() != TComboBoxStyle::csSimple) combo->SetStyle(TComboBoxStyle::csOwnerDrawFixed);
    if (combo->Items()->Count() > 0 && combo->ItemIndex() < 0) combo->SetItemIndex(0);
}

// Shared by the list, tree and grid steps. Empty text is skipped, and the setter lambda runs only
// when GB to Big5 changed the text.
void ConvertText(const TCodeConverter& converter, const std::string& text, auto&& set) {
    if (text.empty()) return;
    std::string converted = Converted(converter, 2, text);
    if (converted != text) set(std::move(converted));
}

// Column captions, item captions and the sub-items that have a column; sub-items
// beyond the last column are never shown.
void ConvertListView(const TCodeConverter& converter, TListView* view) {
    TListColumns* columns = view->Columns();
    for (int c = 0; c < columns->Count(); ++c) {
        TListColumn* column = columns->Items(c);
        ConvertText(converter, column->Caption(), [&](std::string t) { column->SetCaption(t); });
    }
    for (int i = 0; i < view->ItemCount(); ++i) {
        TListItem* item = view->Items(i);
        ConvertText(converter, item->Caption(), [&](std::string t) { item->SetCaption(t); });
        TStrings* subItems = item->SubItems();
        // Sub-item s shows in column s+1, so only Columns−1 sub-items are converted. With 4
        // columns and 5 sub-items, sub-items 0 to 2 are converted; with no columns the limit is −1
        // and none are.
        const int shown = std::min(subItems->Count(), columns->Count() - 1);
        for (int s = 0; s < shown; ++s)
            ConvertText(converter, subItems->Strings(s), [&](std::string t) { subItems->SetStrings(s, t); });
    }
}

// The range and multi-select panel, through its published texts and the list
// views it owns.
void ConvertSelectPanel(const TCodeConverter& converter, TComponent* panel) {
    // Each list is converted line by line; a missing list is skipped inside ConvertEachLine.
    ConvertEachLine(converter, StringsProperty(panel, "ChildHints"));
    ConvertEachLine(converter, StringsProperty(panel, "BeginWords"));
    ConvertEachLine(converter, StringsProperty(panel, "FinalWords"));
    ConvertTextProperty(converter, panel, "HintWord", 2);
    // Only list views the panel owns directly are converted.
    for (int i = 0; i < panel->ComponentCount(); ++i)
        if (auto* view = dynamic_cast<TListView*>(panel->Components(i))) ConvertListView(converter, view);
}

void ConvertTreeView(const TCodeConverter& converter, TTreeView* tree) {
    TTreeNodes* nodes = tree->Items();
    // GetFirstNode followed by GetNext visits every node of the tree, children included.
    for (TTreeNode* node = nodes->GetFirstNode(); node; node = node->GetNext())
        ConvertText(converter, node->Text(), [&](std::string t) { node->SetText(t); });
}

void ConvertStringGrid(const TCodeConverter& converter, TStringGrid* grid) {
    // Every cell is converted, fixed rows and columns included, row by row.
    for (int row = 0; row < grid->RowCount(); ++row)
        for (int col = 0; col < grid->ColCount(); ++col)
            ConvertText(converter, grid->Cells(col, row), [&](std::string t) { grid->SetCells(col, row, t); });
}

// The settings of one cell, row or column: its own font takes the mode's, its own
// pick list is converted as one text.
void ConvertCellSettings(const TCodeConverter& converter, TCellSettings* settings) {
    if (!settings) return;
    // SetModeFont returns on a null font, so settings without their own font stay without one;
    // mode 2 gives CHINESEBIG5_CHARSET.
    TCodeConverter::SetModeFont(2, settings->OwnFont());
    ConvertLines(converter, settings->OwnPickList(), 2);
}

// The aligned grid: every cell's text and hint, and the fonts and pick lists of
// cells, rows and columns that have their own.
void ConvertAlignGrid(const TCodeConverter& converter, TStringAlignGrid* grid) {
    // The cell texts go through the plain grid step first. Then come the per-cell settings that
    // exist (a null from FindCellSettings means none), and last the row and column settings.
    ConvertStringGrid(converter, grid);
    for (int row = 0; row < grid->RowCount(); ++row)
        for (int col = 0; col < grid->ColCount(); ++col)
            if (TCellSettings* cell = grid->FindCellSettings(col, row)) {
                ConvertText(converter, cell->Hint, [&](std::string t) { cell->Hint = std::move(t); });
                ConvertCellSettings(converter, cell);
            }
    for (int row = 0; row < grid->RowCount(); ++row) ConvertCellSettings(converter, grid->FindRowSettings(row));
    for (int col = 0; col < grid->ColCount(); ++col) ConvertCellSettings(converter, grid->FindColSettings(col));
}

}  // namespace

// ---- the component ----------------------------------------------------------------

const TClassInfo& TCodeConverter::StaticClass() {
    // Built once, on first call. It registers the factory that creates the component by class name
    // and publishes DesignType through its getter and setter.
    static const TClassInfo info = [] {
        TClassInfo c("TCodeConverter", &TComponent::StaticClass(),
                     [](TComponent* owner) { return new TCodeConverter(owner); });
        c.Add(TypedProperty("DesignType", DesignTypeType(), &TCodeConverter::DesignType,
                            &TCodeConverter::SetDesignType));
        return c;
    }();
    return info;
}

TCodeConverter::TCodeConverter(TComponent* owner) : TComponent(owner) {
    // The configuration is read only here, so later changes to it reach only converters created
    // afterwards.
    const TVelmoraIniC config;
    sysCodePage_ = config.SysCodePage();
    uiCodePage_ = config.UICodePage();
    dbCodePage_ = config.DBCodePage();
    uiConvertMode_ = config.UIConvertMode();
    dbConvertMode_ = config.DBConvertMode();
    // Only a nonzero interface mode creates the translator. With mode 0 every conversion below
    // returns its input, database conversions included, even under a nonzero DBConvertMode.
    if (uiConvertMode_ != 0) translator_ = std::make_unique<TTranslator>();
}

TCodeConverter::~TCodeConverter() = default;

// ---- values -----------------------------------------------------------------------

Variant TCodeConverter::ConvertValue(int direction, const Variant& value) const {
    Variant result = value;
    // Directions other than 1 and 2, such as 0 or the interface mode 4 passed by ProgramToUI,
    // return the copy unchanged.
    if ((direction == 1 || direction == 2) && translator_) ConvertInPlace(*translator_, direction, result);
    return result;
}

// The interface mode doubles as the direction: mode 2 converts GB to Big5, modes 0 and 4 leave
// text alone, and mode 1 would convert Big5 to GB.
Variant TCodeConverter::ProgramToUI(const Variant& value) const { return ConvertValue(uiConvertMode_, value); }

Variant TCodeConverter::UIToProgram(const Variant& value) const noexcept {
    try {
        // Only mode 2 is reversed; any exception from the translator is swallowed and the original
        // value is returned.
        return uiConvertMode_ == 2 ? ConvertValue(1, value) : value;
    } catch (...) {
        return value;
    }
}

// DBConvertMode 1 runs Big5 to GB and mode 2 runs GB to Big5; UIToDB applies the opposite
// direction for each.
Variant TCodeConverter::DBToUI(const Variant& value) const { return ConvertValue(dbConvertMode_, value); }

Variant TCodeConverter::UIToDB(const Variant& value) const noexcept {
    try {
        if (dbConvertMode_ == 1) return ConvertValue(2, value);
        if (dbConvertMode_ == 2) return ConvertValue(1, value);
        return value;
    } catch (...) {
        return value;
    }
}

std::string TCodeConverter::Big5ToGB(std::string_view text) const {
    // Empty text, or no translator, returns a copy of the input.
    if (text.empty() || !translator_) return std::string(text);
    return translator_->BIG5toGB(text);
}

std::string TCodeConverter::GBToBig5(std::string_view text) const {
    if (text.empty() || !translator_) return std::string(text);
    return translator_->GBtoBIG5(text);
}

// ---- windows ----------------------------------------------------------------------

void TCodeConverter::SetModeFont(int mode, TFont* font) {
    if (!font) return;
    // Mode 0 still sets a GB font, so with mode 0 the dialog in ShowMessageDlg gets one. Both
    // branches give the same face and differ only in character set.
    switch (mode) {
        case 0: case 1: case 4:
            font->SetName(kModeFontName);
            font->SetCharset(GB2312_CHARSET);
            break;
        case 2: case 3:
            font->SetName(kModeFontName);
            font->SetCharset(CHINESEBIG5_CHARSET);
            break;
        default:
            break;
    }
}

void TCodeConverter::ConvertFormCaption(TCustomForm* form) const {
    // Only a system code page of exactly "950" converts. The caption goes GB to Big5 through
    // ConvertValue, so it is unchanged without a translator.
    if (!form || sysCodePage_ != "950") return;
    form->SetCaption(ConvertValue(2, Variant(form->Caption())).AsString());
}

const TCodeConverter::ExceptLine* TCodeConverter::FindException(std::string_view componentName) const {
    // The first match wins, so a name listed twice uses its first line.
    for (const ExceptLine& line : exceptList_)
        if (SameText(line.name, componentName)) return &line;
    return nullptr;
}

void TCodeConverter::ConvertFormExcept(TCustomForm* form, const Variant& list, bool includeGridsAndTrees) {
    // Without a translator the previous exception list is left as it was and nothing is converted.
    if (!translator_) return;
    // Rebuilt on every call. The list stays on the converter afterwards, but only ConvertForm
    // calls with useExceptList set consult it.
    exceptList_.clear();
    if (list.IsArray()) {
        for (const Variant& element : list.Elements()) {
            ExceptLine line;
            // An array element gives a name plus kept properties, and an empty array is skipped. A
            // scalar element gives a name with no properties, which keeps everything.
            if (element.IsArray()) {
                const std::vector<Variant>& fields = element.Elements();
                if (fields.empty()) continue;
                line.name = fields.front().AsString();
                for (size_t i = 1; i < fields.size(); ++i) line.keep.push_back(fields[i].AsString());
            } else {
                line.name = element.AsString();
            }
            exceptList_.push_back(std::move(line));
        }
    }
    ConvertForm(form, true, includeGridsAndTrees);
}

namespace {
TCodeConverter::TFormObserver& FormObserver() {
    // One observer for the whole process, shared by every converter; it stays empty until
    // SetFormObserver installs one.
    static TCodeConverter::TFormObserver observer;
    return observer;
}
}  // namespace

TCodeConverter::TFormObserver TCodeConverter::SetFormObserver(TFormObserver observer) {
    // The swap leaves the old observer in the parameter, which is returned so the caller can put
    // it back later.
    std::swap(FormObserver(), observer);
    return observer;
}

void TCodeConverter::ConvertForm(TCustomForm* form, bool useExceptList, bool includeGridsAndTrees) {
    if (!translator_ || !form) return;
    // Called before the caption, hints or fonts of the form change.
    if (FormObserver()) FormObserver()(*form);
    const int mode = uiConvertMode_;
    ConvertFormCaption(form);
    ConvertHint(*this, form, mode);
    // Screen fonts are process-wide, so each ConvertForm call sets them again for the mode.
    SetModeFont(mode, Screen()->IconFont());
    SetModeFont(mode, Screen()->HintFont());
    SetModeFont(mode, Screen()->MenuFont());
    // The hint window takes the hint font when hints are switched on again.
    if (Application()->ShowHint()) {
        Application()->SetShowHint(false);
        Application()->SetShowHint(true);
    }
    if (mode == 0) return;

    // Only components the form itself owns are visited.
    for (int i = 0; i < form->ComponentCount(); ++i) {
        TComponent* c = form->Components(i);
        if (useExceptList) {
            // A listed component first stops following its parent's font. Then each step runs
            // unless its property name is on the line, and the class-specific steps below are
            // skipped for it.
            if (const ExceptLine* line = FindException(c->Name())) {
                TrySetPropValueByPath(c, "ParentFont", Variant(false));
                // A name-only line keeps all texts and fonts, although ParentFont has already been
                // turned off.
                if (line->KeepsAll()) continue;
                if (!line->Keeps("Caption")) ConvertCaption(*this, c, mode);
                if (!line->Keeps("Hint")) ConvertHint(*this, c, mode);
                if (!line->Keeps("Font")) ConvertFont(c, "Font", mode);
                if (!line->Keeps("TitleFont")) ConvertFont(c, "TitleFont", mode);
                if (!line->Keeps("Items")) ConvertItems(*this, c, mode);
                if (!line->Keeps("Lines")) ConvertLinesProperty(*this, c, mode);
                if (!line->Keeps("Style")) ConvertStyle(c, mode);
                if (!line->Keeps("Panels")) ConvertPanels(*this, c, mode);
                continue;
            }
        }
        ConvertFont(c, "Font", mode);
        ConvertFont(c, "TitleFont", mode);
        ConvertCaption(*this, c, mode);
        ConvertHint(*this, c, mode);
        ConvertItems(*this, c, mode);
        ConvertLinesProperty(*this, c, mode);
        ConvertStyle(c, mode);
        ConvertPanels(*this, c, mode);

        // Tab sets are converted only in mode 2; menus become owner-drawn in every mode that
        // reaches here.
        if (auto* tabs = dynamic_cast<TTabSet*>(c); tabs && mode == 2) ConvertTabSet(*this, tabs);
        if (auto* menu = dynamic_cast<TMenu*>(c)) menu->SetOwnerDraw(true);

        // Everything below applies only to GB to Big5 display.
        if (mode != 2) continue;
        const TClassInfo& cls = c->ClassType();
        if (auto* view = dynamic_cast<TListView*>(c)) ConvertListView(*this, view);
        if (cls.InheritsFrom("TSelectPanel")) ConvertSelectPanel(*this, c);
        // Runs after ConvertStyle, so a csDropDown box first becomes csOwnerDrawVariable and then
        // csOwnerDrawFixed.
        if (TCustomComboBox* combo = StandardComboBox(c)) ConvertStandardComboBox(combo);
        if (cls.InheritsFrom("TDBNavigator")) ConvertEachLine(*this, StringsProperty(c, "Hints"));
        // Trees and grids are converted only when the caller asks for them.
        if (!includeGridsAndTrees) continue;
        if (auto* tree = dynamic_cast<TTreeView*>(c)) ConvertTreeView(*this, tree);
        // The aligned grid is tested first because it is also a string grid. Its own step already
        // converts the cells, so the else keeps the plain grid step from running a second time.
        if (auto* alignGrid = dynamic_cast<TStringAlignGrid*>(c))
            ConvertAlignGrid(*this, alignGrid);
        else if (auto* grid = dynamic_cast<TStringGrid*>(c))
            ConvertStringGrid(*this, grid);
    }
}

// ---- messages ---------------------------------------------------------------------

int TCodeConverter::ShowMessageDlg(const std::string& text, TMsgDlgType type, const TMsgDlgButtons& buttons) {
    if (text.empty()) return 0;
    std::string shown = text;
    // Six trailing blanks widen GB dialogs so that the text is not cut at the right edge.
    if (uiCodePage_ == "936" || sysCodePage_ == "936") shown += "      ";
    TFormPtr<TForm> dialog(CreateMessageDialog(shown, type, buttons));
    // Only an owner that is a form lends the dialog its caption, after a minimised owner is
    // restored to normal.
    if (auto* owner = dynamic_cast<TCustomForm*>(Owner())) {
        if (owner->WindowState() == TWindowState::wsMinimized) owner->SetWindowState(TWindowState::wsNormal);
        dialog->SetCaption(owner->Caption());
    }
    // The dialog's font follows the interface mode; mode 2, for example, gives
    // CHINESEBIG5_CHARSET.
    SetModeFont(uiConvertMode_, dialog->Font());
    return dialog->ShowModal();
}
