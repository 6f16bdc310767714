/*
 * Implements a data-aware grid with one column per visible field and one row per record in its
 * data link's buffer. A private link class turns dataset notifications into a rebuild of the
 * columns, a resync of the rows, or a repaint. While painting, the link's active record follows
 * each painted row so field reads see that record, and it is reset afterwards. Keys and clicks
 * become dataset navigation, insert, delete and cancel. Cells whose dataset reports a control type
 * are drawn and edited as check boxes or through an owner's editor placed over the cell, not with
 * the in-place editor. Selected records are kept as bookmarks.
 */
#include "platform/vcl/DBGrid.h"

#include <algorithm>

#include "platform/core/ScopeGuard.h"
#include "platform/core/Strings.h"
#include "platform/db/Field.h"
#include "platform/vcl/DBComboBox.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/ImageList.h"

const TTypeInfo& DBGridOptionsType() {
    static const TTypeInfo t("TwwDBGridOptions", TTypeKind::tkSet,
                             {"dgEditing", "dgAlwaysShowEditor", "dgTitles", "dgIndicator", "dgColumnResize",
                              "dgColLines", "dgRowLines", "dgTabs", "dgRowSelect", "dgAlwaysShowSelection",
                              "dgConfirmDelete", "dgCancelOnExit", "dgWordWrap", "dgMultiSelect"});
    return t;
}

const TTypeInfo& DBGridKeyOptionsType() {
    static const TTypeInfo t("TwwDBGridKeyOptions", TTypeKind::tkSet, {"dgEnterToTab", "dgAllowDelete", "dgAllowInsert"});
    return t;
}

// The grid's link: every notification redraws the grid from the dataset.
class TwwGridDataLink : public TDataLink {
public:
    explicit TwwGridDataLink(TwwDBGrid& grid) : grid_(grid) {}

protected:
    // Active and layout changes rebuild the columns, since the field list may differ. Data and
    // scroll changes only resync rows and repaint, and single-record or state changes just
    // repaint.
    void ActiveChanged() override { grid_.LinkActiveChanged(); }
    void DataSetChanged() override { grid_.LinkDataChanged(); }
    void DataSetScrolled(int) override { grid_.LinkDataChanged(); }
    void LayoutChanged() override { grid_.LinkActiveChanged(); }
    void RecordChanged(TField*) override { grid_.Invalidate(); }
    void EditingChanged() override { grid_.Invalidate(); }
    // Before the record is written, an open in-place editor is closed.
    void UpdateData() override {
        if (grid_.EditorMode()) grid_.HideEditor(true);
    }

private:
    TwwDBGrid& grid_;
};

namespace {
// Types listed here are drawn right-aligned by DrawDataCell.
bool IsNumeric(TFieldType t) {
    switch (t) {
        case TFieldType::ftSmallint: case TFieldType::ftInteger: case TFieldType::ftWord: case TFieldType::ftFloat:
        case TFieldType::ftCurrency: case TFieldType::ftBCD: case TFieldType::ftAutoInc: case TFieldType::ftLargeint:
        case TFieldType::ftFMTBcd:
            return true;
        default: return false;
    }
}
}  // namespace

const TClassInfo& TwwDBGrid::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TwwDBGrid", &TCustomGrid::StaticClass(), [](TComponent* o) { return new TwwDBGrid(o); });
        c.Add(ObjectProperty("DataSource", &TwwDBGrid::DataSource, &TwwDBGrid::SetDataSource));
        c.Add(TypedProperty("Options", DBGridOptionsType(), &TwwDBGrid::Options, &TwwDBGrid::SetOptions));
        c.Add(TypedProperty("KeyOptions", DBGridKeyOptionsType(), &TwwDBGrid::KeyOptions, &TwwDBGrid::SetKeyOptions));
        c.Add(Property("ReadOnly", &TwwDBGrid::ReadOnly, &TwwDBGrid::SetReadOnly));
        c.Add(Property("TitleButtons", &TwwDBGrid::TitleButtons, &TwwDBGrid::SetTitleButtons));
        c.Add(TypedProperty("TitleAlignment", AlignmentType(), &TwwDBGrid::TitleAlignment, &TwwDBGrid::SetTitleAlignment));
        c.Add(ObjectProperty("TitleImageList", &TwwDBGrid::TitleImageList, &TwwDBGrid::SetTitleImageList));
        c.Add(TypedProperty("IndicatorColor", ColorType(), &TwwDBGrid::IndicatorColor, &TwwDBGrid::SetIndicatorColor));
        c.Add(ObjectProperty("TitleFont", &TwwDBGrid::TitleFont));
        c.Add(Property("SelectedIndex", &TwwDBGrid::SelectedIndex, &TwwDBGrid::SetSelectedIndex));
        c.Add(EventProperty("OnCalcCellColors", &TwwDBGrid::OnCalcCellColors));
        c.Add(EventProperty("OnCalcTitleAttributes", &TwwDBGrid::OnCalcTitleAttributes));
        c.Add(EventProperty("OnCalcTitleImage", &TwwDBGrid::OnCalcTitleImage));
        c.Add(EventProperty("OnTitleButtonClick", &TwwDBGrid::OnTitleButtonClick));
        c.Add(EventProperty("OnColEnter", &TwwDBGrid::OnColEnter));
        c.Add(EventProperty("OnColExit", &TwwDBGrid::OnColExit));
        return c;
    }();
    return info;
}

TwwDBGrid::TwwDBGrid(TComponent* owner)
    : TCustomGrid(owner), link_(std::make_unique<TwwGridDataLink>(*this)), titleFont_(std::make_unique<TFont>()) {
    // The row height is set before the first layout, which derives the buffer size from it.
    SetDefaultRowHeight(17);
    // With no dataset, the first layout leaves one data column and one data row.
    LayoutFields();
}

TwwDBGrid::~TwwDBGrid() {
    // Marked first, because Resize skips SyncRows once Destroying() holds.
    MarkDestroying();
    // The link holds a reference to the grid and forwards every notification to it, so it is
    // detached while the grid is still whole.
    link_->SetDataSource(nullptr);
}

TDataSource* TwwDBGrid::DataSource() const noexcept { return link_->DataSource(); }

// Moves free notification from the old source to the new one, then rebuilds the columns for the
// new dataset.
void TwwDBGrid::SetDataSource(TDataSource* source) {
    if (DataSource()) RemoveFreeNotification(DataSource());
    link_->SetDataSource(source);
    if (source) FreeNotification(source);
    LinkActiveChanged();
}

TDataSet* TwwDBGrid::DataSet() const noexcept { return link_->DataSet(); }

void TwwDBGrid::SetOptions(TwwDBGridOptions o) {
    // Only these options map onto the base grid; the rest are read from options_ where this class
    // uses them.
    options_ = o;
    TGridOptions g;
    if (o.Contains(TwwDBGridOption::dgEditing)) g.Include(TGridOption::goEditing);
    if (o.Contains(TwwDBGridOption::dgAlwaysShowEditor)) g.Include(TGridOption::goAlwaysShowEditor);
    if (o.Contains(TwwDBGridOption::dgColLines)) g.Include(TGridOption::goVertLine).Include(TGridOption::goFixedVertLine);
    if (o.Contains(TwwDBGridOption::dgRowLines)) g.Include(TGridOption::goHorzLine).Include(TGridOption::goFixedHorzLine);
    if (o.Contains(TwwDBGridOption::dgTabs)) g.Include(TGridOption::goTabs);
    if (o.Contains(TwwDBGridOption::dgRowSelect)) g.Include(TGridOption::goRowSelect);
    if (o.Contains(TwwDBGridOption::dgColumnResize)) g.Include(TGridOption::goColSizing);
    TCustomGrid::SetOptions(g);
    // Turning multi-select off drops the stored selection.
    if (!o.Contains(TwwDBGridOption::dgMultiSelect)) selected_.clear();
    // Relayout is needed because dgTitles decides whether a title row exists.
    LayoutFields();
}

void TwwDBGrid::SetTitleImageList(TImageList* images) {
    if (titleImageList_) RemoveFreeNotification(titleImageList_);
    titleImageList_ = images;
    if (images) FreeNotification(images);
}

void TwwDBGrid::Notification(TComponent* component, TOperation operation) {
    // Clears references to freed components, so painting and HideCustomEditor skip them.
    if (operation == TOperation::opRemove) {
        if (component == titleImageList_) titleImageList_ = nullptr;
        if (component == customEditor_) customEditor_ = nullptr;
    }
    TCustomGrid::Notification(component, operation);
}

TField* TwwDBGrid::Fields(int index) const {
    // An index outside the visible fields gives nullptr, so callers may pass any column.
    return index >= 0 && index < FieldCount() ? fields_[static_cast<size_t>(index)] : nullptr;
}

// Columns are shifted by IndicatorOffset(): with an offset of 1, column 1 shows field 0 and column
// 0 shows none.
TField* TwwDBGrid::FieldAtCol(int col) const { return Fields(col - IndicatorOffset()); }

TField* TwwDBGrid::SelectedField() const { return FieldAtCol(Col()); }

// Gives -1 when the current column shows no field.
int TwwDBGrid::SelectedIndex() const { return FieldAtCol(Col()) ? Col() - IndicatorOffset() : -1; }

void TwwDBGrid::SetSelectedIndex(int index) {
    // Out-of-range indexes are ignored, and the row is kept.
    if (index >= 0 && index < FieldCount()) MoveTo(index + IndicatorOffset(), Row());
}

void TwwDBGrid::SetSelectedField(TField* field) {
    auto it = std::find(fields_.begin(), fields_.end(), field);
    if (it != fields_.end()) SetSelectedIndex(static_cast<int>(it - fields_.begin()));
}

// Gives the buffer index of the current record, or -1 when the link is inactive or holds no
// records.
int TwwDBGrid::ActiveRow() const { return link_->Active() && link_->RecordCount() > 0 ? link_->ActiveRecord() : -1; }

void TwwDBGrid::LinkActiveChanged() {
    LayoutFields();
    LinkDataChanged();
}

void TwwDBGrid::LayoutFields() {
    // The custom editor's cell may not exist after the rebuild.
    HideCustomEditor();
    fields_.clear();
    // Only fields marked visible get columns, in the dataset's field order.
    if (TDataSet* ds = DataSet(); ds && link_->Active())
        for (int i = 0; i < ds->FieldCount(); ++i)
            if (ds->Fields(i)->Visible()) fields_.push_back(ds->Fields(i));
    const int fixedRows = options_.Contains(TwwDBGridOption::dgTitles) ? 1 : 0;
    // syncing_ keeps these programmatic moves from counting as the user's column changes in
    // SelectCell.
    syncing_ = true;
    // At least one non-fixed column remains even with no fields.
    SetColCount(std::max(FieldCount() + IndicatorOffset(), IndicatorOffset() + 1));
    SetFixedCols(IndicatorOffset());
    if (RowCount() < fixedRows + 1) SetRowCount(fixedRows + 1);
    SetFixedRows(fixedRows);
    if (IndicatorOffset()) SetColWidths(0, 11);
    TCanvas measure;
    measure.Font()->Assign(Font());
    for (int i = 0; i < FieldCount(); ++i) {
        TField* f = fields_[static_cast<size_t>(i)];
        // Each width fits the wider of DisplayWidth zeros and the title, plus 4. DisplayWidth 10
        // with a 7-pixel zero gives 70; a 50-pixel title is narrower, so the width is 74.
        const int w = std::max(f->DisplayWidth() * measure.TextWidth("0"), measure.TextWidth(f->DisplayLabel())) + 4;
        SetColWidths(i + IndicatorOffset(), w);
    }
    syncing_ = false;
    SyncRows();
}

void TwwDBGrid::SyncRows() {
    const int fixedRows = FixedRows();
    const int rowHeight = DefaultRowHeight() + GridLineWidth();
    // The buffer holds as many records as fit below the fixed rows, at least one. A client height
    // of 200, one fixed row and 17+1 pixels per row give (200-18)/18 = 10 records.
    const int capacity = std::max((ClientHeight() - fixedRows * rowHeight) / std::max(rowHeight, 1), 1);
    link_->SetBufferCount(capacity);
    syncing_ = true;
    // One data row is kept even for an empty or inactive dataset.
    SetRowCount(fixedRows + std::max(link_->Active() ? link_->RecordCount() : 0, 1));
    const int active = std::max(ActiveRow(), 0);
    // The current cell follows the dataset's record; a column inside the fixed area moves to the
    // first data column.
    MoveTo(std::max(Col(), FixedCols()), fixedRows + active);
    syncing_ = false;
}

void TwwDBGrid::LinkDataChanged() {
    SyncRows();
    Invalidate();
}

void TwwDBGrid::Resize() {
    TCustomGrid::Resize();
    // A new height changes how many records fit, so the buffer follows it.
    if (!Destroying()) SyncRows();
}

bool TwwDBGrid::SelectCell(int col, int row) {
    // Only user column changes hide the custom editor and raise OnColExit; moves made while
    // syncing do not.
    if (!syncing_ && col != Col()) {
        HideCustomEditor();
        if (OnColExit) OnColExit(this);
    }
    const bool ok = TCustomGrid::SelectCell(col, row);
    return ok;
}

std::string TwwDBGrid::ControlTypeOf(const TField* field, std::vector<std::string>* params) const {
    TDataSet* ds = DataSet();
    if (!field || !ds) return {};
    return ds->ControlTypeOf(field->FieldName(), params);
}

TWinControl* TwwDBGrid::CustomEditorOf(const TField* field) const {
    std::vector<std::string> params;
    // An editor is found only for a CustomEdit control type whose first parameter, trimmed, names
    // a window control owned by the grid's owner. Anything else gives nullptr.
    if (!SameText(ControlTypeOf(field, &params), "CustomEdit") || params.empty() || !Owner()) return nullptr;
    return dynamic_cast<TWinControl*>(Owner()->FindComponent(Trim(params[0])));
}

bool TwwDBGrid::CanEditShow() const {
    TField* f = SelectedField();
    // The in-place editor stays off read-only grids, unmodifiable fields, fields with their own
    // control type, and grids without a current record.
    return TCustomGrid::CanEditShow() && !readOnly_ && f && f->CanModify() &&
           ControlTypeOf(f).empty() && ActiveRow() >= 0;
}

std::string TwwDBGrid::GetEditText(int, int) {
    TField* f = SelectedField();
    return f ? f->Text() : std::string();
}

void TwwDBGrid::SetEditText(int, int, const std::string& value) {
    TField* f = SelectedField();
    // Unchanged text does not put the dataset into edit state.
    if (!f || f->Text() == value) return;
    link_->Edit();
    f->SetText(value);
}

void TwwDBGrid::MoveRecords(int distance) {
    TDataSet* ds = DataSet();
    if (!ds || !link_->Active() || distance == 0) return;
    // An open in-place editor is closed before the dataset leaves its record.
    if (EditorMode()) HideEditor(true);
    ds->MoveBy(distance);
}

void TwwDBGrid::GotoRow(int row) {
    TDataSet* ds = DataSet();
    if (!ds || !link_->Active() || row == ActiveRow()) return;
    if (EditorMode()) HideEditor(true);
    // By bookmark: settling a record being inserted may move the rows after it.
    link_->SetActiveRecord(row);
    const TBookmark target = ds->GetBookmark();
    // The link's active record is reset with -1, as after painting, before the dataset moves.
    link_->SetActiveRecord(-1);
    ds->GotoBookmark(target);
}

void TwwDBGrid::ShowCustomEditor() {
    TWinControl* editor = CustomEditorOf(SelectedField());
    if (!editor || readOnly_ || ActiveRow() < 0) return;
    if (customEditor_ && customEditor_ != editor) HideCustomEditor();
    customEditor_ = editor;
    // Free notification lets Notification clear customEditor_ if the editor is freed while shown.
    FreeNotification(editor);
    editor->SetParent(this);
    const TRect r = CellRect(Col(), Row());
    editor->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    editor->Show();
    if (editor->CanFocus()) editor->SetFocus();
}

void TwwDBGrid::HideCustomEditor() {
    if (!customEditor_) return;
    TWinControl* editor = customEditor_;
    // The member is cleared before hiding, so any call that arrives while hiding finds no editor.
    customEditor_ = nullptr;
    RemoveFreeNotification(editor);
    const bool hadFocus = editor->Focused();
    editor->Hide();
    // Focus returns to the grid only if the editor had it.
    if (hadFocus && CanFocus()) SetFocus();
}

void TwwDBGrid::ToggleCheckBox() {
    TField* f = SelectedField();
    std::vector<std::string> params;
    if (!f || readOnly_ || !SameText(ControlTypeOf(f, &params), "CheckBox")) return;
    // The first two control-type parameters are the checked and unchecked texts, True and False by
    // default. With params {"Y","N"}, a field reading "y" becomes "N", and any other text, even
    // empty, becomes "Y".
    const std::string on = params.size() > 0 ? params[0] : "True";
    const std::string off = params.size() > 1 ? params[1] : "False";
    if (!f->CanModify()) return;
    link_->Edit();
    f->SetText(SameText(f->Text(), on) ? off : on);
}

bool TwwDBGrid::IsSelected() const {
    TDataSet* ds = DataSet();
    // Compares the current record's bookmark; an empty or inactive dataset has nothing selected.
    if (!ds || !link_->Active() || ds->RecordCount() == 0) return false;
    return std::find(selected_.begin(), selected_.end(), ds->GetBookmark()) != selected_.end();
}

void TwwDBGrid::SelectRecord() {
    if (IsSelected()) return;
    TDataSet* ds = DataSet();
    if (!ds || !link_->Active() || ds->RecordCount() == 0) return;
    selected_.push_back(ds->GetBookmark());
    Invalidate();
}

void TwwDBGrid::UnselectRecord() {
    TDataSet* ds = DataSet();
    if (!ds || !link_->Active() || ds->RecordCount() == 0) return;
    // Removes every stored copy of the current bookmark.
    selected_.erase(std::remove(selected_.begin(), selected_.end(), ds->GetBookmark()), selected_.end());
    Invalidate();
}

void TwwDBGrid::SelectAll() {
    TDataSet* ds = DataSet();
    if (!ds || !link_->Active()) return;
    const TBookmark here = ds->GetBookmark();
    selected_.clear();
    // Controls are disabled while walking all records, so nothing redraws at each step. The guard
    // re-enables them after the return to the bookmark taken first, even if a step throws.
    ds->DisableControls();
    {
        const TScopeGuard restore([&] { ds->EnableControls(); });
        for (ds->First(); !ds->Eof(); ds->Next()) selected_.push_back(ds->GetBookmark());
        ds->GotoBookmark(here);
    }
    Invalidate();
}

void TwwDBGrid::UnselectAll() {
    selected_.clear();
    Invalidate();
}

void TwwDBGrid::KeyDown(uint16_t& key, TShiftState shift) {
    TDataSet* ds = DataSet();
    const bool ctrl = shift.Contains(TShiftStateItem::ssCtrl);
    if (ds && link_->Active()) {
        switch (key) {
            case VK_UP:
                key = 0;
                // Leaving an untouched new record drops it.
                if (ds->State() == TDataSetState::dsInsert && !ds->Modified()) ds->Cancel();
                else MoveRecords(-1);
                return;
            case VK_DOWN:
                key = 0;
                // Down on an untouched new record stays there instead of appending another.
                if (ds->State() == TDataSetState::dsInsert && !ds->Modified()) return;
                // On the last record, Down appends when neither the grid nor the dataset forbids
                // changes and both dgEditing and dgAllowInsert are set; otherwise it moves one
                // record.
                if (ds->RecNo() >= ds->RecordCount() && !readOnly_ && ds->CanModify() &&
                    options_.Contains(TwwDBGridOption::dgEditing) &&
                    keyOptions_.Contains(TwwDBGridKeyOption::dgAllowInsert)) {
                    if (EditorMode()) HideEditor(true);
                    ds->Append();
                } else {
                    MoveRecords(1);
                }
                return;
            // Page keys move by the number of buffered records, at least one.
            case VK_PRIOR: key = 0; MoveRecords(-std::max(link_->BufferCount(), 1)); return;
            case VK_NEXT: key = 0; MoveRecords(std::max(link_->BufferCount(), 1)); return;
            case VK_HOME:
                // Home and End without Ctrl go on to the base grid.
                if (ctrl) { key = 0; ds->First(); return; }
                break;
            case VK_END:
                if (ctrl) { key = 0; ds->Last(); return; }
                break;
            case VK_INSERT:
                key = 0;
                // Insert is swallowed even when inserting is not allowed.
                if (!readOnly_ && ds->CanModify() && keyOptions_.Contains(TwwDBGridKeyOption::dgAllowInsert)) ds->Insert();
                return;
            case VK_DELETE:
                // Plain Delete, and Ctrl+Delete while the in-place editor is open, go on;
                // otherwise Ctrl+Delete deletes the current record when allowed.
                if (!ctrl || EditorMode()) break;
                key = 0;
                if (readOnly_ || !ds->CanModify() || !keyOptions_.Contains(TwwDBGridKeyOption::dgAllowDelete) ||
                    ds->RecordCount() == 0)
                    return;
                // With dgConfirmDelete, any answer but OK keeps the record.
                if (options_.Contains(TwwDBGridOption::dgConfirmDelete) &&
                    MessageDlg("Delete record?", TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) !=
                        mrOk)
                    return;
                ds->Delete();
                return;
            case VK_ESCAPE:
                // With the in-place editor open, Escape goes to the base grid; otherwise it
                // cancels an edit or insert and never reaches the base grid.
                if (EditorMode()) break;
                if (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert) {
                    key = 0;
                    ds->Cancel();
                }
                return;
            default: break;
        }
    }
    // Keys handled by the base grid may change the column, which raises OnColEnter.
    const int col = Col();
    TCustomGrid::KeyDown(key, shift);
    if (Col() != col && OnColEnter) OnColEnter(this);
}

void TwwDBGrid::KeyPress(char32_t& key) {
    TField* f = SelectedField();
    // Space on a check box cell toggles it instead of opening any editor.
    if (key == U' ' && SameText(ControlTypeOf(f), "CheckBox")) {
        key = 0;
        ToggleCheckBox();
        return;
    }
    if (key >= U' ' && CustomEditorOf(f)) {
        ShowCustomEditor();
        // The character that opened the editor goes into it.
        if (customEditor_) customEditor_->ForwardKeyPress(key);
        key = 0;
        return;
    }
    // Printable characters that would open the in-place editor need edit state and are dropped
    // when the dataset refuses it.
    if (key >= U' ' && CanEditShow() && !link_->Edit()) {
        key = 0;
        return;
    }
    TCustomGrid::KeyPress(key);
}

void TwwDBGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    int c, r;
    TDataSet* ds = DataSet();
    // Left clicks on data rows are handled here; other buttons, the title row and clicks outside
    // cells go to the base grid.
    if (button == TMouseButton::mbLeft && ds && link_->Active() && MouseToCell(x, y, c, r) && r >= FixedRows()) {
        const bool sameRow = r - FixedRows() == ActiveRow();
        // A click on a row below the buffered records does not move the dataset.
        if (!sameRow && r - FixedRows() < link_->RecordCount()) GotoRow(r - FixedRows());
        const bool onIndicator = IndicatorOffset() && c == 0;
        // With dgMultiSelect, a click on the indicator or with Ctrl toggles the record's
        // selection.
        if (options_.Contains(TwwDBGridOption::dgMultiSelect) && (onIndicator || shift.Contains(TShiftStateItem::ssCtrl))) {
            if (IsSelected()) UnselectRecord();
            else SelectRecord();
        }
        if (onIndicator) return;
        const bool sameCell = c == Col();
        const int col = Col();
        // The base grid gets a y inside the current record's row, so it only picks the column
        // while the dataset decides the row. Without a current record, the first data row is used.
        TCustomGrid::MouseDown(button, shift, x, CellRect(c, FixedRows() + std::max(ActiveRow(), 0)).Top + 1);
        if (Col() != col && OnColEnter) OnColEnter(this);
        // A second click on the current cell toggles a check box or opens the custom editor.
        if (sameCell && sameRow) {
            if (SameText(ControlTypeOf(SelectedField()), "CheckBox")) ToggleCheckBox();
            else if (CustomEditorOf(SelectedField())) ShowCustomEditor();
        }
        return;
    }
    TCustomGrid::MouseDown(button, shift, x, y);
}

void TwwDBGrid::FixedCellClick(int col, int row) {
    // Raises OnTitleButtonClick with the field's name only for the title row, with titles and
    // TitleButtons on and a field under the column.
    if (row == 0 && options_.Contains(TwwDBGridOption::dgTitles) && titleButtons_)
        if (TField* f = FieldAtCol(col); f && OnTitleButtonClick) OnTitleButtonClick(this, f->FieldName());
}

bool TwwDBGrid::ContainerDialogKey(uint16_t key, TShiftState shift) {
    // Takes Tab, Enter and Escape only while the custom editor has focus; true means the key was
    // handled here.
    if (!customEditor_ || !customEditor_->Focused()) return false;
    if (key != VK_TAB && key != VK_RETURN && key != VK_ESCAPE) return false;
    HideCustomEditor();   // the editor's exit writes its value
    // With dgTabs, Tab then moves on as if pressed in the grid.
    if (key == VK_TAB && options_.Contains(TwwDBGridOption::dgTabs)) {
        uint16_t tab = VK_TAB;
        KeyDown(tab, shift);
    }
    return true;
}

void TwwDBGrid::DoExit() {
    HideCustomEditor();
    TCustomGrid::DoExit();
}

void TwwDBGrid::PaintOn(TCanvas& canvas) {
    {
        // Each DrawCell sets the link's active record to its row; the guard resets it after
        // painting, even if painting throws.
        const TScopeGuard restore([&] { link_->SetActiveRecord(-1); });
        TCustomGrid::PaintOn(canvas);
    }
}

void TwwDBGrid::DrawCheckBoxCell(const TRect& rect, TCheckBoxState state) { DrawCellCheckBox(*Canvas(), rect, state); }

void TwwDBGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    TCanvas& c = *Canvas();
    const bool titles = options_.Contains(TwwDBGridOption::dgTitles);
    const int dataRow = row - FixedRows();
    TField* field = FieldAtCol(col);
    // Title row.
    if (titles && row == 0) {
        // Title cells without a field are left unpainted.
        if (!field) return;
        c.Font()->Assign(titleFont_.get());
        c.Brush()->SetColor(clBtnFace);
        TAlignment alignment = titleAlignment_;
        // The handler may change the font, brush and alignment before the title is filled and
        // written.
        if (OnCalcTitleAttributes) OnCalcTitleAttributes(this, field->FieldName(), c.Font(), c.Brush(), alignment);
        c.FillRect(rect);
        c.AlignedText(rect, field->DisplayLabel(), alignment);
        if (titleImageList_ && OnCalcTitleImage) {
            TwwTitleImageAttributes attrs;
            OnCalcTitleImage(this, field, attrs);
            if (attrs.ImageIndex >= 0) {
                // A 16-pixel image in a 17-pixel title sits (17-16)/2 = 0 pixels below the top.
                // Left alignment puts it 2 pixels in from the left edge; any other alignment puts
                // it 2 pixels in from the right.
                const int x = attrs.Alignment == TAlignment::taLeftJustify ? rect.Left + 2
                                                                           : rect.Right - titleImageList_->Width() - 2;
                titleImageList_->Draw(c, x, rect.Top + (rect.Height() - titleImageList_->Height()) / 2,
                                      attrs.ImageIndex);
            }
        }
        return;
    }
    // Rows beyond the buffered records stay unpainted.
    if (dataRow < 0 || !link_->Active() || dataRow >= link_->RecordCount()) return;
    // From here on, the fields are read for the painted row.
    link_->SetActiveRecord(dataRow);
    const bool current = dataRow == link_->ActiveRecord();
    // Indicator column: the current record's mark and the selection.
    if (IndicatorOffset() && col == 0) {
        TDataSet* ds = DataSet();
        c.Brush()->SetColor(indicatorColor_);
        c.FillRect(rect);
        if (current) {
            const char* mark = ds->State() == TDataSetState::dsInsert ? "*"
                               : ds->State() == TDataSetState::dsEdit ? "I"
                                                                      : ">";
            c.AlignedText(rect, mark, TAlignment::taCenter);
        }
        return;
    }
    if (!field) return;
    // A selected cell is highlighted when it is not focused, or when whole rows are selected.
    const bool highlight = state.Contains(TGridDrawStateItem::gdSelected) &&
                           (!state.Contains(TGridDrawStateItem::gdFocused) ||
                            options_.Contains(TwwDBGridOption::dgRowSelect)) ;
    // Records in the multi-select set are coloured like the highlighted cell.
    const bool selectedRecord = PaintedRecordSelected(dataRow);
    c.Font()->Assign(Font());
    c.Brush()->SetColor(Color());
    if (highlight || selectedRecord) {
        c.Brush()->SetColor(clHighlight);
        c.Font()->SetColor(clHighlightText);
    }
    // OnCalcCellColors may override the colours chosen above.
    CalcCellColors(field, state, highlight || selectedRecord, c.Font(), c.Brush());
    DrawDataCell(rect, field, state);
}

bool TwwDBGrid::PaintedRecordSelected(int dataRow) const {
    // The record being inserted has no bookmark of its own yet.
    if (selected_.empty() || (dataRow == link_->ActiveRecord() && DataSet()->State() == TDataSetState::dsInsert))
        return false;
    // DrawCell has set the link to the painted row, so the bookmark compared is that row's.
    return std::find(selected_.begin(), selected_.end(), DataSet()->GetBookmark()) != selected_.end();
}

void TwwDBGrid::CalcCellColors(TField* field, TGridDrawState state, bool highlight, TFont* font, TBrush* brush) {
    if (OnCalcCellColors) OnCalcCellColors(this, field, state, highlight, font, brush);
}

void TwwDBGrid::DrawDataCell(const TRect& rect, TField* field, TGridDrawState) {
    TCanvas& c = *Canvas();
    c.FillRect(rect);
    std::vector<std::string> params;
    // Check box cells show checked, unchecked or grayed by comparing the text, ignoring case, with
    // the on and off texts.
    if (SameText(ControlTypeOf(field, &params), "CheckBox")) {
        const std::string on = params.size() > 0 ? params[0] : "True";
        const std::string off = params.size() > 1 ? params[1] : "False";
        const std::string text = field->Text();
        DrawCheckBoxCell(rect, SameText(text, on)    ? TCheckBoxState::cbChecked
                               : SameText(text, off) ? TCheckBoxState::cbUnchecked
                                                     : TCheckBoxState::cbGrayed);
        return;
    }
    c.AlignedText(rect, ShownText(field),
                  IsNumeric(field->DataType()) ? TAlignment::taRightJustify : TAlignment::taLeftJustify);
}

std::string TwwDBGrid::ShownText(const TField* field) const {
    // Check box fields give their raw text.
    if (SameText(ControlTypeOf(field), "CheckBox")) return field->Text();
    // A CustomEdit combo with a map list shows the display part of the stored code.
    if (auto* combo = dynamic_cast<TwwDBCustomComboBox*>(CustomEditorOf(field)))
        if (combo->IndexOfStored(field->Text()) >= 0) return combo->DisplayValue(field->Text());
    // Every other field gives its display text.
    return field->DisplayText();
}

std::string TwwDBGrid::CellText(int position, const TField* field) const {
    TDataSet* ds = DataSet();
    // Gives an empty string for no field, an inactive dataset, or a position outside 0 to
    // RecordCount-1.
    if (!field || !ds || !ds->Active() || position < 0 || position >= ds->RecordCount()) return {};
    // The fields read the asked record until the text is taken, on every path.
    struct TDisplayAt {
        const TDataSet& ds;
        // Asking for the current position sets -1, the same value the destructor restores.
        TDisplayAt(const TDataSet& d, int p) : ds(d) { ds.SetDisplayPosition(p == d.CurrentPosition() ? -1 : p); }
        ~TDisplayAt() { ds.SetDisplayPosition(-1); }
    } at(*ds, position);
    return ShownText(field);
}
