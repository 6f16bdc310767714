/*
 * Builds the WHERE and ORDER texts of the query dialog. Field-class predicates decide which
 * dataset fields take part and whether values are quoted. TQBEFieldBox lists a dataset's fields
 * with their SQL expressions for the advanced and detail pages and formats one condition line at a
 * time, while TRecordInfoList holds the per-field descriptors the grid page finds by label.
 * TQBEModel sets up the four-column grid, builds both from the dataset in Prepare, resets a value
 * cell when its field changes, and in DoCondition turns the active page into whereText_,
 * combinedWhere_ and orderText_, which Execute (after its dialog callback) and ApplyScheme read
 * through GetWhereText.
 */
#include "src/query/QvQBE.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/vcl/StringAlignGrid.h"
#include "src/language/CodeConverter.h"
#include "src/language/LanguageController.h"
#include "src/lib/SqlLiteral.h"

// ---- field classes ------------------------------------------------------------

bool IsStringKind(TFieldType type) noexcept { return type == TFieldType::ftString; }

// Grid values of these kinds go through ShortestNumber and are written unquoted.
bool IsGridNumericKind(TFieldType type) noexcept {
    switch (type) {
        case TFieldType::ftSmallint: case TFieldType::ftInteger: case TFieldType::ftWord: case TFieldType::ftFloat:
        case TFieldType::ftCurrency: case TFieldType::ftBCD: case TFieldType::ftBytes: case TFieldType::ftVarBytes:
        case TFieldType::ftLargeint:
            return true;
        default:
            return false;
    }
}

// A smaller set than the grid's: on the advanced page currency, BCD and large-integer values are
// quoted like text.
bool IsBareValueKind(TFieldType type) noexcept {
    switch (type) {
        case TFieldType::ftSmallint: case TFieldType::ftInteger: case TFieldType::ftWord: case TFieldType::ftFloat:
        case TFieldType::ftBytes:
            return true;
        default:
            return false;
    }
}

// The audit names are matched case-insensitively.
bool IsAuditField(std::string_view name) noexcept {
    for (const char* audit : {"COMPANY", "CREATOR", "USR_GROUP", "CREATE_DATE", "MODIFIER", "MODI_DATE", "FLAG"})
        if (SameText(name, audit)) return true;
    return false;
}

// Example: "MA002" ends in "02", which is 2, so it is a table column; "X00" (0) and any name
// shorter than two characters are not.
bool IsTableColumn(std::string_view name) noexcept {
    if (name.size() < 2) return false;
    const char tens = name[name.size() - 2], ones = name[name.size() - 1];
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return false;
    return (tens - '0') * 10 + (ones - '0') >= 1;
}

// Unlike the audit names, these are matched case-sensitively.
bool IsAttachmentField(std::string_view name) noexcept {
    for (const char* field : {"Parent", "KeyValues", "CompanyID", "UserID", "Type", "SeqNo", "FileName", "DocID",
                              "Revision", "AddDate", "AddTime", "KeyFields"})
        if (name == field) return true;
    return false;
}

// For the ATTACH table this list replaces the caller's select list.
const char* const kAttachSelectList =
    "QVNMA.MA002 UserName, ADM.MB002 ProgName, QVN.MB002 CompanyName, DMS.Status, DMS.DocName, DMS.DocType, "
    "DMS.Description";

namespace {

constexpr const char* kAttachTable = "ATTACH";

bool IsAttachTable(const std::string& table) { return SameText(Trim(table), kAttachTable); }

// The operators of the advanced page's operator box, by index.
struct TBoxOperator {
    const char* op;
    const char* before;   // a like pattern's "%" before the value
    const char* after;
};
// Indexes 0 to 5 are plain comparisons; 6 is "starts with" (value%), 7 "ends with" (%value) and 8
// "contains" (%value%).
constexpr TBoxOperator kBoxOperators[] = {
    {"=", "", ""}, {">=", "", ""}, {"<=", "", ""}, {">", "", ""}, {"<", "", ""}, {"<>", "", ""},
    {"like", "", "%"}, {"like", "%", ""}, {"like", "%", "%"},
};

// Splits at commas, each part trimmed.
std::vector<std::string> CommaItems(const std::string& text) {
    std::vector<std::string> items = SplitString(text, ',');
    for (std::string& item : items) item = Trim(item);
    return items;
}

bool IsDateField(const TField& field, const IQBEFieldFormats* formats) {
    const std::string_view dateFields = "CREATE_DATE,MODI_DATE";
    // The two audit date fields count as dates whatever format the formats interface reports.
    if (dateFields.find(field.FieldName()) != std::string_view::npos) return true;
    return formats && formats->FormatOf(field) == TQBEFieldFormat::Date;
}

std::string PaddedLabel(const std::string& label, int width) {
    const size_t columns = static_cast<size_t>(DisplayColumns(label));
    // Pads by display columns, not bytes: a label of 8 columns at width 14 gets 6 spaces; a label
    // at or over the width is kept as it is.
    return columns >= static_cast<size_t>(width) ? label : label + std::string(width - columns, ' ');
}

// The logic word a grid row joins with: "OR" stays, anything else joins with "AND".
// A blank cell joins with AND as the window would refill it; any other text is not
// one of the two words the cell offers and must not reach the SQL text.
std::string LogicWord(const std::string& cell) { return SameText(cell, "OR") ? "OR" : "AND"; }

}  // namespace

// ---- small rules ---------------------------------------------------------------

const std::vector<std::string>& DefaultOperatorLines() {
    // Each line is "display text<TAB>operator"; LLIKE, RLIKE and ILIKE are turned into like
    // patterns by GridRowText, and IN takes a comma list.
    static const std::vector<std::string> lines = {
        "等于\t=", "大于或等于\t>=", "小于或等于\t<=", "大于\t>", "小于\t<", "不等于\t<>",
        "起始于\tLLIKE", "终止于\tRLIKE", "包含\tILIKE", "存在于\tIN",
    };
    return lines;
}

std::vector<std::string> ReadOperatorLines() {
    std::string defaultText;
    for (const std::string& line : DefaultOperatorLines()) defaultText += line + "\r\n";
    TStringList lines;
    // The default lines, joined with CR LF, are the fallback when the language text has no
    // operator list; the result is split back into lines.
    lines.SetText(ReadLangMessage(TDesignType::dtClient, "TQBEForm", "C_Operators", defaultText));
    return lines.ToVector();
}

bool FindPickValue(const TStrings& list, const std::string& display, std::string& value) {
    for (int i = 0; i < list.Count(); ++i) {
        const std::string& line = list.Strings(i);
        const size_t tab = line.find('\t');
        // Compares the text before the tab (the whole line when there is none) exactly with
        // `display`; the first matching line wins, and its value is the text after the tab, or the
        // whole line.
        if (line.compare(0, tab, display) != 0) continue;
        value = tab == std::string::npos ? line : line.substr(tab + 1);
        return true;
    }
    return false;
}

std::string PickListLookup(const TStrings& list, const std::string& text) {
    std::string value;
    // A text that is no display item of the list is used as typed.
    return FindPickValue(list, text, value) ? value : text;
}

bool IsSelectExpression(const std::string& selectList, const std::string& word) {
    if (word.empty()) return false;
    const size_t at = selectList.find(word);
    if (at == std::string::npos) return false;
    const auto boundary = [](char c) { return c == '\r' || c == '\n' || c == ' ' || c == ','; };
    const size_t end = at + word.size();
    // Only the first occurrence is checked, and it must stand between CR, LF, blank or comma: in
    // "ISNULL(X,0) QTY" the word "QTY" matches, while "X" does not, as it follows "(".
    return (at == 0 || boundary(selectList[at - 1])) && (end == selectList.size() || boundary(selectList[end]));
}

std::string GridDateText(const std::string& text, int dateFormatType, const std::string& separator) {
    const std::string t = Trim(text);
    if (t.empty() || separator.empty()) return {};
    std::vector<std::string> parts;
    size_t from = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t at = t.find(separator, from);
        // Fewer than two separators gives an empty result; after the third part anything further
        // is ignored.
        if (at == std::string::npos && i < 2) return {};
        parts.push_back(Trim(t.substr(from, at == std::string::npos ? std::string::npos : at - from)));
        from = at == std::string::npos ? t.size() : at + separator.size();
    }
    int n[3];
    for (int i = 0; i < 3; ++i) {
        const std::string& p = parts[static_cast<size_t>(i)];
        // Each part must be 1 to 9 digits, so std::stoi cannot overflow.
        if (p.empty() || p.size() > 9 || !std::all_of(p.begin(), p.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return {};
        n[i] = std::stoi(p);
    }
    int year, month, day;
    switch (dateFormatType) {
        case 1: year = n[0], month = n[1], day = n[2]; break;
        case 2: month = n[0], day = n[1], year = n[2]; break;
        case 3: day = n[0], month = n[1], year = n[2]; break;
        // Types 4 and 5 add 1911 to the year; example with "/": "113/3/5" gives 2024, 3, 5.
        case 4: case 5: year = n[0] + 1911, month = n[1], day = n[2]; break;
        default: return {};
    }
    char buffer[48];
    // Month and day are padded to two digits with no range check: type 1 with "2024/3/5" gives
    // "20240305"; any other format type gives an empty text.
    std::snprintf(buffer, sizeof buffer, "%d%.2d%.2d", year, month, day);
    return buffer;
}

// ---- descriptors ----------------------------------------------------------------

TRecordInfoList::~TRecordInfoList() { TRecordInfoList::Clear(); }

// Each item is "field=label" with the descriptor as its object; the list takes ownership from the
// released pointer, and Delete and Clear free it.
void TRecordInfoList::AddInfo(const std::string& fieldName, std::unique_ptr<TRecordInfo> info) {
    const std::string label = info->Label;
    AddObject(fieldName + "=" + label, info.release());
}

void TRecordInfoList::Delete(int index) {
    delete Info(index);
    TStringList::Delete(index);
}

void TRecordInfoList::Clear() {
    for (int i = 0; i < Count(); ++i) delete Info(i);
    TStringList::Clear();
}

TRecordInfo* TRecordInfoList::Info(int index) const { return static_cast<TRecordInfo*>(Objects(index)); }

// Matches the label part of each item case-insensitively; the first match wins.
TRecordInfo* TRecordInfoList::Find(const std::string& label) const {
    for (int i = 0; i < Count(); ++i)
        if (SameText(ValueFromIndex(i), label)) return Info(i);
    return nullptr;
}

// ---- the advanced page's lists ----------------------------------------------------

void TQBEFieldBox::Build(TDataSet* dataSet, const std::string& table, const std::string& selectList, int labelWidth,
                         const TQBEEnvironment& environment) {
    entries_.clear();
    table_ = table;
    selectList_ = selectList;
    sqlType_ = environment.SqlType;
    // Without a dataset the box is empty, though the table and select list are still recorded.
    if (!dataSet) return;
    // Items of the select list: "A=B" (A a single word) reads as "B A".
    std::vector<std::string> items;
    if (!Trim(selectList).empty())
        for (std::string item : CommaItems(selectList)) {
            const size_t eq = item.find('=');
            if (eq != std::string::npos) {
                const std::string alias = Trim(item.substr(0, eq));
                // Example: "QTY=SUM(X)" becomes "SUM(X) QTY", the same form as an item already
                // written with its alias last.
                if (!alias.empty() && alias.find(' ') == std::string::npos) item = Trim(item.substr(eq + 1)) + " " + alias;
            }
            items.push_back(item);
        }
    const bool attach = IsAttachTable(table);
    std::vector<Entry> audit;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        const TField* field = dataSet->Fields(i);
        if (field->FieldKind() != TFieldKind::fkData) continue;
        const std::string& name = field->FieldName();
        std::string expression;
        const bool isAudit = IsAuditField(name);
        // Audit fields, visible table columns and, for ATTACH, its own fields use their bare
        // names; an invisible field outside these is skipped.
        if (isAudit || (field->Visible() && IsTableColumn(name)) || (attach && IsAttachmentField(name))) {
            expression = name;
        } else if (!field->Visible()) {
            continue;
        } else {
            const auto found = std::find_if(items.begin(), items.end(),
                                            [&](const std::string& item) { return item.find(name) != std::string::npos; });
            if (found != items.end()) {
                // The expression is the item's text before " " + the alias.
                const size_t alias = found->find(" " + name);
                // Example: item "SUM(X) QTY" with field QTY gives "SUM(X)"; an item with the name
                // but no blank before it gives the bare name.
                expression = alias == std::string::npos ? name : found->substr(0, alias);
            } else if (!items.empty()) {
                expression = name;
            } else {
                continue;
            }
        }
        std::string label = environment.Converter
                                ? environment.Converter->UIToDB(Variant(field->DisplayLabel())).AsString()
                                : field->DisplayLabel();
        Entry entry{PaddedLabel(label, labelWidth) + "\t" + expression, name, field->DataType()};
        (isAudit ? audit : entries_).push_back(std::move(entry));
    }
    // Audit fields are listed after all the others, in dataset order.
    entries_.insert(entries_.end(), audit.begin(), audit.end());
}

// std::vector::at throws std::out_of_range for an index outside the box.
const std::string& TQBEFieldBox::Item(int index) const { return entries_.at(static_cast<size_t>(index)).item; }
const std::string& TQBEFieldBox::FieldName(int index) const {
    return entries_.at(static_cast<size_t>(index)).fieldName;
}
TFieldType TQBEFieldBox::FieldType(int index) const { return entries_.at(static_cast<size_t>(index)).type; }

std::vector<std::string> TQBEFieldBox::Items() const {
    std::vector<std::string> items;
    for (const Entry& e : entries_) items.push_back(e.item);
    return items;
}

std::string TQBEFieldBox::TablePart() const { return Trim(table_).empty() ? std::string() : table_ + "."; }

namespace {
// The part of an item after its tab: the field name or the select expression.
std::string AfterTab(const std::string& item) {
    const size_t tab = item.find('\t');
    return tab == std::string::npos ? item : item.substr(tab + 1);
}
}  // namespace

std::string TQBEFieldBox::ConditionLine(int index, int operatorIndex, const std::string& value) const {
    // An index out of range or an empty value gives an empty line, which AddLine reports as not
    // added.
    if (index < 0 || index >= Count() || operatorIndex < 0 || operatorIndex >= static_cast<int>(std::size(kBoxOperators)) ||
        value.empty())
        return {};
    const TBoxOperator& o = kBoxOperators[operatorIndex];
    const bool like = *o.before || *o.after;
    // The pattern is always quoted; example: operator 6 with "AB" gives 'AB%', while the plain
    // operators get the quoted value.
    const std::string pattern = QuotedStr(std::string(o.before) + value + o.after);
    const std::string& field = FieldName(index);
    const std::string expression = AfterTab(Item(index));
    const std::string op = o.op;
    if (IsBareValueKind(FieldType(index))) {
        // A bare value is written only when it is a number; anything else stays a text.
        const std::string v = like ? pattern : IsSqlNumber(value) ? value : QuotedStr(value);
        if (IsSelectExpression(selectList_, expression)) return "(" + expression + " " + op + " " + v + ")";
        return "(" + TablePart() + field + " " + op + " " + v + ")";
    }
    if (IsSelectExpression(selectList_, expression)) return "(" + expression + " " + op + " " + pattern + ")";
    if (SameText(field, "CREATE_DATE") || SameText(field, "MODI_DATE")) {
        // These hold date and time; their first eight characters are the date. The
        // other dialect has no SUBSTRING; SUBSTR means the same there.
        const char* substring = sqlType_ == 0 ? "SUBSTRING(" : "SUBSTR(";
        // Example in dialect 0: "(SUBSTRING(T.CREATE_DATE ,1,8 ) = '20240305')".
        return "(" + std::string(substring) + TablePart() + field + " ,1,8 ) " + op + " " + pattern + ")";
    }
    return "(" + TablePart() + field + " " + op + " " + pattern + ")";
}

void TQBEFieldBox::AppendLine(std::string& conditionText, const std::string& logic, const std::string& condition) {
    // The first line carries no logic word; each later one starts on a new indented line with AND
    // unless the logic cell says OR.
    if (conditionText.empty())
        conditionText = condition;
    else
        conditionText += "\r\n  " + LogicWord(logic) + " " + condition;
}

std::string TQBEFieldBox::OrderText(const std::vector<TQBESortEntry>& entries) const {
    std::string order;
    for (const TQBESortEntry& entry : entries) {
        std::string name = AfterTab(entry.Item);
        const bool offered = std::any_of(entries_.begin(), entries_.end(),
                                         [&](const Entry& e) { return AfterTab(e.item) == name; });
        // A sort entry whose field the box does not list is skipped.
        if (!offered) continue;
        // Select expressions are written as they are; other names get the table prefix, so
        // "L<TAB>NAME" descending on table T gives "T.NAME desc".
        if (!IsSelectExpression(selectList_, name)) name = TablePart() + name;
        order += name + (entry.Descending ? " desc," : " asc,");
    }
    if (!order.empty()) order.pop_back();
    return order;
}

// ---- the model ------------------------------------------------------------------

TQBEModel::TQBEModel(TStringAlignGrid& grid, const TQBEEnvironment& environment) : grid_(grid), env_(environment) {
    for (const std::string& line : ReadOperatorLines()) operators_.Add(line);
    // The limit offers these counts; SetTopRows puts any other count at the head of the list.
    topRowItems_.SetText("500\n0\n100\n200\n1000\n1500");
    // The columns are label, operator, value and logic; a header row and at least one data row are
    // kept.
    grid_.SetColCount(4);
    if (grid_.RowCount() < 2) grid_.SetRowCount(2);
    grid_.SetFixedRows(1);
    grid_.SetFixedCols(0);
    TCellSettings& operatorColumn = grid_.ColSettings(1);
    operatorColumn.Editor = TCellEditorKind::cePickList;
    operatorColumn.PickList()->Assign(&operators_);
    TCellSettings& logicColumn = grid_.ColSettings(3);
    logicColumn.Editor = TCellEditorKind::cePickList;
    logicColumn.PickList()->SetText("AND\nOR");
}

TQBEModel::~TQBEModel() = default;

std::string TQBEModel::UIToProgram(const std::string& text) const {
    return env_.Converter ? env_.Converter->UIToProgram(Variant(text)).AsString() : text;
}

std::string TQBEModel::ProgramToUI(const std::string& text) const {
    return env_.Converter ? env_.Converter->ProgramToUI(Variant(text)).AsString() : text;
}

int TQBEModel::LabelWidth() const {
    // Without a converter code page 936 is assumed, so labels are padded to 14 columns.
    const std::string page = env_.Converter ? env_.Converter->UICodePage() : "936";
    return page == "936" || page == "950" ? 14 : 22;
}

void TQBEModel::Prepare(TDataSet* dataSet, const std::string& mainTable, bool hideLimit,
                        const std::string& selectList, const std::string& keyList) {
    // The descriptors must exist before FillInitialRows, which looks them up by label.
    PrepareFields(dataSet, mainTable, hideLimit, selectList, keyList);
    FillInitialRows();
}

void TQBEModel::PrepareFields(TDataSet* dataSet, const std::string& mainTable, bool hideLimit,
                              const std::string& selectList, const std::string& keyList) {
    dataSet_ = dataSet;
    mainTable_ = mainTable;
    hideLimit_ = hideLimit;
    keyList_ = keyList;
    selectList_ = IsAttachTable(mainTable) ? kAttachSelectList : selectList;
    fieldBox_.Build(dataSet_, mainTable_, selectList_, LabelWidth(), env_);
    BuildRecordInfos();
}

void TQBEModel::BuildRecordInfos() {
    recordInfos_.Clear();
    // The grid goes back to its header and one empty data row, and the value cell's settings are
    // reset.
    grid_.HideEditor(false);
    while (grid_.RowCount() > 2) grid_.DeleteRow(grid_.RowCount() - 1);
    grid_.ClearRow(1);
    grid_.ResetCellSettings(2, 1);
    TCellSettings& fieldColumn = grid_.ColSettings(0);
    fieldColumn.Editor = TCellEditorKind::cePickList;
    TStrings* fieldPicks = fieldColumn.PickList();
    fieldPicks->Clear();
    if (!dataSet_) return;
    const bool attach = IsAttachTable(mainTable_);
    const std::string tablePart = Trim(mainTable_).empty() ? std::string() : mainTable_ + ".";
    for (int i = 0; i < dataSet_->FieldCount(); ++i) {
        const TField& field = *dataSet_->Fields(i);
        if (field.FieldKind() != TFieldKind::fkData || !field.Visible()) continue;
        // Only string and grid-numeric fields are offered on the grid page.
        if (!IsStringKind(field.DataType()) && !IsGridNumericKind(field.DataType())) continue;
        const std::string& name = field.FieldName();
        auto info = std::make_unique<TRecordInfo>();
        info->Label = Trim(field.DisplayLabel());
        info->FieldType = field.DataType();
        if (IsTableColumn(name) || attach) {
            info->Expression = tablePart + name;
        } else if (const size_t at = selectList_.find(name); at != std::string::npos) {
            const std::string before = selectList_.substr(0, at);
            const size_t comma = before.rfind(',');
            info->Expression = comma == std::string::npos ? Trim(before) : before.substr(comma + 1);
        } else if (!selectList_.empty()) {
            info->Expression = tablePart + name;
        } else {
            continue;
        }
        if (env_.Formats) {
            if (IsDateField(field, env_.Formats))
                info->EditMask = env_.Formats->DateFieldEditMask();
            else if (env_.Formats->FormatOf(field) == TQBEFieldFormat::YearMonth)
                info->EditMask = env_.Formats->YMFieldEditMask();
        }
        // A field shown by a check box takes Y and N values and no edit mask.
        if (SameText(dataSet_->ControlTypeOf(name), "CheckBox")) {
            info->CheckBox = true;
            info->EditMask.clear();
        }
        if (env_.HeadPickList)
            if (const TStrings* items = env_.HeadPickList(field)) info->PickList.Assign(items);
        const std::string picked = Trim(UIToProgram(info->Label));
        // Each pick item is "label<TAB>field name"; the label passes through the program's text
        // and back to the UI's when textsConverted_ is set.
        fieldPicks->Add((textsConverted_ ? ProgramToUI(picked) : picked) + "\t" + name);
        recordInfos_.AddInfo(name, std::move(info));
    }
}

void TQBEModel::FillInitialRows() {
    if (!dataSet_) return;
    int filled = 0;
    for (const std::string& key : CommaItems(keyList_)) {
        const TField* field = dataSet_->FindField(key);
        if (!field || !field->Visible()) continue;
        // The first key field fills row 1; each later one appends a row, all with their labels in
        // column 0.
        const int row = filled == 0 ? 1 : grid_.RowCount();
        if (filled > 0) grid_.InsertRow(row);
        grid_.SetCells(0, row, field->DisplayLabel());
        PrepareValueCell(row);
        ++filled;
    }
    // The cursor starts on the first value cell.
    if (filled > 0) grid_.MoveTo(2, 1);
}

void TQBEModel::FieldChosen(int row) {
    // lastLabel_ is shared by all rows, so the value is kept only when this label equals the one
    // prepared last, on whichever row.
    if (grid_.Cells(0, row) == lastLabel_) return;
    PrepareValueCell(row);
}

void TQBEModel::PrepareValueCell(int row) {
    lastLabel_ = grid_.Cells(0, row);
    grid_.SetCells(2, row, std::string());
    grid_.ResetCellSettings(2, row);
    const TRecordInfo* info = recordInfos_.Find(Trim(lastLabel_));
    if (!info) return;
    TCellSettings& cell = grid_.CellSettings(2, row);
    // A numeric field without a pick list gets a numeric cell; a check-box field gets Y and N,
    // starting at N; any other field gets its edit mask and pick list.
    if (IsGridNumericKind(info->FieldType) && info->PickList.Count() == 0) {
        cell.Numeric = true;
    } else if (info->CheckBox) {
        cell.Editor = TCellEditorKind::ceCheckBox;
        cell.CheckedValue = "Y";
        cell.UncheckedValue = "N";
        grid_.SetCells(2, row, "N");
    } else {
        cell.EditMask = info->EditMask;
        if (info->PickList.Count() > 0) {
            cell.Editor = TCellEditorKind::cePickList;
            cell.PickList()->Assign(&info->PickList);
        }
    }
}

// ---- the grid page ----

std::string TQBEModel::GridRowText(int row) const {
    const std::string label = Trim(grid_.Cells(0, row));
    std::string op;
    // An operator the operator table does not show is refused: it would reach the
    // SQL text as typed.
    if (!FindPickValue(operators_, Trim(grid_.Cells(1, row)), op)) return {};
    std::string value = grid_.CellValue(2, row);
    // Every logic cell ends as AND or OR, so the row text always ends with one of them.
    const std::string logic = LogicWord(Trim(grid_.Cells(3, row)));
    if (label.empty() || op.empty() || Trim(value).empty()) return {};
    const TRecordInfo* info = recordInfos_.Find(label);
    if (!info) return {};
    const std::string lop = LowerCase(op);
    // Pick-list display text becomes its stored value here; IN lists are looked up item by item
    // below.
    if (lop != "in") value = PickListLookup(info->PickList, value);
    if (env_.Formats) {
        const std::string dateMask = env_.Formats->DateFieldEditMask();
        const std::string ymMask = env_.Formats->YMFieldEditMask();
        if (!info->EditMask.empty() && info->EditMask == dateMask)
            value = GridDateText(value, env_.DateFormatType, env_.DateSeparator);
        if (!Trim(value).empty() && !info->EditMask.empty() && info->EditMask == ymMask)
            value = env_.Formats->YMText(value);
    }
    if (Trim(value).empty()) return {};

    const bool numeric = IsGridNumericKind(info->FieldType);
    if (numeric) value = ShortestNumber(value);
    if (lop == "llike" || lop == "rlike" || lop == "ilike") {
        // Example: "AB" becomes 'AB%' for LLIKE, '%AB' for RLIKE and '%AB%' for ILIKE, always
        // quoted, even for numeric fields.
        value = QuotedStr((lop == "llike" ? "" : "%") + value + (lop == "rlike" ? "" : "%"));
        op = "like";
    } else if (numeric) {
        // A numeric value that ShortestNumber leaves empty drops the row.
        if (value.empty()) return {};
    } else if (lop != "in") {
        value = QuotedStr(value);
    }

    std::string condition;
    if (lop == "in") {
        std::string joined;
        // Example: IN with "a,b" on a text field gives "T.NAME IN ('a','b')"; numeric items are
        // written unquoted and without pick-list lookup.
        for (std::string item : CommaItems(value)) {
            if (!numeric) {
                if (!item.empty()) item = PickListLookup(info->PickList, item);
                item = QuotedStr(item);
            }
            joined += (joined.empty() ? "" : ",") + item;
        }
        condition = info->Expression + " " + op + " (" + joined + ")";
    } else {
        condition = info->Expression + " " + op + " " + value;
    }
    // The text ends in " AND" or " OR", which GridWhereText cuts off again.
    return Trim(condition) + " " + logic;
}

std::string TQBEModel::GridWhereText() const {
    std::string where;
    for (int row = 1; row < grid_.RowCount(); ++row) {
        const std::string text = GridRowText(row);
        if (text.empty()) continue;
        // The logic word is cut off as the last three characters (" OR" or "AND").
        where += " (" + text.substr(0, text.size() - 3) + ") " + text.substr(text.size() - 3);
    }
    // The last row's logic word is dropped, so the example keeps " (T.A = 'x' ) AND (T.B = 1) ".
    if (!where.empty()) where.erase(where.size() - 3);
    return where;
}

// ---- the advanced and detail pages ----

namespace {
bool AddLine(const TQBEFieldBox& box, std::string& text, int fieldIndex, int operatorIndex, const std::string& value,
             const std::string& logic) {
    const std::string condition = box.ConditionLine(fieldIndex, operatorIndex, value);
    if (condition.empty()) return false;
    TQBEFieldBox::AppendLine(text, logic, condition);
    return true;
}
}  // namespace

bool TQBEModel::AddConditionLine(int fieldIndex, int operatorIndex, const std::string& value,
                                 const std::string& logic) {
    return AddLine(fieldBox_, ConditionText, fieldIndex, operatorIndex, value, logic);
}

bool TQBEModel::AddDetailConditionLine(int fieldIndex, int operatorIndex, const std::string& value,
                                       const std::string& logic) {
    return AddLine(detailFieldBox_, DetailConditionText, fieldIndex, operatorIndex, value, logic);
}

void TQBEModel::AttachDetail(const TQBEDetailTable& detail) {
    // The detail description is copied, and the detail page's field box is built from its dataset.
    detail_ = std::make_unique<TQBEDetailTable>(detail);
    detailFieldBox_.Build(detail.DataSet, detail.Table, detail.SelectList, LabelWidth(), env_);
}

std::string TQBEModel::CombinedWhere(const std::string& where, const std::string& detailWhere) const {
    // Without a detail table or a detail condition the main condition is returned alone.
    if (!detail_ || detailWhere.empty()) return where;
    const auto part = [](const std::string& table) { return Trim(table).empty() ? std::string() : table + "."; };
    const std::vector<std::string> mainKeys = CommaItems(keyList_);
    const std::vector<std::string> detailKeys = CommaItems(detail_->KeyFields);
    std::string joins;
    for (size_t i = 0; i < mainKeys.size(); ++i) {
        const std::string detailKey = i < detailKeys.size() ? detailKeys[i] : std::string();
        // Keys pair by position; a main key with no detail key at its position joins with an empty
        // name.
        joins += " (" + part(mainTable_) + mainKeys[i] + "=" + part(detail_->Table) + detailKey + ")" + " and ";
    }
    const std::string count = " select count(*) FROM " + env_.DatabaseName + ".." + detail_->Table + " " +
                              detail_->Table + detail_->AliasSuffix + " where " + joins + " ( " + detailWhere + " ) ";
    // Example: main table T keyed "K1", detail D keyed "DK1", suffix "A", database "DB", detail
    // condition "X" give "(where) and  ( select count(*) FROM DB..D DA where  (T.K1=D.DK1) and  (
    // X ) ) > 0 ".
    return (where.empty() ? std::string() : "(" + where + ")" + " and ") + " (" + count + ") > 0 ";
}

// ---- the record-count limit ----

namespace {
// A whole number of digits only (no sign, no blanks), as the limit box takes it.
bool ReadCount(const std::string& text, int& n) {
    const std::string t = Trim(text);
    // At most 9 digits, so std::stoi cannot overflow; signs and inner blanks are refused.
    if (t.empty() || t.size() > 9 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    n = std::stoi(t);
    return true;
}
}  // namespace

int TQBEModel::GetTopRows() const {
    int n = 500;
    // An unreadable limit text counts as 500.
    return ReadCount(TopRowText, n) ? n : 500;
}

void TQBEModel::SetTopRows(int n) {
    const std::string text = std::to_string(n);
    // A count not yet offered goes to the top of the limit list.
    if (topRowItems_.IndexOf(text) < 0) topRowItems_.Insert(0, text);
    TopRowText = text;
}

void TQBEModel::SetTopRowsFromSysValue(const std::string& sys151) {
    int n = 0;
    // A system value that is not a plain count leaves the limit unchanged.
    if (ReadCount(sys151, n)) SetTopRows(n);
}

// ---- results ----

void TQBEModel::DoCondition() {
    if (ActivePage == 0) {
        grid_.HideEditor(true);
        // The grid page produces no ORDER text, and its WHERE text serves as both results.
        whereText_ = combinedWhere_ = GridWhereText();
        orderText_.clear();
        return;
    }
    if (DetailOption) {
        // With the detail option both conditions are trimmed and combined; without it the
        // condition is used untrimmed.
        whereText_ = Trim(ConditionText);
        combinedWhere_ = CombinedWhere(whereText_, Trim(DetailConditionText));
    } else {
        whereText_ = combinedWhere_ = ConditionText;
    }
    orderText_ = OrderText();
}

// The combined text is read only while the detail option is on.
std::string TQBEModel::GetWhereText() const { return DetailOption ? combinedWhere_ : whereText_; }

TQBEModel::TResult TQBEModel::Execute() {
    // Execute refuses to run without the dialog callback.
    if (!OnShowDialog) throw EInvalidOperation("The query dialog is not attached");
    if (!OnShowDialog()) return {};
    TResult result{true, UIToProgram(GetWhereText()), orderText_};
    // An empty sort falls back to the key list, so the result is always ordered.
    if (Trim(result.Order).empty()) result.Order = keyList_;
    return result;
}

TQBEModel::TResult TQBEModel::ApplyScheme() {
    DoCondition();
    // Unlike Execute, an empty ORDER text is returned as it is, not replaced by the key list.
    return {true, UIToProgram(GetWhereText()), orderText_};
}
