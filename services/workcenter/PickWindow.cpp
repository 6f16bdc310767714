/*
 * Shows a lookup's rows in a report list view that a search box filters as the user types. Each
 * list item stores the index of its row in rows_ as item data, so filtering never loses which
 * original row an item stands for. marked_ keeps one check per original row across refilters. Keys
 * are caught at form level, and the IPickWindow members select or mark rows and then press OK or
 * Cancel.
 */
#include "services/workcenter/PickWindow.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/Strings.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/Panel.h"
#include "services/workcenter/MessageTable.h"
#include "services/workcenter/ServiceWindow.h"

namespace {

// The caller passes an already uppercased needle, so only the text side is uppercased here.
bool Contains(const std::string& text, const std::string& upperNeedle) {
    return UpperCase(text).find(upperNeedle) != std::string::npos;
}

int RowOf(const TListItem* item) { return static_cast<int>(reinterpret_cast<intptr_t>(item->Data())); }

}  // namespace

const TClassInfo& TfrmPick::StaticClass() {
    static const TClassInfo info("TfrmPick", &TForm::StaticClass());
    return info;
}

TfrmPick::TfrmPick(TComponent* owner, const std::string& caption, const std::vector<std::string>& titles,
                   std::vector<std::vector<Variant>> rows, bool multiple)
    : TForm(owner), rows_(std::move(rows)), marked_(rows_.size(), false), multiple_(multiple) {
    SetName("frmPick");
    SetCaption(caption);
    SetBounds(0, 0, 520, 400);
    SetPosition(TPosition::poScreenCenter);
    SetBorderStyle(TFormBorderStyle::bsDialog);
    // Key preview lets the form's OnKeyDown handle arrow and page keys while the search box has
    // focus.
    SetKeyPreview(true);

    auto* top = new TPanel(this);
    top->SetName("pnlSearch");
    top->SetParent(this);
    top->SetAlign(TAlign::alTop);
    top->SetHeight(32);
    top->SetCaption("");
    edtSearch_ = new TEdit(this);
    edtSearch_->SetName("edtSearch");
    edtSearch_->SetParent(top);
    edtSearch_->SetBounds(8, 4, 300, 24);
    edtSearch_->SetText("");
    edtSearch_->OnChange = [this](TObject*) { Filter(); };

    // Created in tab order: search box, list, buttons.
    lvRows_ = new TListView(this);
    lvRows_->SetName("lvRows");
    lvRows_->SetParent(this);
    lvRows_->SetAlign(TAlign::alClient);
    lvRows_->SetViewStyle(TViewStyle::vsReport);
    lvRows_->SetRowSelect(true);
    lvRows_->SetReadOnly(true);
    lvRows_->SetCheckboxes(multiple_);
    for (const std::string& title : titles) {
        TListColumn* column = lvRows_->Columns()->Add();
        column->SetCaption(title);
        column->SetWidth(120);
    }
    lvRows_->OnDblClick = [this](TObject*) {
        if (lvRows_->Selected()) SetModalResult(mrOk);
    };

    auto* bottom = new TPanel(this);
    bottom->SetName("pnlButtons");
    bottom->SetParent(this);
    bottom->SetAlign(TAlign::alBottom);
    bottom->SetHeight(40);
    bottom->SetCaption("");
    auto* ok = new TButton(this);
    ok->SetName("btnOK");
    ok->SetParent(bottom);
    ok->SetBounds(340, 8, 80, 26);
    ok->SetCaption(WindowText("确定", "OK"));
    ok->SetDefault(true);
    // OK closes with mrOk even when no item is selected; Execute then returns an empty list unless
    // some rows are marked.
    ok->SetModalResult(mrOk);
    auto* cancel = new TButton(this);
    cancel->SetName("btnCancel");
    cancel->SetParent(bottom);
    cancel->SetBounds(428, 8, 80, 26);
    cancel->SetCaption(WindowText("取消", "Cancel"));
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);

    OnKeyDown = [this](TObject*, uint16_t& key, TShiftState shift) {
        switch (key) {
            case VK_UP: MoveCurrent(-1); break;
            case VK_DOWN: MoveCurrent(1); break;
            case VK_PRIOR: MoveCurrent(-10); break;
            case VK_NEXT: MoveCurrent(10); break;
            case VK_HOME:
            case VK_END:
                // In the search box these keys move the caret.
                if (ActiveControl() != lvRows_) return;
                // A delta of the whole item count lands on the first or last item after clamping.
                MoveCurrent(key == VK_HOME ? -lvRows_->ItemCount() : lvRows_->ItemCount());
                break;
            case VK_SPACE:
                // Space passes through to the focused control unless the list has focus, several
                // rows may be chosen and no modifier is held.
                if (ActiveControl() != lvRows_ || !multiple_ || !shift.Empty()) return;
                ToggleMark();
                break;
            default: return;
        }
        // Clearing the key stops the handled key from reaching the focused control, so the search
        // box does not also move its caret or type a space.
        key = 0;
    };
    SetActiveControl(edtSearch_);
    Filter();
}

void TfrmPick::SetSearch(const std::string& text) {
    edtSearch_->SetText(text);
    edtSearch_->SelectAll();
}

void TfrmPick::LocateFirstValue(const std::string& text) {
    for (int i = 0; i < lvRows_->ItemCount(); ++i) {
        const auto& row = rows_[static_cast<size_t>(RowOf(lvRows_->Items(i)))];
        // The first value is compared exactly, with case and spaces; when nothing matches, the
        // current row is left unchanged.
        if (!row.empty() && row[0].AsString() == text) {
            lvRows_->SetItemIndex(i);
            return;
        }
    }
}

void TfrmPick::Filter() {
    const std::string needle = UpperCase(Trim(edtSearch_->Text()));
    lvRows_->ClearItems();
    for (size_t r = 0; r < rows_.size(); ++r) {
        const auto& row = rows_[r];
        // An empty needle shows every row. Otherwise a row stays when any of its values contains
        // the needle: needle "AB" keeps a row holding "cab".
        if (!needle.empty() &&
            std::none_of(row.begin(), row.end(), [&](const Variant& v) { return Contains(v.AsString(), needle); }))
            continue;
        TListItem* item = lvRows_->AddItem();
        item->SetData(reinterpret_cast<void*>(static_cast<intptr_t>(r)));
        item->SetCaption(row.empty() ? "" : row[0].AsString());
        for (size_t c = 1; c < row.size(); ++c) item->SubItems()->Add(row[c].AsString());
        // Checks come from marked_, so a row that was marked before being filtered out shows
        // checked again.
        item->SetChecked(marked_[r]);
    }
    // Each refilter makes the first shown row current, dropping the previous current row.
    if (lvRows_->ItemCount() > 0) lvRows_->SetItemIndex(0);
}

void TfrmPick::MoveCurrent(int delta) {
    if (lvRows_->ItemCount() == 0) return;
    // Clamping keeps the move inside the list: from index 3 of 5 items, Page Down gives 13, which
    // is clamped to 4.
    const int to = std::clamp(lvRows_->ItemIndex() + delta, 0, lvRows_->ItemCount() - 1);
    lvRows_->SetItemIndex(to);
}

void TfrmPick::ToggleMark() {
    TListItem* item = lvRows_->Selected();
    if (!item) return;
    const size_t r = static_cast<size_t>(RowOf(item));
    marked_[r] = !marked_[r];
    item->SetChecked(marked_[r]);
}

std::vector<int> TfrmPick::Chosen() const {
    std::vector<int> chosen;
    if (multiple_)
        for (size_t r = 0; r < marked_.size(); ++r)
            if (marked_[r]) chosen.push_back(static_cast<int>(r));
    // Marked rows come in original order, not list order, and include rows the filter hides; the
    // current row is used only when nothing is marked.
    if (chosen.empty() && lvRows_->Selected()) chosen.push_back(RowOf(lvRows_->Selected()));
    return chosen;
}

std::vector<int> TfrmPick::Execute() {
    if (ShowModal() != mrOk) return {};
    return Chosen();
}

std::vector<std::vector<std::string>> TfrmPick::ListedRows() const {
    std::vector<std::vector<std::string>> listed;
    for (int i = 0; i < lvRows_->ItemCount(); ++i) {
        std::vector<std::string> texts;
        for (const Variant& value : rows_[static_cast<size_t>(RowOf(lvRows_->Items(i)))]) texts.push_back(value.AsString());
        listed.push_back(std::move(texts));
    }
    return listed;
}

void TfrmPick::PickRows(const std::vector<int>& rows) {
    const int count = lvRows_->ItemCount();
    if (!multiple_) {
        lvRows_->SetItemIndex(SingleListedRow(rows, count));
    } else {
        // Rows here are list positions. All of them are checked against the shown count before any
        // mark changes, so a bad row leaves earlier marks intact.
        if (rows.empty()) throw EInvalidOperation("No row to choose");
        for (int row : rows)
            if (row < 0 || row >= count)
                throw EInvalidOperation("Row " + std::to_string(row + 1) + " is not listed (" + std::to_string(count) +
                                        " rows)");
        // All marks are cleared, hidden rows included; a duplicate row is found already marked and
        // is not toggled back.
        std::fill(marked_.begin(), marked_.end(), false);
        for (int i = 0; i < count; ++i) lvRows_->Items(i)->SetChecked(false);
        for (int row : rows) {
            lvRows_->SetItemIndex(row);
            if (!marked_[static_cast<size_t>(RowOf(lvRows_->Items(row)))]) ToggleMark();
        }
    }
    PressButton(*this, "btnOK");
}

void TfrmPick::PickCell(int, int) { throw EInvalidOperation("The pick list answers rows, not cells"); }

void TfrmPick::CancelPick() { PressButton(*this, "btnCancel"); }
