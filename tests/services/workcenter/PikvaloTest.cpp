/*
 * Drives TPikvalo's F2GetData lookups, GetCalcValue, GetPhrase2 and ShowCharaters, each of which
 * may open a window. Callbacks queued on the answerer act as the user with keys and clicks, or
 * through IPickWindow. The tests then check the returned value and what was written back into
 * by-reference arguments. Phrase tests open further server links to show that additions and
 * deletions persist across sessions. A plain test covers EvaluateExpression and FormatCalcValue,
 * and the last test rewrites the client's code-page settings to check the lookup window's texts,
 * values and fonts.
 */
#include <gtest/gtest.h>

#include "platform/vcl/Edit.h"
#include "platform/vcl/Grid.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/PickWindow.h"
#include "services/workcenter/Calculator.h"
#include "services/workcenter/Pikvalo.h"
#include "tests/services/workcenter/WorkCenterFixture.h"
#include "tests/support/vcl/DialogAnswerer.h"
#include "tests/support/vcl/UserInput.h"

namespace {

class PikvaloTest : public WorkCenterFixture {
protected:
    // Builds a fresh TPikvalo on any link, so a test can call through a second or third session.
    static Variant Service(TServerLink& link) { return Variant(std::static_pointer_cast<IDispatch>(std::make_shared<TPikvalo>(link))); }

    // The 19-element array the broker builds for a lookup.
    static Variant LookupArray(const char* table, const char* kind, Variant values, const char* text, bool firstFlag) {
        // The positions these tests vary are 0 table, 1 kind, 2 values, 4 typed text and 9
        // firstFlag; the rest stay fixed. With firstFlag set, a typed code that matches exactly is
        // returned without a window.
        return Variant::ArrayOf({table, kind, values, false, text, "DEMO", "DEMO", 0, 1, firstFlag, 0, "", "", "", "N",
                                 true, true, Variant(), "DS"});
    }
    Variant F2(const char* table, const char* kind, Variant values, const char* text = "", bool firstFlag = false) {
        Variant lookup = LookupArray(table, kind, std::move(values), text, firstFlag);
        // F2GetData takes the array by reference.
        return pikvalo.Call("F2GetData", ByRef(lookup));
    }
    // Counts the rows the list view shows after filtering.
    static int ListedRows(TCustomForm& form) { return Find<TListView>(form, "lvRows")->ItemCount(); }

    Variant pikvalo = Service(link);
    TDialogAnswerer answerer;
};

TEST_F(PikvaloTest, AUserMarksTwoRowsAndGetsBothBack) {
    int listed = 0;
    answerer.Then([&](TCustomForm& f) {
        listed = ListedRows(f);
        PressKey(f, VK_TAB);     // from the search box into the list
        PressKey(f, VK_SPACE);   // mark K501
        PressKey(f, VK_DOWN);
        PressKey(f, VK_DOWN);
        PressKey(f, VK_SPACE);   // mark K503
        PressKey(f, VK_RETURN);
    });
    // Kind 19 with prefix K5 lists K501 to K505. Marked rows come back in list order as code and
    // name.
    const Variant rows = F2("CMSMQ", "19", Variant::ArrayOf({"K5", ""}));
    EXPECT_EQ(5, listed);
    ASSERT_TRUE(rows.IsArray());
    ASSERT_EQ(2, rows.Count());
    EXPECT_EQ(Variant::ArrayOf({"K501", "费用调整单"}), rows[0]);
    EXPECT_EQ(Variant::ArrayOf({"K503", "费用分摊单"}), rows[1]);
    // Shown records each window opened together with its caption.
    ASSERT_EQ(1u, answerer.Shown().size());
    EXPECT_EQ("单别查询", answerer.Shown()[0].Caption);
}

TEST_F(PikvaloTest, TheSearchBoxFiltersAsTheUserTypes) {
    std::vector<int> listed;
    answerer.Then([&](TCustomForm& f) {
        listed.push_back(ListedRows(f));
        TypeText(f, "9");
        listed.push_back(ListedRows(f));      // 9101 and 9102 (kind 23 holds usable voucher types only)
        // The box now holds "9102", which matches one row.
        TypeText(f, "102");
        listed.push_back(ListedRows(f));
        // Four backspaces empty the box again.
        PressKey(f, VK_BACK);
        PressKey(f, VK_BACK);
        PressKey(f, VK_BACK);
        PressKey(f, VK_BACK);
        TypeText(f, "记账");                  // names match too
        listed.push_back(ListedRows(f));
        PressKey(f, VK_RETURN);               // no mark: the current row
    });
    const Variant rows = F2("CMSMQ", "23", Variant::ArrayOf({"91", "1"}));
    // The counts are 2 at open, 2 after "9", 1 after "9102", and 1 for the name.
    EXPECT_EQ((std::vector<int>{2, 2, 1, 1}), listed);
    ASSERT_EQ(1, rows.Count());
    // Enter with nothing marked returns the current row, the one the name search left.
    EXPECT_EQ("9102", rows[0][0].AsString());
}

TEST_F(PikvaloTest, CancelOrAnUndefinedKindChoosesNothing) {
    // Only one answer is queued, and the first call uses it.
    answerer.Then([](TCustomForm& f) { PressKey(f, VK_ESCAPE); });
    EXPECT_TRUE(F2("CMSMQ", "19", Variant::ArrayOf({"K5"})).IsEmpty());
    // Kind 77 returns Empty without a window, so the count of windows shown stays at one.
    EXPECT_TRUE(F2("CMSMQ", "77", Variant::ArrayOf({"K5"})).IsEmpty());
    EXPECT_TRUE(F2("CMSMQ", "19", Variant::ArrayOf({"ZZ"})).IsEmpty());   // no rows: no window
    EXPECT_EQ(1u, answerer.Shown().size());
}

TEST_F(PikvaloTest, ACodeTypedInAFieldIsTakenWithoutAWindowWhenItMatches) {
    // The typed "1002" matches an account exactly, so it comes back at once.
    Variant rows = F2("ACTMA", "68", Variant::ArrayOf({"1002"}), "1002", true);
    EXPECT_TRUE(answerer.Shown().empty());
    ASSERT_EQ(1, rows.Count());
    EXPECT_EQ("银行存款", rows[0][1].AsString());

    // A partial code opens the window filtered by it; one row at most comes back.
    int listed = 0;
    answerer.Then([&](TCustomForm& f) {
        listed = ListedRows(f);
        // Down moves onto the single listed row before Enter takes it.
        PressKey(f, VK_DOWN);
        PressKey(f, VK_RETURN);
    });
    rows = F2("ACTMA", "68", Variant::ArrayOf({"6602"}), "6602", true);
    EXPECT_EQ(1, listed);   // 660201 (6602 itself is no posting account)
    ASSERT_EQ(1, rows.Count());
    EXPECT_EQ("660201", rows[0][0].AsString());
}

TEST(CalculatorTest, EvaluatesOrSaysWhy) {
    struct Case {
        const char* expression;
        const char* value;   // nullptr: does not evaluate
    };
    // Spaces and thousands separators are accepted. Whole results print without a decimal point,
    // and 7/3 shows ten decimals.
    const Case cases[] = {{"12.5*(3+1)/2", "25"}, {"1+2*3", "7"},        {"(1+2)*3", "9"},   {"-3+-(2)", "-5"},
                          {" 1,000 / 8 ", "125"},   {"0.1+0.2", "0.3"},    {"7/3", "2.3333333333"},
                          {"2*(3", nullptr},        {"1/0", nullptr},      {"1+", nullptr},     {"", nullptr},
                          {"3x", nullptr},          {"1..2", nullptr},     {"(1))", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        if (c.value) {
            EXPECT_EQ(c.value, FormatCalcValue(EvaluateExpression(c.expression)));
        } else {
            // Unbalanced parentheses, division by zero, a dangling operator, empty text, stray
            // letters and a double dot all raise ECalcError.
            EXPECT_THROW(EvaluateExpression(c.expression), ECalcError);
        }
    }
}

TEST_F(PikvaloTest, CalculatorWindowReturnsTheValueOrLeavesTheTextAlone) {
    // Queues a press of btnOK on the next window.
    answerer.Click("btnOK");
    Variant text = "12.5*(3+1)/2";
    // The value is both returned and written back into the by-reference text.
    EXPECT_EQ("25", pikvalo.Call("GetCalcValue", ByRef(text), 0).AsString());
    EXPECT_EQ("25", text.AsString());

    // OK on an expression that does not evaluate keeps the window open and says why.
    std::string reason;
    // Both actions work on one window: the failing OK leaves it open, so the callback can still
    // read lblResult and close it.
    answerer.Click("btnOK").Then([&](TCustomForm& f) {
        reason = Find<TLabel>(f, "lblResult")->Caption();
        PressKey(f, VK_ESCAPE);
    });
    text = "12+*3";
    // Escape after a failure returns the original text and leaves the reference as it was.
    EXPECT_EQ("12+*3", pikvalo.Call("GetCalcValue", ByRef(text), 0).AsString());
    EXPECT_EQ("12+*3", text.AsString());
    // The reason names the offending operator.
    EXPECT_NE(std::string::npos, reason.find("*")) << reason;

    // The user corrects the expression.
    answerer.Then([](TCustomForm& f) {
        PressKey(f, VK_END);    // the text starts selected
        PressKey(f, VK_BACK);   // "12+*"
        PressKey(f, VK_BACK);   // "12+"
        PressKey(f, VK_BACK);   // "12"
        TypeText(f, "*3");
        PressKey(f, VK_RETURN);
    });
    text = "12+*3";
    pikvalo.Call("GetCalcValue", ByRef(text), 0);
    // 12*3 is written back as 36.
    EXPECT_EQ("36", text.AsString());
}

TEST_F(PikvaloTest, PhrasesArePickedAddedAndDeletedAndPersistAcrossSessions) {
    std::vector<std::string> listed;
    auto readList = [&](TCustomForm& f) {
        listed.clear();
        TStrings* items = Find<TListBox>(f, "lbPhrases")->Items();
        for (int i = 0; i < items->Count(); ++i) listed.push_back(items->Strings(i));
    };
    answerer.Then([&](TCustomForm& f) {
        readList(f);
        ClickNamed(f, "btnAdd");   // the field's text, already in the phrase box
        PressKey(f, VK_RETURN);    // the added phrase is current
    });
    Variant text = "月底结转";
    // The result is the picked phrase's index in the list. The added phrase is third, so the index
    // is 2.
    EXPECT_EQ(2, pikvalo.Call("GetPhrase2", "DS", "DEMO", 0, ByRef(text)).AsInt());
    EXPECT_EQ("月底结转", text.AsString());
    // The list as read before the add holds the two stored phrases.
    EXPECT_EQ((std::vector<std::string>{"逐张生成凭证", "月底汇总生成"}), listed);

    // Another session sees it; deleting the first phrase and picking leaves the rest.
    TServerLink second(Opener());
    second.SetLogin({"DS", "DEMO", "DEMO", ""});
    answerer.Then([&](TCustomForm& f) {
        readList(f);
        // Deleting the current first phrase leaves 月底汇总生成 current at index 0.
        ClickNamed(f, "btnDelete");
        PressKey(f, VK_RETURN);
    });
    text = "";
    EXPECT_EQ(0, Service(second).Call("GetPhrase2", "DS", "DEMO", 0, ByRef(text)).AsInt());
    EXPECT_EQ("月底汇总生成", text.AsString());
    // Read before the delete, the list already shows the phrase added in the first session.
    EXPECT_EQ((std::vector<std::string>{"逐张生成凭证", "月底汇总生成", "月底结转"}), listed);

    TServerLink third(Opener());
    third.SetLogin({"DS", "DEMO", "DEMO", ""});
    answerer.Then([&](TCustomForm& f) {
        readList(f);
        PressKey(f, VK_ESCAPE);
    });
    text = "不变";
    // Escape returns -1 and leaves the text untouched. The list shows the deletion reached the
    // server.
    EXPECT_EQ(-1, Service(third).Call("GetPhrase2", "DS", "DEMO", 0, ByRef(text)).AsInt());
    EXPECT_EQ("不变", text.AsString());
    EXPECT_EQ((std::vector<std::string>{"月底汇总生成", "月底结转"}), listed);
}

TEST_F(PikvaloTest, PhrasesOfAnotherUserAreOutOfReach) {
    Variant text = "";
    // Asking for phrases under a user other than the session's login raises.
    EXPECT_THROW(pikvalo.Call("GetPhrase2", "U1", "DEMO", 0, ByRef(text)), Exception);
}

TEST_F(PikvaloTest, CharacterPickerReturnsTheChosenCharacters) {
    answerer.Then([](TCustomForm& f) {
        PressKey(f, VK_RIGHT);
        PressKey(f, VK_RETURN);
    });
    // The fourth argument chooses single or multiple picks. With it true, each character marked
    // with Space comes back joined into one string.
    Variant user = "DS", company = "DEMO", set = 2, handle = "0";
    Variant chosen = pikvalo.Call("ShowCharaters", ByRef(user), ByRef(company), ByRef(set), false, ByRef(handle));
    ASSERT_TRUE(chosen.IsArray());
    // Right moves from the first character of set 2 to the next one, which comes back.
    EXPECT_EQ("×", chosen[0].AsString());

    answerer.Then([](TCustomForm& f) {
        PressKey(f, VK_SPACE);
        PressKey(f, VK_DOWN);
        PressKey(f, VK_SPACE);
        PressKey(f, VK_RETURN);
    });
    set = 1;
    chosen = pikvalo.Call("ShowCharaters", ByRef(user), ByRef(company), ByRef(set), true, ByRef(handle));
    EXPECT_EQ("，‘", chosen[0].AsString());   // the first of the second row

    answerer.Then([](TCustomForm& f) { PressKey(f, VK_ESCAPE); });
    // Escape gives Empty.
    EXPECT_TRUE(pikvalo.Call("ShowCharaters", ByRef(user), ByRef(company), ByRef(set), false, ByRef(handle)).IsEmpty());
}

// What a script (or any driver without a person) gives the windows through
// IPickWindow: the rows they list, and a choice acted out as the user would.
TEST_F(PikvaloTest, PickAnswersChooseAsTheUserDoes) {
    std::vector<std::vector<std::string>> listed;
    auto answer = [&](std::function<void(IPickWindow&)> choose) {
        // choose is captured by copy because the callback runs after answer returns. listed lives
        // for the whole test, so a reference to it is enough.
        answerer.Then([&listed, choose](TCustomForm& f) {
            auto& window = dynamic_cast<IPickWindow&>(f);
            listed = window.ListedRows();
            choose(window);
        });
    };
    // Indices refer to the listed rows, so 0 and 2 are K501 and K503.
    answer([](IPickWindow& w) { w.PickRows({0, 2}); });
    Variant rows = F2("CMSMQ", "19", Variant::ArrayOf({"K5", ""}));
    EXPECT_EQ(listed, (std::vector<std::vector<std::string>>{{"K501", "费用调整单"}, {"K502", "费用冲销单"}, {"K503", "费用分摊单"},
                                                                 {"K504", "费用预提单"}, {"K505", "费用报销单"}}));
    ASSERT_EQ(2, rows.Count());
    EXPECT_EQ("K503", rows[1][0].AsString());

    // A typed code filters the list, where only one row may be chosen.
    answer([](IPickWindow& w) {
        // The list filtered by "910" allows a single choice. Two rows, index 2 past the two listed
        // rows, and a cell pick are all refused.
        EXPECT_THROW(w.PickRows({0, 1}), EInvalidOperation);
        EXPECT_THROW(w.PickRows({2}), EInvalidOperation);
        EXPECT_THROW(w.PickCell(0, 0), EInvalidOperation);
        w.PickRows({1});
    });
    rows = F2("CMSMQ", "23", Variant::ArrayOf({"91", "1"}), "910", true);
    EXPECT_EQ(listed.size(), 2u);
    EXPECT_EQ("9102", rows[0][0].AsString());

    // CancelPick ends the window as Escape does, and the lookup gives Empty.
    answer([](IPickWindow& w) { w.CancelPick(); });
    EXPECT_TRUE(F2("CMSMQ", "19", Variant::ArrayOf({"K5", ""})).IsEmpty());

    answer([](IPickWindow& w) { w.PickRows({1}); });
    Variant text = "";
    EXPECT_EQ(1, pikvalo.Call("GetPhrase2", "DS", "DEMO", 0, ByRef(text)).AsInt());
    EXPECT_EQ(listed, (std::vector<std::vector<std::string>>{{"逐张生成凭证"}, {"月底汇总生成"}}));
    EXPECT_EQ("月底汇总生成", text.AsString());

    answer([](IPickWindow& w) {
        // The character window takes cells, not rows.
        EXPECT_THROW(w.PickRows({0}), EInvalidOperation);
        EXPECT_THROW(w.PickCell(2, 11), EInvalidOperation);   // past the last character
        // Row 1, column 0 of set 1 is the same character the multi-pick case reached with Down.
        w.PickCell(1, 0);
    });
    Variant user = "DS", company = "DEMO", set = 1, handle = "0";
    const Variant chosen = pikvalo.Call("ShowCharaters", ByRef(user), ByRef(company), ByRef(set), false, ByRef(handle));
    EXPECT_EQ(listed.size(), 3u);
    EXPECT_EQ("‘", chosen[0].AsString());
}

// The lookup window in the client's code pages: its own texts follow the
// interface, the values the database's, the fonts the interface's character
// set; what it answers is the row as found.
TEST_F(PikvaloTest, TheLookupWindowShowsItsTextsInTheInterfacesScript) {
    struct Case {
        const char* name;
        const char* codePages;   // the [CodePage] lines
        const char* caption;
        const char* button;
        const char* value;
        const char* fontName;
        int charset;
    };
    // With a 950 interface, the window's own texts show in their 950 forms and the font becomes
    // SimSun, charset 136. A value from a 936 database is shown converted, while a 950 database
    // value is shown as stored.
    const Case cases[] = {
        {"GB interface", "UICodePage=936\nDBCodePage=936\n", "单别查询", "确定", "费用调整单", "MS Sans Serif", 1},
        {"Big5 interface, GB database", "UICodePage=950\nDBCodePage=936\n", "單別查詢", "確定", "費用調整單", "SimSun",
         136},
        {"Big5 interface and database", "UICodePage=950\nDBCodePage=950\n", "單別查詢", "確定", "费用调整单", "SimSun",
         136},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is rewritten before each call, so each case reads only its own [CodePage]
        // lines.
        WriteBytes(dir.File("client/VelmoraC.ini"), std::string("[CodePage]\n") + c.codePages);
        std::string caption, button, value, fontName;
        int charset = 0;
        answerer.Then([&](TCustomForm& f) {
            caption = f.Caption();
            button = Find<TControl>(f, "btnOK")->Caption();
            const TListView& list = *Find<TListView>(f, "lvRows");
            value = list.Items(0)->SubItems()->Strings(0);
            fontName = list.Font()->Name();
            charset = list.Font()->Charset();
            dynamic_cast<IPickWindow&>(f).PickRows({0});
        });
        const Variant rows = F2("CMSMQ", "19", Variant::ArrayOf({"K5", ""}));
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(button, c.button);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(fontName, c.fontName);
        EXPECT_EQ(charset, c.charset);
        ASSERT_TRUE(rows.IsArray());
        // Whatever the window displays, the row returned is the one found in the database.
        EXPECT_EQ(Variant::ArrayOf({"K501", "费用调整单"}), rows[0]);
    }
}

}  // namespace
