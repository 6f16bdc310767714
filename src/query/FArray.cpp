/*
 * Implements the value-pick dialog: Fill loads parallel code and description arrays into a
 * two-column grid and sizes the columns and the form to the longest texts, and the text of
 * whichever cell is current when OK closes it is the answer. PickFromArray creates, fills, shows
 * and frees the dialog, and InstallValuePickDialog and UninstallValuePickDialog register it with
 * SetValuePickDialog or clear it. A second page with a hidden tab holds two check-list boxes:
 * selected items of ListBox1 are copied into ListBox2, and SortOrderText turns ListBox2's order
 * and check marks into an ORDER list.
 */
#include "src/query/FArray.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Strings.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Grid.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/SpeedButton.h"
#include "src/forms/RadicalCF.h"
#include "src/query/ChkList.h"
#include "src/query/NewControl.h"

// The class info carries a creation function that makes the form through NewForm with the given
// owner.
const TClassInfo& TfrmFArray::StaticClass() {
    static const TClassInfo info("TfrmFArray", &TQVForm::StaticClass(),
                                 [](TComponent* owner) -> TComponent* { return NewForm<TfrmFArray>(owner); });
    return info;
}

namespace {

// A single value becomes a one-element array.
Variant AsArray(const Variant& v) { return v.IsArray() ? v : Variant::ArrayOf({v}); }

// An index outside the array's bounds, or a null or empty element, gives an empty cell, so a
// description array shorter than the codes leaves the extra description cells empty.
std::string ElementText(const Variant& array, int index) {
    if (index < array.LowBound() || index > array.HighBound()) return {};
    const Variant& v = array[index];
    return v.IsNull() || v.IsEmpty() ? std::string() : Trim(v.AsString());
}

// The part of a sort item after its tab: its field name.
std::string FieldOfItem(const std::string& item) {
    const size_t tab = item.find('\t');
    // Example: "Name<TAB>NAME" gives "NAME"; an item without a tab is returned whole, trimmed.
    return Trim(tab == std::string::npos ? item : item.substr(tab + 1));
}

}  // namespace

TfrmFArray::TfrmFArray(TComponent* owner) : TQVForm(owner) {
    SetName("frmFArray");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(411);
    SetClientHeight(275);
    Font()->SetName("宋体");
    Font()->SetHeight(-13);

    Panel2 = NewControl<TPanel>(this, this, "Panel2");
    Panel2->SetAlign(TAlign::alBottom);
    Panel2->SetHeight(41);
    Panel2->SetCaption("");
    // OK is the default button and carries mrOk, so Enter or a click closes the dialog with OK
    // without further checks.
    btnOK = NewControl<TButton>(this, Panel2, "btnOK");
    btnOK->SetCaption("确定");
    btnOK->SetDefault(true);
    btnOK->SetModalResult(mrOk);
    btnOK->SetBounds(118, 8, 75, 25);
    btnCancel = NewControl<TButton>(this, Panel2, "btnCancel");
    btnCancel->SetCaption("取消");
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(mrCancel);
    btnCancel->SetBounds(218, 8, 75, 25);

    pg1 = NewControl<TPageControl>(this, this, "pg1");
    pg1->SetAlign(TAlign::alClient);
    TabSheet1 = new TTabSheet(this);
    TabSheet1->SetName("TabSheet1");
    TabSheet1->SetPageControl(pg1);
    TabSheet2 = new TTabSheet(this);
    TabSheet2->SetName("TabSheet2");
    TabSheet2->SetPageControl(pg1);
    TabSheet2->SetTabVisible(false);

    StringGrid1 = NewControl<TStringGrid>(this, TabSheet1, "StringGrid1");
    StringGrid1->SetAlign(TAlign::alClient);
    // The grid is made with three columns; Fill reduces it to the two it uses.
    StringGrid1->SetColCount(3);
    StringGrid1->SetRowCount(1);
    // With no fixed rows or columns every row, row 0 included, is a data row and can be the
    // current cell.
    StringGrid1->SetFixedRows(0);
    StringGrid1->SetFixedCols(0);
    StringGrid1->SetDefaultColWidth(70);
    StringGrid1->SetDefaultRowHeight(24);
    StringGrid1->SetOptions({TGridOption::goFixedVertLine, TGridOption::goFixedHorzLine, TGridOption::goVertLine,
                             TGridOption::goHorzLine, TGridOption::goColSizing});

    Label1 = NewControl<TLabel>(this, TabSheet2, "Label1");
    Label1->SetCaption("设置排序字段");
    Label1->SetBounds(8, 6, 120, 13);
    ListBox1 = NewControl<TFCheckListBox>(this, TabSheet2, "ListBox1");
    ListBox1->SetCheckStyle(0);
    ListBox1->SetMultiSelect(true);
    ListBox1->SetBounds(8, 24, 170, 190);
    ListBox2 = NewControl<TFCheckListBox>(this, TabSheet2, "ListBox2");
    ListBox2->SetCheckStyle(4);
    // Drag reordering matters because SortOrderText reads ListBox2 from top to bottom, and its
    // check marks choose DESC.
    ListBox2->SetDragReorder(true);
    ListBox2->SetBounds(226, 24, 170, 190);
    SpeedButton1 = NewControl<TSpeedButton>(this, TabSheet2, "SpeedButton1");
    SpeedButton1->SetCaption(">");
    SpeedButton1->SetBounds(190, 80, 24, 24);
    SpeedButton2 = NewControl<TSpeedButton>(this, TabSheet2, "SpeedButton2");
    SpeedButton2->SetCaption("<");
    SpeedButton2->SetBounds(190, 120, 24, 24);
    // The arrow buttons and double-clicks on either list share the same two actions.
    SpeedButton1->OnClick = [this](TObject*) { AddSortFields(); };
    SpeedButton2->OnClick = [this](TObject*) { RemoveSortField(); };
    ListBox1->OnDblClick = [this](TObject*) { AddSortFields(); };
    ListBox2->OnDblClick = [this](TObject*) { RemoveSortField(); };

    // The page control shows only a page whose tab is visible: the grid page keeps
    // its tab, the sort page's is hidden.
    pg1->SetActivePage(TabSheet1);
}

void TfrmFArray::Fill(const Variant& codes, const Variant& descriptions) {
    // Fill is where the dialog's texts are converted; the caption is then copied from the owner
    // only when the owner is a form.
    ConvertFormOnce();
    if (auto* window = dynamic_cast<TCustomForm*>(Owner())) SetCaption(window->Caption());
    StringGrid1->SetColCount(2);
    // A single non-array value, even an empty one, becomes a one-element array and so one grid
    // row.
    const Variant codeArray = AsArray(codes), descriptionArray = AsArray(descriptions);
    int rows = 0;
    for (int i = codeArray.LowBound(); i <= codeArray.HighBound(); ++i, ++rows) {
        // The grid already has one row for the first element; each later element grows RowCount by
        // one, so three codes end with rows 0 to 2 and RowCount 3.
        if (rows > 0) StringGrid1->SetRowCount(rows + 1);
        StringGrid1->SetCells(0, rows, ElementText(codeArray, i));
        StringGrid1->SetCells(1, rows, ElementText(descriptionArray, i));
    }
    TCanvas measure;
    measure.Font()->Assign(Font());
    // Each display column is taken as the width of "A" plus 2.2 pixels; example: if "A" measures
    // 7, a longest text of 10 columns gives lround(92) + 10 = 102, and a short column still gets
    // at least 80.
    const double charWidth = measure.TextWidth("A") + 2.2;
    int columnsWidth = 0;
    for (int col = 0; col < 2; ++col) {
        int longest = 0;
        for (int row = 0; row < StringGrid1->RowCount(); ++row)
            longest = std::max(longest, DisplayColumns(StringGrid1->Cells(col, row)));
        const int width = std::max(static_cast<int>(std::lround(longest * charWidth)) + 10, 80);
        StringGrid1->SetColWidths(col, width);
        columnsWidth += width;
    }
    const int oldWidth = Width();
    // The dialog width is the columns plus 45, kept between 300 and the screen width less 50; the
    // upper bound is raised to 300 on narrow screens so std::clamp's bounds stay in order.
    const int width = std::clamp(columnsWidth + 45, 300, std::max(Screen()->Width() - 50, 300));
    // Example: a default row height of 24 gives 28.4 per row, so 5 rows give lround(142) = 142;
    // adding the panel's 41 and 25 gives 208, which is raised to the minimum of 300.
    const int gridHeight = static_cast<int>(std::lround((StringGrid1->DefaultRowHeight() + 4.4) * StringGrid1->RowCount()));
    const int height = std::clamp(gridHeight + Panel2->Height() + 25, 300, std::max(Screen()->Height() - 50, 300));
    SetWidth(width);
    SetHeight(height);
    // The buttons stay centred.
    const int shift = (width - oldWidth) / 2;
    btnOK->SetLeft(btnOK->Left() + shift);
    btnCancel->SetLeft(btnCancel->Left() + shift);
}

// The current column chooses the answer: column 0 is the code, column 1 the description.
std::string TfrmFArray::CurrentText() const { return StringGrid1->Cells(StringGrid1->Col(), StringGrid1->Row()); }

std::string TfrmFArray::SortOrderText() const {
    std::string order;
    for (int i = 0; i < ListBox2->Items()->Count(); ++i)
        order += FieldOfItem(ListBox2->Items()->Strings(i)) + (ListBox2->Checked(i) ? " DESC," : " ASC,");
    if (!order.empty()) order.pop_back();
    return order;
}

void TfrmFArray::AddSortFields() { AddSelectedItems(*ListBox1, *ListBox2); }

void TfrmFArray::RemoveSortField() { DeleteSelectedItem(*ListBox2); }

bool PickFromArray(TCustomForm* owner, const Variant& codes, const Variant& descriptions, std::string& text) {
    // TFormPtr frees the dialog when the function returns, on either path.
    TFormPtr<TfrmFArray> dialog(NewForm<TfrmFArray>(owner));
    dialog->Fill(codes, descriptions);
    // On any close other than OK, `text` is left as the caller passed it.
    if (dialog->ShowModal() != mrOk) return false;
    text = dialog->CurrentText();
    return true;
}

void InstallValuePickDialog() { SetValuePickDialog(&PickFromArray); }

void UninstallValuePickDialog() { SetValuePickDialog({}); }
