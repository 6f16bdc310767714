/*
 * Colours grid cells and controls for each record of a window's main dataset. An XML rule
 * document, read per program from the server, names the components and grid columns to colour,
 * each with its conditions. A colour dataset beside the main one holds, for each record and
 * component or column, a style text such as "bkcolor=255;colorx=0;bold=Y". TColorComponents parses
 * the rules. ApplyRecord paints the controls for the current record, saving and restoring their
 * own colours. CellColors paints grid cells, with whole-row styles kept per main-dataset position
 * in TRowMemo. The free functions build and run the filter condition from the selected conditions
 * and draw the owner-drawn condition menu.
 */
#include "src/display/libColormanage.h"

#include <charconv>
#include <unordered_map>

#include "platform/classes/PropertyAccess.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Strings.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/DBGrid.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Menus.h"
#include "platform/xml/XmlDocument.h"
#include "src/language/CodeConverter.h"
#include "src/lib/SqlLiteral.h"
#include "src/server/Brokers.h"

const char* const kColorXmlError = "颜色管理xml格式错误";
const char* const kColorFilterError = "颜色筛选出错！！";

// ---- the colour style text -------------------------------------------------

bool ReadColorStyle(const std::string& spec, const std::string& name, std::string& value) {
    // Finds the first "name=" anywhere in the text; the value runs to the next ';' or to the end.
    // In "bkcolor=255;bold=Y", bkcolor reads "255" and bold reads "Y".
    const std::string key = name + "=";
    const size_t at = spec.find(key);
    if (at == std::string::npos) return false;
    const size_t begin = at + key.size();
    const size_t end = spec.find(';', begin);
    value = spec.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    // A lone quote counts as no value, but `value` still holds it.
    return value != "'";
}

TColor ColorNumber(const std::string& text) {
    const std::string trimmed = Trim(text);
    int64_t number = 0;
    const char* first = trimmed.data();
    const char* last = first + trimmed.size();
    const auto [end, error] = std::from_chars(first, last, number);
    // Accepts only a whole trimmed integer from INT32_MIN to UINT32_MAX. "-1" and "4294967295"
    // both become 0xFFFFFFFF through the unsigned cast, while "12a" or an empty text throws
    // EConvertError.
    if (trimmed.empty() || error != std::errc() || end != last || number < INT32_MIN || number > UINT32_MAX)
        throw EConvertError("'" + text + "' is not a valid integer value");
    return static_cast<TColor>(static_cast<uint32_t>(number));
}

TColor ComplementColor(TColor color) noexcept {
    // System colours are turned into RGB first and the top byte is dropped. For example, 0x0000FF
    // gives 0xFFFF00.
    const uint32_t rgb = static_cast<uint32_t>(ColorToRGB(color)) & 0xFFFFFF;
    return static_cast<TColor>(0xFFFFFF - rgb);
}

namespace {

bool StyleFlag(const std::string& spec, const char* name) {
    std::string value;
    // Only the exact value "Y" sets a flag; "y" or "Yes" do not.
    return ReadColorStyle(spec, name, value) && value == "Y";
}

void AddFontStyles(const std::string& spec, TFont& font) {
    // Adds to the font's existing styles and never removes one.
    TFontStyles style = font.Style();
    if (StyleFlag(spec, "bold")) style.Include(TFontStyle::fsBold);
    if (StyleFlag(spec, "italic")) style.Include(TFontStyle::fsItalic);
    font.SetStyle(style);
}

// Null unless the component's Font property holds a TFont.
TFont* FontOf(TComponent* component) { return dynamic_cast<TFont*>(GetObjectProp(component, "Font")); }

std::vector<std::string> KeyNames(const std::string& keyList) {
    std::vector<std::string> names;
    // Names are trimmed and blank entries skipped: " a, ,b" gives "a" and "b".
    for (const std::string& name : SplitString(keyList, ','))
        if (!Trim(name).empty()) names.push_back(Trim(name));
    return names;
}

// The name a column rule of the body section gives a drawn field.
std::string ColumnNameOf(const TField& field) { return field.Name().empty() ? field.FieldName() : field.Name(); }

}  // namespace

// ---- the rules ---------------------------------------------------------------------

std::string LoadColorRuleText(TBrokers& brokers, const std::string& programId) {
    // Asks the server, through SimpleSql, for NH003 of the row whose NH001 is the quoted,
    // upper-cased program id.
    const Variant rows = brokers.CallCounter(
        "SimpleSql", Variant::ArrayOf({"SELECT NH003 FROM $$ADMNH WHERE NH001 = " + QuotedStr(UpperCase(programId)),
                                       "NH003", brokers.DatabaseName, "N"}));
    // Anything but a non-empty one-dimensional array of rows gives an empty text. Otherwise the
    // result is the first column of the first row.
    if (!rows.IsArray() || rows.DimCount() != 1 || rows.Count() == 0) return {};
    const Variant& row = rows[rows.LowBound()];
    if (!row.IsArray() || row.Count() == 0) return {};
    return row[row.LowBound()].AsString();
}

const TClassInfo& TColorCondition::StaticClass() {
    static const TClassInfo info("TColorCondition", &TCollectionItem::StaticClass());
    return info;
}

// Copies the five fields when the source is another TColorCondition; any other source goes to the
// base class.
void TColorCondition::Assign(const TPersistent* source) {
    if (const auto* other = dynamic_cast<const TColorCondition*>(source)) {
        Value = other->Value;
        ColorX = other->ColorX;
        BkColor = other->BkColor;
        Caption = other->Caption;
        Selected = other->Selected;
        return;
    }
    TCollectionItem::Assign(source);
}

const TClassInfo& TColorConditions::StaticClass() {
    static const TClassInfo info("TColorConditions", &TCollection::StaticClass());
    return info;
}

const TClassInfo& TColorComponent::StaticClass() {
    static const TClassInfo info("TColorComponent", &TCollectionItem::StaticClass());
    return info;
}

// Each component owns its conditions, and a font that keeps the control's own colour and styles
// between records.
TColorComponent::TColorComponent(TCollection* collection)
    : TCollectionItem(collection),
      conditions_(std::make_unique<TColorConditions>(this)),
      savedFont_(std::make_unique<TFont>()) {}

TColorComponent::~TColorComponent() = default;

const TClassInfo& TColorComponents::StaticClass() {
    static const TClassInfo info("TColorComponents", &TCollection::StaticClass());
    return info;
}

// The whole-row colours of painted records by their position in the main
// dataset. Links to the main and the colour dataset forget them all whenever
// either one changes (opened, closed, reloaded, sorted, edited, posted); moving
// the cursor changes no record's colours and keeps them.
//
// A screen of new rows (paging down) must cost little more than painting it
// plainly: the few distinct colour style texts are read once each and every row
// keeps only the number of its styles.
struct TColorComponents::TRowMemo {
    // A data link that clears the memo's Valid flag on every dataset notification except
    // scrolling.
    class TWatch : public TDataLink {
    public:
        explicit TWatch(bool& valid) : valid_(valid) {}

    protected:
        void ActiveChanged() override { valid_ = false; }
        void DataSetChanged() override { valid_ = false; }
        void DataSetScrolled(int) override {}
        void EditingChanged() override { valid_ = false; }
        void LayoutChanged() override { valid_ = false; }
        void RecordChanged(TField*) override { valid_ = false; }

    private:
        bool& valid_;
    };

    // kUnknown marks a position not looked up yet; kPlain is the index of the empty style list.
    static constexpr int kUnknown = -1, kPlain = 0;
    // More distinct style texts than any set of conditions gives: start afresh.
    static constexpr size_t kMaxStyles = 4096;
    bool Valid = false;
    const TwwDBGrid* Grid = nullptr;
    std::string KeyList;
    std::vector<int> RowStyle;                      // by main position: index into Styles
    std::vector<std::vector<TCellStyle>> Styles;    // [kPlain] is empty
    std::unordered_map<std::string, int> StyleOfText;
    std::vector<TCellStyle> Scratch;
    TDataSource MainSource{nullptr}, ColorSource{nullptr};
    // Declared after Valid, so the references the watches hold point at a flag that is already
    // constructed.
    TWatch MainWatch{Valid}, ColorWatch{Valid};

    TRowMemo() {
        // Each watch listens through its own data source, so following other datasets only means
        // swapping the sources' datasets in Check.
        MainWatch.SetDataSource(&MainSource);
        ColorWatch.SetDataSource(&ColorSource);
    }
    // The fields, resolved once after each fresh start: the main record's keys,
    // the colour rows' keys and the grid's column; and how many whole-row rules
    // the grid has (each reads the grid's column).
    bool Resolved = false;
    std::vector<const TField*> MainKeys, ColorKeys;
    const TField* GridColumn = nullptr;
    size_t RowRules = 0;

    // The grid's colour text for the record at `position` of the main dataset:
    // the colour row at the same position when its keys match, else the one the
    // keys locate. False when there is none.
    bool FindStyle(TDataSet& colors, int position, std::string& spec) {
        // With no grid column, no keys, or a key missing on either side, no style is found.
        if (!GridColumn || MainKeys.empty()) return false;
        for (size_t k = 0; k < MainKeys.size(); ++k)
            if (!MainKeys[k] || !ColorKeys[k]) return false;
        if (position >= 0 && position < colors.RecordCount()) {
            // Reads the colour row at that position without moving the cursor. The guard sets the
            // display position back to -1 even when a field read throws.
            colors.SetDisplayPosition(position);
            const TScopeGuard back([&colors] { colors.SetDisplayPosition(-1); });
            bool same = true;
            for (size_t k = 0; k < ColorKeys.size() && same; ++k) same = ColorKeys[k]->AsString() == MainKeys[k]->AsString();
            if (same) {
                spec = GridColumn->AsString();
                return true;
            }
        }
        std::vector<std::string> keyValues;
        for (const TField* key : MainKeys) keyValues.push_back(key->AsString());
        // Falls back to a look-up by the main record's key values. The hint -1 skips the
        // positional try, which has already failed.
        return ColorRecordStyle(colors, KeyList, keyValues, -1, Grid->Name(), spec);
    }

    void Resolve(const TColorComponents& rules, TDataSet& main, TDataSet& colors) {
        // Runs once after each fresh start, because Check clears Resolved.
        if (Resolved) return;
        Resolved = true;
        MainKeys.clear();
        ColorKeys.clear();
        GridColumn = colors.FindField(Grid->Name());
        for (const std::string& name : KeyNames(KeyList)) {
            MainKeys.push_back(main.FindField(name));
            ColorKeys.push_back(colors.FindField(name));
        }
        RowRules = 0;
        for (int i = 0; i < rules.Count(); ++i)
            RowRules += rules.Items(i)->component_ == Grid && rules.Items(i)->columnName_.empty();
    }

    // The index in Styles of the styles a colour style text gives.
    int StyleIndex(const std::string& spec) {
        // An empty text, or a grid without whole-row rules, maps to the plain empty list.
        if (spec.empty() || RowRules == 0) return kPlain;
        if (const auto it = StyleOfText.find(spec); it != StyleOfText.end()) return it->second;
        // A new text is parsed once and stored as RowRules copies; the same text on another row
        // reuses its index.
        Styles.emplace_back(RowRules, TCellStyle::Read(spec));
        const int index = static_cast<int>(Styles.size()) - 1;
        StyleOfText.emplace(spec, index);
        return index;
    }

    // Starts afresh when the datasets, the grid or the key list differ, when
    // something changed, or when too many style texts came.
    void Check(const TwwDBGrid& grid, TDataSet* main, TDataSet* colors, const std::string& keyList) {
        // Fast path: nothing has changed and the style table is within kMaxStyles.
        if (Valid && Grid == &grid && MainSource.DataSet() == main && ColorSource.DataSet() == colors &&
            Styles.size() <= kMaxStyles && KeyList == keyList)
            return;
        if (MainSource.DataSet() != main || ColorSource.DataSet() != colors || Grid != &grid || KeyList != keyList ||
            Styles.size() > kMaxStyles)
            Valid = false;
        // The watches are pointed at the current datasets before the table is reset, so later
        // changes to these datasets clear Valid.
        MainSource.SetDataSet(main);
        ColorSource.SetDataSet(colors);
        if (Valid) return;
        // A fresh start: every position is forgotten, Styles keeps only the plain entry, and the
        // fields are resolved again on next use.
        RowStyle.clear();
        Styles.assign(1, {});
        StyleOfText.clear();
        Resolved = false;
        Grid = &grid;
        KeyList = keyList;
        Valid = true;
    }
};

TColorComponents::TColorComponents(TComponent* window, const std::string& section, const std::string& ruleText)
    : TCollectionOf<TColorComponent>(nullptr), window_(window), memo_(std::make_unique<TRowMemo>()) {
    try {
        // XML errors while parsing become EColorManageError carrying kColorXmlError.
        Parse(section, ruleText);
    } catch (const EXmlError&) {
        throw EColorManageError(kColorXmlError);
    }
    // Remembers whether any rule targets a grid column, so CellColors can skip the column work
    // when none does.
    for (int i = 0; i < Count() && !hasColumnItems_; ++i) hasColumnItems_ = !Items(i)->columnName_.empty();
}

TColorComponents::~TColorComponents() = default;

TColorComponents::TCellStyle TColorComponents::TCellStyle::Read(const std::string& spec) {
    TCellStyle parts;
    std::string value;
    try {
        // A bad number in either colour marks the style unreadable and stops reading. A background
        // read before a bad colorx stays set, and bold and italic stay off.
        if (ReadColorStyle(spec, "bkcolor", value)) {
            parts.Background = ColorNumber(value);
            parts.HasBackground = true;
        }
        if (ReadColorStyle(spec, "colorx", value)) {
            parts.Text = ColorNumber(value);
            parts.HasText = true;
        }
    } catch (const EConvertError&) {
        parts.Unreadable = true;
        return parts;
    }
    parts.Bold = StyleFlag(spec, "bold");
    parts.Italic = StyleFlag(spec, "italic");
    return parts;
}

// A grid cell: background to the brush, text colour and styles to the font; a
// text colour that would vanish on its background turns into its complement.
bool TColorComponents::TCellStyle::ApplyTo(TBrush& brush, TFont& font) const {
    if (HasBackground) brush.SetColor(Background);
    if (HasText) font.SetColor(Text);
    // An unreadable style keeps the colours already set and returns false, skipping the styles and
    // the contrast check.
    if (Unreadable) return false;
    if (Bold || Italic) {
        TFontStyles style = font.Style();
        if (Bold) style.Include(TFontStyle::fsBold);
        if (Italic) style.Include(TFontStyle::fsItalic);
        font.SetStyle(style);
    }
    // For example, black text on a black brush becomes white, the complement of 0.
    if (brush.Color() == font.Color()) font.SetColor(ComplementColor(font.Color()));
    return true;
}

void TColorComponents::Parse(const std::string& section, const std::string& ruleText) {
    TXmlDocument doc;
    if (!doc.LoadXml(ruleText)) return;   // not well-formed: no rules
    const TXmlNode root = doc.DocumentElement();
    if (!root) return;
    // Takes only enabled components of the given section. The leading // lets the colormanager
    // element sit anywhere in the document.
    for (const TXmlNode& node : root.SelectNodes("//colormanager/" + section + "/component[@enable=\"Y\"]")) {
        TColorComponent* item = Add();
        item->name_ = node.Attribute("name").Text();
        // In the body section, every name except gdBody1 is a column of the gdBody1 grid. A name
        // "QTY" becomes component gdBody1 with column "QTY", while gdBody1 itself stays a
        // whole-row rule.
        const bool bodyColumn = section == "body" && item->name_ != "gdBody1";
        // Without a window, component_ stays null and the painting loops skip the item.
        if (window_) item->component_ = window_->FindComponent(bodyColumn ? "gdBody1" : item->name_);
        if (bodyColumn) item->columnName_ = item->name_;
        for (const TXmlNode& c : node.SelectNodes("condition")) {
            TColorCondition* condition = item->conditions_->Add();
            condition->Value = c.Attribute("value").Text();
            condition->ColorX = c.Attribute("colorx").Text();
            condition->BkColor = c.Attribute("bkcolor").Text();
            condition->Caption = c.Attribute("msg").Text();
        }
    }
}

TColorComponent* TColorComponents::Find(const std::string& componentName, const std::string& columnName) const {
    for (int i = 0; i < Count(); ++i) {
        TColorComponent* item = Items(i);
        // Items whose component was not found never match.
        if (item->component_ && item->component_->Name() == componentName && item->columnName_ == columnName) return item;
    }
    return nullptr;
}

TColorComponent* TColorComponents::FindByColumn(const std::string& columnName) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->columnName_ == columnName) return Items(i);
    return nullptr;
}

bool TColorComponents::IsGridItem(const TColorComponent& item) const {
    // Grids are painted cell by cell, so the control loops skip them.
    return dynamic_cast<TwwDBGrid*>(item.component_) != nullptr;
}

void TColorComponents::SaveColors() {
    for (int i = 0; i < Count(); ++i) {
        TColorComponent& item = *Items(i);
        if (!item.component_ || IsGridItem(item)) continue;
        if (const TFont* font = FontOf(item.component_)) {
            item.savedFont_->SetColor(font->Color());
            item.savedFont_->SetStyle(font->Style());
        }
        // A control without a Color property records clWhite as its own colour.
        item.savedColor_ = HasProperty(item.component_, "Color")
                               ? static_cast<TColor>(GetPropValue(item.component_, "Color").AsInteger())
                               : clWhite;
    }
}

void TColorComponents::RestoreColors() {
    for (int i = 0; i < Count(); ++i) {
        TColorComponent& item = *Items(i);
        if (!item.component_ || IsGridItem(item)) continue;
        if (TFont* font = FontOf(item.component_)) {
            font->SetColor(item.savedFont_->Color());
            font->SetStyle(item.savedFont_->Style());
        }
        if (HasProperty(item.component_, "Color")) SetPropValue(item.component_, "Color", item.savedColor_);
    }
}

bool TColorComponents::ColorRecordStyle(TDataSet& colorData, const std::string& keyList,
                                       const std::vector<std::string>& keyValues, int hint, const std::string& column,
                                       std::string& spec) {
    // False when the colour dataset is closed, has no field named after the column, lacks a key
    // field, or when the number of key values differs from the number of keys.
    if (!colorData.Active()) return false;
    const TField* specField = colorData.FindField(column);
    if (!specField) return false;
    std::vector<const TField*> keys;
    std::string locateKeys;
    for (const std::string& name : KeyNames(keyList)) {
        const TField* key = colorData.FindField(name);
        if (!key) return false;
        keys.push_back(key);
        locateKeys += (locateKeys.empty() ? "" : ";") + name;
    }
    if (keys.empty() || keys.size() != keyValues.size()) return false;

    // The colour rows come in the main query's order: the record at the main
    // record's own position is nearly always the one, read without moving.
    if (hint >= 0 && hint < colorData.RecordCount()) {
        colorData.SetDisplayPosition(hint);
        const TScopeGuard back([&colorData] { colorData.SetDisplayPosition(-1); });
        bool same = true;
        for (size_t k = 0; k < keys.size() && same; ++k) same = keys[k]->AsString() == keyValues[k];
        if (same) {
            spec = specField->AsString();
            return true;
        }
    }
    std::vector<Variant> values(keyValues.begin(), keyValues.end());
    // One key is located by its value alone, several by a variant array. Unlike the positional
    // read, Locate moves the colour dataset's cursor.
    if (!colorData.Locate(locateKeys, values.size() == 1 ? values[0] : Variant::ArrayOf(std::move(values))))
        return false;
    spec = specField->AsString();
    return true;
}

void TColorComponents::ApplyRecord(TDataSet& colorData, TDataSet& mainData, const std::string& keyList) {
    // A client dataset may hold fewer colour rows than there are main records. One more packet is
    // fetched before the look-up, for example when there are 50 colour rows for 80 main records.
    if (auto* client = dynamic_cast<TClientDataSet*>(&colorData);
        client && client->Active() && client->RecordCount() < mainData.RecordCount())
        client->GetNextPacket();
    // Every control first goes back to its own colours, so a record without a style shows them
    // unchanged.
    RestoreColors();
    if (!mainData.Active() || mainData.IsEmpty()) return;
    const std::vector<std::string> keyValues = KeyValueTexts(mainData, keyList);
    // RecNo counts from 1; the hint is the position counted from 0.
    const int hint = mainData.RecNo() - 1;
    for (int i = 0; i < Count(); ++i) {
        TColorComponent& item = *Items(i);
        if (!item.component_ || IsGridItem(item)) continue;
        std::string spec;
        if (!ColorRecordStyle(colorData, keyList, keyValues, hint, item.component_->Name(), spec)) continue;
        TFont* font = FontOf(item.component_);
        const bool hasColor = HasProperty(item.component_, "Color");
        try {
            // Styles are cleared only on controls that have both a Color property and a font.
            if (hasColor && font) font->SetStyle({});
            std::string value;
            // A control the window has given a colour of its own keeps it.
            if (ReadColorStyle(spec, "bkcolor", value) && hasColor &&
                (item.savedColor_ == clWhite || item.savedColor_ == clWindow || item.savedColor_ == clHighlightText))
                SetPropValue(item.component_, "Color", ColorNumber(value));
            // A text colour equal to the control's current Color turns into its complement.
            if (ReadColorStyle(spec, "colorx", value) && font) {
                TColor color = ColorNumber(value);
                if (hasColor && color == static_cast<TColor>(GetPropValue(item.component_, "Color").AsInteger()))
                    color = ComplementColor(color);
                font->SetColor(color);
            }
            if (font) AddFontStyles(spec, *font);
        } catch (const EConvertError&) {
            // A colour number that cannot be read leaves the control with a white Color and a
            // white font without styles.
            if (font) {
                font->SetColor(clWhite);
                font->SetStyle({});
            }
            if (hasColor) SetPropValue(item.component_, "Color", clWhite);
        }
    }
}

const std::vector<TColorComponents::TCellStyle>& TColorComponents::RowStyles(TwwDBGrid& grid, TDataSet& colorData,
                                                                            const std::string& keyList) {
    TDataSet* main = grid.DataSet();
    memo_->Check(grid, main, &colorData, keyList);
    // Without a main dataset, or with the colour dataset closed, every row is plain.
    if (!main || !colorData.Active()) return memo_->Styles[TRowMemo::kPlain];
    memo_->Resolve(*this, *main, colorData);
    const int position = main->RecNo() - 1;
    // While a record is being inserted the rows shift around it: nothing is kept.
    if (main->State() == TDataSetState::dsInsert) {
        std::string spec;
        memo_->Scratch.clear();
        if (memo_->RowRules > 0 && memo_->FindStyle(colorData, position, spec) && !spec.empty())
            memo_->Scratch.assign(memo_->RowRules, TCellStyle::Read(spec));
        return memo_->Scratch;
    }
    if (position < 0) return memo_->Styles[TRowMemo::kPlain];
    std::vector<int>& rows = memo_->RowStyle;
    // Grows the memo with kUnknown. Drawing position 99 first makes 100 entries, all unknown
    // except the one looked up below.
    if (static_cast<size_t>(position) >= rows.size()) rows.resize(static_cast<size_t>(position) + 1, TRowMemo::kUnknown);
    int& style = rows[static_cast<size_t>(position)];
    if (style == TRowMemo::kUnknown) {
        std::string spec;
        // Looked up once per position; later paints of the same row read the stored index.
        style = memo_->RowRules > 0 && memo_->FindStyle(colorData, position, spec) ? memo_->StyleIndex(spec)
                                                                                      : TRowMemo::kPlain;
    }
    return memo_->Styles[static_cast<size_t>(style)];
}

bool TColorComponents::CellColors(TwwDBGrid& grid, const TField& field, TBrush& brush, TFont& font,
                                  TDataSet& colorData, const std::string& keyList) {
    bool ok = true;
    // The field's column name is worked out only when some rule targets a column.
    const std::string column = hasColumnItems_ ? ColumnNameOf(field) : std::string();
    // Whole-row rules, unless a column rule claims the drawn field.
    if (!hasColumnItems_ || !FindByColumn(column))
        for (const TCellStyle& spec : RowStyles(grid, colorData, keyList)) ok = spec.ApplyTo(brush, font) && ok;
    if (!hasColumnItems_) return ok;
    // Column rules (the body grid's): read for each cell.
    const int position = grid.DataSet() ? grid.DataSet()->RecNo() - 1 : -1;
    for (int i = 0; i < Count(); ++i) {
        const TColorComponent& item = *Items(i);
        if (item.component_ != &grid || item.columnName_.empty() || item.columnName_ != column || !grid.DataSet())
            continue;
        try {
            std::string spec;
            // Column rules read the colour dataset for each cell, with the record's position as
            // the hint.
            if (!ColorRecordStyle(colorData, keyList, KeyValueTexts(*grid.DataSet(), keyList), position, column, spec) ||
                spec.empty())
                continue;
            ok = TCellStyle::Read(spec).ApplyTo(brush, font) && ok;
        } catch (const Exception&) {
            // Any exception in a column look-up only makes the result false; the cell keeps the
            // colours applied so far.
            ok = false;
        }
    }
    return ok;
}

std::string TColorComponents::RecordMessage(TwwDBGrid& grid, TDataSet& colorData,
                                            const std::vector<std::string>& keyValues, const std::string& keyList) {
    // Only this grid's whole-row rule, the one with an empty column name, gives a message.
    const TColorComponent* item = Find(grid.Name(), "");
    if (!item) return {};
    std::string spec;
    const int hint = grid.DataSet() ? grid.DataSet()->RecNo() - 1 : -1;
    if (!ColorRecordStyle(colorData, keyList, keyValues, hint, grid.Name(), spec) || spec.empty()) return {};
    std::string message;
    // A msg part in the style text is returned as it stands.
    if (ReadColorStyle(spec, "msg", message)) return message;
    // A server that sends only colours: the first condition with the record's colours.
    std::string bk, text;
    const bool hasBk = ReadColorStyle(spec, "bkcolor", bk), hasText = ReadColorStyle(spec, "colorx", text);
    for (int i = 0; i < item->Conditions()->Count(); ++i) {
        const TColorCondition& c = *item->Conditions()->Items(i);
        // A colour missing from the style matches only a condition whose colour is empty or a lone
        // quote. Spec "bkcolor=255" matches a condition with BkColor "255" and an empty ColorX.
        if ((hasBk ? c.BkColor == bk : c.BkColor.empty() || c.BkColor == "'") &&
            (hasText ? c.ColorX == text : c.ColorX.empty() || c.ColorX == "'"))
            return c.Caption;
    }
    return {};
}

std::vector<std::string> KeyValueTexts(const TDataSet& data, const std::string& keyList) {
    std::vector<std::string> values;
    for (const std::string& name : KeyNames(keyList)) values.push_back(data.FieldByName(name)->AsString());
    return values;
}

std::string ColorHintAt(TColorComponents& rules, TwwDBGrid& grid, TDataSet& colorData, const std::string& keyList,
                        int x, int y) {
    TDataSet* data = grid.DataSet();
    int col = 0, row = 0;
    // No hint outside the data, before any active row, or when the point is not on a cell.
    if (!data || !data->Active() || grid.ActiveRow() < 0 || !grid.MouseToCell(x, y, col, row)) return {};
    if (row < grid.FixedRows() || col < grid.IndicatorOffset()) return {};
    // Maps the screen row to a dataset position. With the current record at 40 shown on active row
    // 3 and one fixed row, mouse row 6 gives 40 - 3 + 5 = 42.
    const int position = data->CurrentPosition() - grid.ActiveRow() + (row - grid.FixedRows());
    if (position < 0 || position >= data->RecordCount()) return {};
    // Shows that record's fields only for the look-up; the guard sets the display position back to
    // -1.
    data->SetDisplayPosition(position);
    const TScopeGuard back([data] { data->SetDisplayPosition(-1); });
    return rules.RecordMessage(grid, colorData, KeyValueTexts(*data, keyList), keyList);
}

// ---- the colour filter ---------------------------------------------------------------

std::string ColorFilterWhere(const TColorConditions& conditions, const std::string& lastWhere,
                             const std::string& databaseName) {
    std::string f;
    for (int i = 0; i < conditions.Count(); ++i)
        if (conditions.Items(i)->Selected) f += " ( " + conditions.Items(i)->Value + " ) or ";
    std::string where;
    if (f.empty()) {
        where = lastWhere;
    } else {
        f.resize(f.size() - 3);
        where = !Trim(lastWhere).empty() && f.find(lastWhere) == std::string::npos
                    ? "(" + lastWhere + ") and (" + f + ")"
                    : f;
    }
    std::string out;
    out.reserve(where.size());
    for (size_t i = 0; i < where.size(); ++i) {
        // Every "$$" becomes the database name plus "..": "$$T" with database D gives "D..T". The
        // extra ++i skips the second '$'.
        if (where.compare(i, 2, "$$") == 0) {
            out += databaseName + "..";
            ++i;
        } else {
            out += where[i];
        }
    }
    return out;
}

bool RunColorFilter(const TColorConditions& conditions, const std::string& lastWhere, const std::string& databaseName,
                    const std::function<void(const std::string& where)>& reload,
                    const std::function<void()>& reportFailure) {
    // When building or reloading fails, the failure is reported and the data is reloaded with the
    // last condition. An exception from that second reload is passed on to the caller.
    try {
        reload(ColorFilterWhere(conditions, lastWhere, databaseName));
        return true;
    } catch (const Exception&) {
        reportFailure();
    }
    reload(lastWhere);
    return false;
}

void SelectColorConditionAlone(TColorConditions& conditions, int index) {
    // Selects only the given index; an index out of range clears every selection.
    for (int i = 0; i < conditions.Count(); ++i) conditions.Items(i)->Selected = i == index;
}

void DrawColorConditionItem(TCanvas& canvas, const TRect& rect, bool selected, const TColorCondition& condition,
                            const std::string& caption) {
    // Menu defaults. A colour that is empty, a lone quote or unreadable keeps its default.
    TColor background = clMenu, text = clBlack;
    try {
        if (!condition.BkColor.empty() && condition.BkColor != "'") background = ColorNumber(condition.BkColor);
    } catch (const EConvertError&) {
        background = clMenu;
    }
    try {
        if (!condition.ColorX.empty() && condition.ColorX != "'") text = ColorNumber(condition.ColorX);
    } catch (const EConvertError&) {
        text = clBlack;
    }
    // A selected item takes the highlight background but keeps its condition's text colour.
    canvas.Brush()->SetColor(selected ? clHighlight : background);
    canvas.FillRect(rect);
    canvas.Font()->SetColor(text);
    canvas.AlignedText(rect, caption, TAlignment::taCenter);
}

void BuildColorConditionMenu(TPopupMenu& menu, const TColorConditions& conditions, const TCodeConverter* converter,
                             const std::function<void(int index)>& onChoose) {
    menu.Items()->Clear();
    // Owner-drawn, so each item paints in its own condition's colours.
    menu.SetOwnerDraw(true);
    for (int i = 0; i < conditions.Count(); ++i) {
        const TColorCondition& condition = *conditions.Items(i);
        auto* item = new TMenuItem(menu.Owner());
        item->SetName("mnuColor" + std::to_string(i));
        const std::string caption =
            converter ? converter->ProgramToUI(condition.Caption).AsString() : condition.Caption;
        item->SetCaption(caption);
        // The collection is captured by reference and the index is checked, so an index past the
        // collection's end draws nothing.
        item->OnDrawItem = [&conditions, i, caption](TObject*, TCanvas* canvas, TRect rect, bool selected) {
            if (i < conditions.Count()) DrawColorConditionItem(*canvas, rect, selected, *conditions.Items(i), caption);
        };
        // Each item's click passes its own index to a copy of onChoose.
        item->OnClick = [onChoose, i](TObject*) { onChoose(i); };
        menu.Items()->Add(item);
    }
}
