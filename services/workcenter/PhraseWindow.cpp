/*
 * Builds the phrase window in code and keeps its list in step with the server. Each add or delete
 * calls the server, then Reload fetches the whole list again and reselects a phrase by its server
 * number. numbers_ runs parallel to the list box items, so an item index also indexes numbers_.
 * The IPickWindow members drive the same window by pressing its buttons.
 */
#include "services/workcenter/PhraseWindow.h"

#include "platform/core/Strings.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/ListBox.h"
#include "services/workcenter/ServerLink.h"
#include "services/workcenter/MessageTable.h"
#include "services/workcenter/InterfaceTexts.h"
#include "services/workcenter/ServiceWindow.h"

const TClassInfo& TfrmPhrase::StaticClass() {
    static const TClassInfo info("TfrmPhrase", &TForm::StaticClass());
    return info;
}

TfrmPhrase::TfrmPhrase(TComponent* owner, TServerLink& link, const std::string& user, const std::string& text)
    : TForm(owner), link_(link), user_(user) {
    SetName("frmPhrase");
    SetCaption(WindowText("常用语", "Phrases"));
    SetBounds(0, 0, 420, 320);
    SetPosition(TPosition::poScreenCenter);
    SetBorderStyle(TFormBorderStyle::bsDialog);

    lbPhrases_ = new TListBox(this);
    lbPhrases_->SetName("lbPhrases");
    lbPhrases_->SetParent(this);
    lbPhrases_->SetBounds(8, 8, 312, 232);
    // Both the double click and OK close the window only while a phrase is selected, so an empty
    // list cannot be confirmed.
    lbPhrases_->OnDblClick = [this](TObject*) {
        if (lbPhrases_->ItemIndex() >= 0) SetModalResult(mrOk);
    };

    edtPhrase_ = new TEdit(this);
    edtPhrase_->SetName("edtPhrase");
    edtPhrase_->SetParent(this);
    edtPhrase_->SetBounds(8, 248, 312, 24);
    edtPhrase_->SetText(text);

    auto button = [this](const char* name, const std::string& caption, int top) {
        auto* b = new TButton(this);
        b->SetName(name);
        b->SetParent(this);
        b->SetBounds(328, top, 84, 26);
        b->SetCaption(caption);
        return b;
    };
    TButton* ok = button("btnOK", WindowText("确定", "OK"), 8);
    ok->SetDefault(true);
    ok->OnClick = [this](TObject*) {
        if (lbPhrases_->ItemIndex() >= 0) SetModalResult(mrOk);
    };
    TButton* cancel = button("btnCancel", WindowText("取消", "Cancel"), 40);
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    button("btnDelete", WindowText("删除", "Delete"), 180)->OnClick = [this](TObject*) { DeletePhrase(); };
    button("btnAdd", WindowText("新增", "Add"), 248)->OnClick = [this](TObject*) { AddPhrase(); };

    // Select 0 matches no phrase unless the server numbers one 0, so the first phrase becomes
    // current.
    Reload(0);
    SetActiveControl(lbPhrases_);
}

void TfrmPhrase::Reload(long long select) {
    lbPhrases_->Items()->Clear();
    numbers_.clear();
    // Each row is read as [server number, text]; a non-array answer leaves the list empty.
    const Variant rows = link_.Server().Call("GetPhrases", user_);
    const TInterfaceTexts texts;
    if (rows.IsArray())
        for (const Variant& row : rows.Elements()) {
            numbers_.push_back(row[0].AsInteger());
            lbPhrases_->Items()->Add(texts.Data(row[1].AsString()));
        }
    // If several rows carry the number, the last one wins. With no match the first item stays
    // current, and an empty list gets index -1.
    int index = numbers_.empty() ? -1 : 0;
    for (size_t i = 0; i < numbers_.size(); ++i)
        if (numbers_[i] == select) index = static_cast<int>(i);
    lbPhrases_->SetItemIndex(index);
    // After adding or deleting, Enter takes the current phrase.
    if (lbPhrases_->Showing()) lbPhrases_->SetFocus();
}

void TfrmPhrase::AddPhrase() {
    const std::string text = Trim(edtPhrase_->Text());
    if (text.empty()) return;
    // The server's answer is taken as the new phrase's number, so the added phrase becomes
    // current.
    Reload(link_.Server().Call("AddPhrase", user_, text).AsInteger());
}

void TfrmPhrase::DeletePhrase() {
    const int index = lbPhrases_->ItemIndex();
    if (index < 0) return;
    const size_t i = static_cast<size_t>(index);
    // The deletion is sent before reloading, so numbers_ still holds the old list when the
    // neighbour is picked below.
    link_.Server().Call("DeletePhrase", user_, numbers_[i]);
    // The phrase after the deleted one stays current, else the one before it.
    Reload(i + 1 < numbers_.size() ? numbers_[i + 1] : i > 0 ? numbers_[i - 1] : 0);
}

int TfrmPhrase::Execute(std::string& text) {
    // The text handed back is the list item as converted by Data, not the server's stored text.
    if (ShowModal() != mrOk || lbPhrases_->ItemIndex() < 0) return -1;
    text = lbPhrases_->Items()->Strings(lbPhrases_->ItemIndex());
    return lbPhrases_->ItemIndex();
}

std::vector<std::vector<std::string>> TfrmPhrase::ListedRows() const {
    std::vector<std::vector<std::string>> listed;
    for (int i = 0; i < lbPhrases_->Items()->Count(); ++i) listed.push_back({lbPhrases_->Items()->Strings(i)});
    return listed;
}

void TfrmPhrase::PickRows(const std::vector<int>& rows) {
    // The row is checked against the list count and the choice is then confirmed through the OK
    // button, as a user would.
    lbPhrases_->SetItemIndex(SingleListedRow(rows, lbPhrases_->Items()->Count()));
    PressButton(*this, "btnOK");
}

void TfrmPhrase::PickCell(int, int) { throw EInvalidOperation("The phrase list answers rows, not cells"); }

void TfrmPhrase::CancelPick() { PressButton(*this, "btnCancel"); }
