/*
 * Shows a grid of punctuation and symbol characters, twelve to a row, and answers the one chosen.
 * Set 1 gives the punctuation, set 2 the symbols, and any other value both. With several true,
 * Space on the grid appends the current character to the edit box, and Execute answers that text,
 * falling back to the current cell while the box is empty. The pick methods choose a cell and then
 * press OK.
 */
#include "services/workcenter/CharacterWindow.h"

#include "platform/core/Strings.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Grid.h"
#include "services/workcenter/MessageTable.h"
#include "services/workcenter/ServiceWindow.h"

namespace {

constexpr const char* Punctuation = "，。、；：？！…—·“”‘’《》〈〉（）【】〔〕「」『』～＿｜";
constexpr const char* Symbols =
    "±×÷≤≥≠≈∞√∑∏∫∠⊥∵∴°℃℉‰§№☆★○●◎◇◆□■△▲※→←↑↓¥€£¢"
    "ⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩ①②③④⑤⑥⑦⑧⑨⑩αβγδεζηθλμπσφω";
constexpr int Columns = 12;

std::vector<std::string> Characters(int set) {
    // Cuts the text into pieces of the length Utf8CharLen gives at each position, one grid cell
    // per piece.
    std::string text = set == 1 ? Punctuation : set == 2 ? Symbols : std::string(Punctuation) + Symbols;
    std::vector<std::string> chars;
    for (size_t i = 0; i < text.size();) {
        const size_t n = Utf8CharLen(text, i);
        chars.push_back(text.substr(i, n));
        i += n;
    }
    return chars;
}

}  // namespace

const TClassInfo& TfrmCharacters::StaticClass() {
    static const TClassInfo info("TfrmCharacters", &TForm::StaticClass());
    return info;
}

TfrmCharacters::TfrmCharacters(TComponent* owner, int set, bool several) : TForm(owner), several_(several) {
    SetName("frmCharacters");
    SetCaption(WindowText("特殊字符", "Special Characters"));
    SetBounds(0, 0, 420, 300);
    SetPosition(TPosition::poScreenCenter);
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetKeyPreview(true);

    const std::vector<std::string> chars = Characters(set);
    sgChars_ = new TStringGrid(this);
    sgChars_->SetName("sgChars");
    sgChars_->SetParent(this);
    sgChars_->SetBounds(8, 8, 404, 210);
    sgChars_->SetFixedCols(0);
    sgChars_->SetFixedRows(0);
    sgChars_->SetDefaultColWidth(32);
    sgChars_->SetColCount(Columns);
    // Rounds up: 25 characters take (25 + 11) / 12 = 3 rows, the last holding one character and
    // eleven empty cells.
    sgChars_->SetRowCount(static_cast<int>((chars.size() + Columns - 1) / Columns));
    for (size_t i = 0; i < chars.size(); ++i)
        sgChars_->SetCells(static_cast<int>(i % Columns), static_cast<int>(i / Columns), chars[i]);
    // Double-clicking an empty cell does nothing.
    sgChars_->OnDblClick = [this](TObject*) {
        if (!Current().empty()) SetModalResult(mrOk);
    };

    edtChosen_ = new TEdit(this);
    edtChosen_->SetName("edtChosen");
    edtChosen_->SetParent(this);
    edtChosen_->SetBounds(8, 228, 220, 24);
    edtChosen_->SetVisible(several_);

    auto* ok = new TButton(this);
    ok->SetName("btnOK");
    ok->SetParent(this);
    ok->SetBounds(244, 262, 80, 26);
    ok->SetCaption(WindowText("确定", "OK"));
    ok->SetDefault(true);
    // Unlike the double click, OK closes the window on any cell; Execute then checks for
    // emptiness.
    ok->SetModalResult(mrOk);
    auto* cancel = new TButton(this);
    cancel->SetName("btnCancel");
    cancel->SetParent(this);
    cancel->SetBounds(332, 262, 80, 26);
    cancel->SetCaption(WindowText("取消", "Cancel"));
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);

    // Key preview lets the form see Space before the grid does, and clearing the key keeps the
    // grid from acting on it. Without several, Space is left alone.
    OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
        if (key == VK_SPACE && several_ && ActiveControl() == sgChars_) {
            edtChosen_->SetText(edtChosen_->Text() + Current());
            key = 0;
        }
    };
    sgChars_->MoveTo(0, 0);
    SetActiveControl(sgChars_);
}

std::string TfrmCharacters::Current() const { return sgChars_->Cells(sgChars_->Col(), sgChars_->Row()); }

bool TfrmCharacters::Execute(std::string& chosen) {
    if (ShowModal() != mrOk) return false;
    chosen = several_ && !edtChosen_->Text().empty() ? edtChosen_->Text() : Current();
    // OK on an empty cell, with nothing typed, answers false.
    return !chosen.empty();
}

std::vector<std::vector<std::string>> TfrmCharacters::ListedRows() const {
    std::vector<std::vector<std::string>> listed;
    // Rows come back as the grid holds them, empty trailing cells included.
    for (int row = 0; row < sgChars_->RowCount(); ++row) listed.push_back(sgChars_->Rows(row));
    return listed;
}

void TfrmCharacters::PickRows(const std::vector<int>&) {
    throw EInvalidOperation("The character picker answers cells, not rows");
}

// Row and column count from 0 while the message counts from 1: row 0, column 13 reports "row 1,
// column 14".
void TfrmCharacters::PickCell(int row, int column) {
    if (row < 0 || row >= sgChars_->RowCount() || column < 0 || column >= sgChars_->ColCount() ||
        sgChars_->Cells(column, row).empty())
        throw EInvalidOperation("No character at row " + std::to_string(row + 1) + ", column " +
                                std::to_string(column + 1));
    // MoveTo takes the column first, as SetCells does.
    sgChars_->MoveTo(column, row);
    PressButton(*this, "btnOK");
}

void TfrmCharacters::CancelPick() { PressButton(*this, "btnCancel"); }
