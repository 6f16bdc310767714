/*
 * Tests the account tree window that TAccountTree opens from ShowTree. Each test queues a callback
 * on the answerer, and that callback reads and drives the window once it appears. ShowTree then
 * returns the chosen code as a string. The tests check how accounts nest by code prefix, searching
 * by code or name with F3, what cancel returns, and the rows the window offers through
 * IPickWindow.
 */
#include <gtest/gtest.h>

#include "platform/vcl/PickWindow.h"
#include "platform/vcl/TreeView.h"
#include "services/workcenter/AccountTree.h"
#include "tests/services/workcenter/WorkCenterFixture.h"
#include "tests/support/vcl/DialogAnswerer.h"
#include "tests/support/vcl/UserInput.h"

namespace {

class AccountTreeTest : public WorkCenterFixture {
protected:
    // ShowTree with the arguments the entry-property window passes.
    std::string ShowTree(const char* current) {
        // The fourth element is the current code. The window starts with it selected, and cancel
        // hands it back unchanged.
        return tree.Call("ShowTree", Variant::ArrayOf({"ACTMA", "DEMO", "DEMO", current,
                                                       Variant::ArrayOf({"ACTMA", "09", ""}), "DS"}))
            .AsString();
    }
    // Gives the empty string when no node is selected, so callers can compare without a null
    // check.
    static std::string SelectedText(TCustomForm& f) {
        TTreeNode* node = Find<TTreeView>(f, "tvAccounts")->Selected();
        return node ? node->Text() : "";
    }

    // Calls go by name through IDispatch, on the fixture's link.
    Variant tree{std::static_pointer_cast<IDispatch>(std::make_shared<TAccountTree>(link))};
    // Each Then queues one callback for a window opened later in the test.
    TDialogAnswerer answerer;
};

TEST_F(AccountTreeTest, AccountsHangUnderTheAccountWhoseCodeBeginsTheirs) {
    std::vector<std::string> roots, children;
    answerer.Then([&](TCustomForm& f) {
        TTreeNodes* items = Find<TTreeView>(f, "tvAccounts")->Items();
        for (TTreeNode* n = items->GetFirstNode(); n; n = n->GetNextSibling()) roots.push_back(n->Text());
        // Item counts nodes in flat tree order. The tree order is 1001, 1002, 2202, 6601, 660101,
        // …, so index 3 is 6601.
        for (TTreeNode* n = items->Item(3)->GetFirstChild(); n; n = n->GetNextSibling()) children.push_back(n->Text());
        PressKey(f, VK_ESCAPE);
    });
    // Escape with no current code gives the empty string.
    EXPECT_EQ("", ShowTree(""));
    // Only codes with no shorter code as their prefix sit at the top: 660101 hangs under 6601 and
    // 660201 under 6602.
    EXPECT_EQ((std::vector<std::string>{"1001 库存现金", "1002 银行存款", "2202 应付账款", "6601 销售费用", "6602 管理费用"}), roots);
    EXPECT_EQ((std::vector<std::string>{"660101 差旅费"}), children);
}

TEST_F(AccountTreeTest, SearchByCodeOrNameAndTakeTheChosenCode) {
    struct Case {
        const char* name;
        const char* current;
        std::function<void(TCustomForm&)> user;
        const char* code;
    };
    const Case cases[] = {
        {"the current account starts selected", "660201", [](TCustomForm& f) { PressKey(f, VK_RETURN); }, "660201"},
        {"a code typed, then the next match", "",
         [](TCustomForm& f) {
             TypeText(f, "6601");
             // Typing "6601" first lands on 6601 itself, so one F3 moves on to the next match,
             // 660101.
             PressKey(f, VK_F3);
             PressKey(f, VK_RETURN);
         },
         "660101"},
        {"the next match wraps around", "",
         [](TCustomForm& f) {
             TypeText(f, "费");     // 销售费用, 差旅费, 管理费用, 办公费
             // There are four matches, so four F3 presses from the first match come back round to
             // it, code 6601.
             for (int i = 0; i < 4; ++i) PressKey(f, VK_F3);
             PressKey(f, VK_RETURN);
         },
         "6601"},
        {"a name typed", "", [](TCustomForm& f) { TypeText(f, "银行"); ClickNamed(f, "btnOK"); }, "1002"},
        {"cancelled: the current code comes back", "1001", [](TCustomForm& f) { ClickNamed(f, "btnCancel"); }, "1001"},
        {"cancelled without a current code", "", [](TCustomForm& f) { ClickNamed(f, "btnCancel"); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerer.Then(c.user);
        EXPECT_EQ(c.code, ShowTree(c.current));
    }
}

TEST_F(AccountTreeTest, PickAnswersListEveryAccountInTreeOrder) {
    std::vector<std::string> codes;
    answerer.Then([&](TCustomForm& f) {
        auto& window = dynamic_cast<IPickWindow&>(f);
        for (const auto& row : window.ListedRows()) codes.push_back(row[0]);
        // Index 7 is one past the seven listed rows.
        EXPECT_THROW(window.PickRows({7}), EInvalidOperation);
        window.PickRows({4});   // 660101, inside a branch that is still closed
    });
    // A row picked inside a collapsed branch still returns its code.
    EXPECT_EQ("660101", ShowTree(""));
    // Every account is listed, children included, in the tree's flat order, whether or not its
    // branch is open.
    EXPECT_EQ(codes, (std::vector<std::string>{"1001", "1002", "2202", "6601", "660101", "6602", "660201"}));
}

}  // namespace
