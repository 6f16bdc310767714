/*
 * Builds the account-picking dialog. The constructor sorts the accounts by code, adds one node per
 * account under the node of its longest shorter code, and stores the account's index in the node's
 * data for AccountOf to read back. Both the search box and F3 go through SelectMatch, which walks
 * the nodes in tree order. Execute runs the window modally, while the pick methods list and walk
 * the nodes in that same order and close the window by pressing its buttons.
 */
#include "services/workcenter/AccountTreeWindow.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "platform/core/Strings.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/TreeView.h"
#include "services/workcenter/MessageTable.h"
#include "services/workcenter/InterfaceTexts.h"
#include "services/workcenter/ServiceWindow.h"

namespace {

// Valid only for nodes created in the constructor, whose data is an index into the sorted
// accounts_.
const TAccount& AccountOf(const std::vector<TAccount>& accounts, const TTreeNode* node) {
    return accounts[static_cast<size_t>(reinterpret_cast<intptr_t>(node->Data()))];
}

}  // namespace

const TClassInfo& TfrmAccountTree::StaticClass() {
    static const TClassInfo info("TfrmAccountTree", &TForm::StaticClass());
    return info;
}

TfrmAccountTree::TfrmAccountTree(TComponent* owner, std::vector<TAccount> accounts, const std::string& current)
    : TForm(owner), accounts_(std::move(accounts)) {
    SetName("frmAccountTree");
    SetCaption(WindowText("会计科目", "Accounts"));
    SetBounds(0, 0, 420, 460);
    SetPosition(TPosition::poScreenCenter);
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetKeyPreview(true);
    // F3 searches on from the selection and, when nothing follows, from the top again; with an
    // empty search text neither search finds anything. Clearing the key keeps it from reaching the
    // focused control.
    OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
        if (key != VK_F3) return;
        if (!SelectMatch(tvAccounts_->Selected())) SelectMatch(nullptr);
        key = 0;
    };

    edtSearch_ = new TEdit(this);
    edtSearch_->SetName("edtSearch");
    edtSearch_->SetParent(this);
    edtSearch_->SetBounds(8, 8, 404, 24);
    // Each edit restarts the search from the first node.
    edtSearch_->OnChange = [this](TObject*) { SelectMatch(nullptr); };

    tvAccounts_ = new TTreeView(this);
    tvAccounts_->SetName("tvAccounts");
    tvAccounts_->SetParent(this);
    tvAccounts_->SetBounds(8, 40, 404, 370);
    tvAccounts_->SetReadOnly(true);
    tvAccounts_->OnDblClick = [this](TObject*) {
        if (tvAccounts_->Selected()) SetModalResult(mrOk);
    };

    auto* ok = new TButton(this);
    ok->SetName("btnOK");
    ok->SetParent(this);
    ok->SetBounds(244, 422, 80, 26);
    ok->SetCaption(WindowText("确定", "OK"));
    ok->SetDefault(true);
    // Enter also arrives here, since this is the default button; without a selection the window
    // stays open.
    ok->OnClick = [this](TObject*) {
        if (tvAccounts_->Selected()) SetModalResult(mrOk);
    };
    auto* cancel = new TButton(this);
    cancel->SetName("btnCancel");
    cancel->SetParent(this);
    cancel->SetBounds(332, 422, 80, 26);
    cancel->SetCaption(WindowText("取消", "Cancel"));
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);

    // In code order a parent comes before its children, so each account's
    // parent node exists when the account is added.
    std::sort(accounts_.begin(), accounts_.end(), [](const TAccount& a, const TAccount& b) { return a.Code < b.Code; });
    std::map<std::string, TTreeNode*> nodes;
    TTreeNodes* items = tvAccounts_->Items();
    const TInterfaceTexts texts;
    items->BeginUpdate();
    for (size_t i = 0; i < accounts_.size(); ++i) {
        const std::string& code = accounts_[i].Code;
        TTreeNode* parent = nullptr;
        // Tries prefixes from longest to shortest, down to one character, so the first hit is the
        // nearest ancestor: for "660101" it tries "66010" and then finds "6601". A one-character
        // code never gets a parent, and a duplicate code adds a second node that later codes
        // attach under.
        for (size_t len = code.size(); len-- > 1 && !parent;) {
            auto it = nodes.find(code.substr(0, len));
            if (it != nodes.end()) parent = it->second;
        }
        TTreeNode* node = items->AddChild(parent, code + " " + texts.Data(accounts_[i].Name));
        node->SetData(reinterpret_cast<void*>(static_cast<intptr_t>(i)));
        nodes[code] = node;
    }
    items->EndUpdate();
    // A current code that is not in the tree leaves nothing selected.
    if (auto it = nodes.find(Trim(current)); it != nodes.end()) SelectNode(it->second);
    SetActiveControl(edtSearch_);
}

void TfrmAccountTree::SelectNode(TTreeNode* node) {
    // Expands every ancestor so that the selected node is visible.
    for (TTreeNode* p = node->Parent(); p; p = p->Parent()) p->Expand();
    tvAccounts_->SetSelected(node);
}

bool TfrmAccountTree::SelectMatch(const TTreeNode* after) {
    const std::string text = Trim(edtSearch_->Text());
    if (text.empty()) return false;
    const std::string upper = UpperCase(text);
    TTreeNode* node = after ? after->GetNext() : tvAccounts_->Items()->GetFirstNode();
    for (; node; node = node->GetNext()) {
        const TAccount& account = AccountOf(accounts_, node);
        // The code must begin with the text exactly as typed, while the name may contain it
        // anywhere, ignoring case: "66" finds "6601", and "cash" finds "Petty Cash".
        if (account.Code.rfind(text, 0) == 0 || UpperCase(account.Name).find(upper) != std::string::npos) {
            SelectNode(node);
            return true;
        }
    }
    return false;
}

std::string TfrmAccountTree::Execute() {
    if (ShowModal() != mrOk || !tvAccounts_->Selected()) return {};
    return AccountOf(accounts_, tvAccounts_->Selected()).Code;
}

// Lists nodes in the order GetNext walks, the same order PickRows counts in, so a listed row index
// names the same node.
std::vector<std::vector<std::string>> TfrmAccountTree::ListedRows() const {
    std::vector<std::vector<std::string>> listed;
    for (TTreeNode* node = tvAccounts_->Items()->GetFirstNode(); node; node = node->GetNext()) {
        const TAccount& account = AccountOf(accounts_, node);
        listed.push_back({account.Code, account.Name});
    }
    return listed;
}

void TfrmAccountTree::PickRows(const std::vector<int>& rows) {
    int index = SingleListedRow(rows, static_cast<int>(accounts_.size()));
    TTreeNode* node = tvAccounts_->Items()->GetFirstNode();
    while (index-- > 0) node = node->GetNext();
    SelectNode(node);
    // Goes through the OK button's handler, as a user's click would.
    PressButton(*this, "btnOK");
}

void TfrmAccountTree::PickCell(int, int) { throw EInvalidOperation("The account tree answers rows, not cells"); }

void TfrmAccountTree::CancelPick() { PressButton(*this, "btnCancel"); }
