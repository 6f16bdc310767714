// The script language as it is read: words and quotes, every kind of line,
// and the errors that stop a script before it runs.
#include <gtest/gtest.h>

#include "shell/kestrin/Script.h"
#include "tests/shell/KestrinProcess.h"
#include "tests/support/TempDir.h"

namespace {

// Parses a single line and expects exactly one action from it. If there is none, it returns a
// default-constructed action, so the field checks that follow fail instead of reading past an
// empty vector.
TScriptAction One(const std::string& line) {
    std::vector<TScriptAction> actions = ParseScript(line);
    EXPECT_EQ(actions.size(), 1u) << line;
    return actions.empty() ? TScriptAction{} : actions.front();
}

// Double quotes group words. Inside quotes, a backslash escapes only a quote or another backslash,
// so `\"` becomes `"`, `\\` becomes `\`, and `\.` is kept as written. A # starts a comment only
// where a word would start and outside quotes. A trailing \r is dropped, and "" yields one empty
// word.
TEST(ScriptWords, QuotesEscapesAndComments) {
    const struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"click btnOK", {"click", "btnOK"}},
        {"  type \"two words\"  ", {"type", "two words"}},
        {R"(type "say \"hi\" \\ there")", {"type", R"(say "hi" \ there)"}},
        {R"(run "grep a\.b f")", {"run", R"(grep a\.b f)"}},   // other backslashes stay
        {"key F5 # add a record", {"key", "F5"}},
        {"type \"a # b\" # comment", {"type", "a # b"}},
        {"type a#b", {"type", "a#b"}},                         // a # inside a word is no comment
        {"# only a comment", {}},
        {"type \"\"", {"type", ""}},
        {"expect field MB002 = \"K501\"\r", {"expect", "field", "MB002", "=", "K501"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> words;
        // Only each word's Text is compared here; any other data a TScriptWord carries is not
        // checked.
        for (const TScriptWord& w : SplitScriptLine(c.line)) words.push_back(w.Text);
        EXPECT_EQ(words, c.words);
    }
    // These fail the split itself: a quote that never closes, a quote that opens in the middle of
    // a word, and text that follows a closing quote directly.
    for (const char* bad : {"type \"open", "type a\"b\"", "type \"a\"b"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(SplitScriptLine(bad), EScriptSyntax);
    }
}

// The parser normalises some words before storing them: "yes" becomes "Yes" and "e/000032" becomes
// "E/000032". A dotted target is split at its first dot, so edMB002.Font.Name gives Name edMB002
// and Text Font.Name. A bare `none` gives a different kind from a quoted "none".
TEST(ScriptLines, EveryKindOfLine) {
    using K = TActionKind;
    const struct {
        const char* line;
        K kind;
        // Default member initialisers let each row list only the members it needs. Every omitted
        // one still takes part in the check as empty or zero.
        std::string name{}, text{}, field{};
        int row = 0, column = 0, number = 0;
    } cases[] = {
        {"type K501", K::Type, "", "K501"},
        {"focus edMB002", K::Focus, "edMB002"},
        {"click btnSave", K::Click, "btnSave"},
        {"click miRecord \"新增(&A)\"", K::ClickItem, "miRecord", "新增(&A)"},
        {"click gdHead row 2 field MB003", K::ClickCell, "gdHead", "", "MB003", 2},
        {"dblclick gdHead", K::DblClick, "gdHead"},
        {"dblclick gdHead row 1 field MB002", K::DblClickCell, "gdHead", "", "MB002", 1},
        {"answer yes", K::Answer, "Yes"},
        {"pick 2 column 3", K::PickCell, "", "", "", 2, 3},
        {"pick cancel", K::PickCancel},
        {"select cboMB048 \"汇总生成\"", K::Select, "cboMB048", "汇总生成"},
        {"close", K::Close},
        {"run \"touch $VELMORA_DATA_DIR/x\"", K::Run, "", "touch $VELMORA_DATA_DIR/x"},
        {"wait 250", K::Wait, "", "", "", 0, 0, 250},
        {"expect edMB002.Font.Name = \"宋体\"", K::ExpectProperty, "edMB002", "Font.Name"},
        {"expect field MB002 = \"K501\"", K::ExpectField, "", "", "MB002"},
        {"expect state \"浏览\"", K::ExpectState},
        {"expect panel 1 = \"共 3 笔\"", K::ExpectPanel, "", "", "", 0, 0, 1},
        {"expect page \"资料\"", K::ExpectPage},
        {"expect focus edMB002", K::ExpectFocus, "edMB002"},
        {"expect message e/000032", K::ExpectMessage, "", "E/000032"},
        {"expect message none", K::ExpectNoMessage},
        {"expect dialog \"确定删除此笔资料吗?\"", K::ExpectDialog},
        {"expect dialog none", K::ExpectNoDialog},
        {"expect dialog \"none\"", K::ExpectDialog},
        {"expect picked \"K501|K502\"", K::ExpectPicked},
        {"expect menu btnPrint = \"打印清单|-打印明细\"", K::ExpectMenu, "btnPrint"},
        {"expect gdHead row 3 field MB003 = \"9101\"", K::ExpectCell, "gdHead", "", "MB003", 3},
        {"expect gdHead column MB002.Title = \"单别\"", K::ExpectColumn, "gdHead", "Title", "MB002"},
        {"expect events \"256,272\"", K::ExpectEvents},
        {"expect rows 3", K::ExpectRows, "", "", "", 0, 0, 3},
        {"expect sql \"SELECT COUNT(*) FROM AJSMB\" = \"3\"", K::ExpectSql, "", "SELECT COUNT(*) FROM AJSMB"},
        {"expect closed", K::ExpectClosed},
        {"expect return -1", K::ExpectReturn, "", "", "", 0, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const TScriptAction a = One(c.line);
        EXPECT_EQ(a.Kind, c.kind);
        EXPECT_EQ(a.Name, c.name);
        EXPECT_EQ(a.Text, c.text);
        EXPECT_EQ(a.Field, c.field);
        EXPECT_EQ(a.Row, c.row);
        EXPECT_EQ(a.Column, c.column);
        EXPECT_EQ(a.Number, c.number);
        // Source equals the whole line here because none of these lines carries a comment or
        // surrounding blanks.
        EXPECT_EQ(a.Source, c.line);
    }
    // A comma list after pick fills Rows rather than Row.
    EXPECT_EQ(One("pick 1,3,4").Rows, (std::vector<int>{1, 3, 4}));
    // An unquoted `sql` after "=" makes the expected value a query. The quoted "sql" further down
    // stays a literal text.
    const TScriptAction fromSql = One("expect field MB003 = sql \"SELECT MB003 FROM AJSMB\"");
    EXPECT_TRUE(fromSql.Expected.FromSql);
    EXPECT_EQ(fromSql.Expected.Text, "SELECT MB003 FROM AJSMB");
    const TScriptAction literal = One("expect field MB003 = \"sql\"");
    EXPECT_FALSE(literal.Expected.FromSql);
    EXPECT_EQ(literal.Expected.Text, "sql");
}

TEST(ScriptLines, LinesAreNumberedAsInTheFile) {
    const std::vector<TScriptAction> actions =
        ParseScript("\xEF\xBB\xBF# a script\n\nkey F5   # add\r\ntype K501\n\n  close");
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].Line, 3);
    // Source keeps the words only, without the trailing comment, blanks or \r.
    EXPECT_EQ(actions[0].Source, "key F5");
    EXPECT_EQ(actions[1].Line, 4);
    EXPECT_EQ(actions[2].Line, 6);
}

TEST(ScriptLines, MistakesNameTheLine) {
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"clik btnOK", "line 1: unknown action \"clik\""},
        {"close\nkey F13", "line 2: unknown key \"F13\""},
        {"key Hyper+A", "line 1: unknown key"},
        {"answer Maybe", "line 1: unknown button \"Maybe\""},
        {"pick 0", "line 1: expected row numbers from 1"},
        {"pick 1,2 column 2", "line 1: a cell is picked in one row"},
        {"wait soon", "line 1: expected milliseconds"},
        {"expect rows many", "line 1: expected number of rows"},
        {"expect field MB002 \"K501\"", "line 1: expected \"=\""},
        {"expect message 000032", "line 1: expected a message as KIND/CODE"},
        {"expect gdHead column MB002.Colour = \"1\"", "line 1: expected FIELD.Visible, FIELD.Title or FIELD.Width"},
        {"expect gdHead", "line 1: unknown check \"gdHead\""},
        {"close now", "line 1: unexpected \"now\""},
        {"focus \"edMB002\"", "line 1: expected component name, not a quoted text"},
        {"\n\ntype \"unclosed", "line 3: a quoted text is not closed"},
        {"expect sql \"SELECT 1\" =", "line 1: missing expected value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        try {
            ParseScript(c.script);
            ADD_FAILURE() << "no error";
        } catch (const EScriptSyntax& e) {
            // A substring match lets the message carry more detail after the line prefix.
            // Exceptions of any other type escape the catch and fail the test.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(ScriptLines, TheDocumentedExampleIsAScript) {
    // The documented example is drawn from KESTRIN_SCRIPT_DOC and must parse without errors.
    // Requiring more than 20 actions shows that the whole example was found, not a fragment.
    const std::string example = DocumentedScript(KESTRIN_SCRIPT_DOC);
    ASSERT_FALSE(example.empty());
    const std::vector<TScriptAction> actions = ParseScript(example);
    EXPECT_GT(actions.size(), 20u);
}

// Key names ignore case and modifiers are joined with +. A letter or digit gets its upper-case key
// code and keeps its typed character in Char. A character with no key of its own, such as + or 中,
// gets Key 0 and only Char.
TEST(KeyStrokes, NamesModifiersAndCharacters) {
    const struct {
        const char* text;
        uint16_t key;
        TShiftState shift;
        char32_t ch;
    } cases[] = {
        {"F5", VK_F5, {}, 0},
        {"f12", VK_F12, {}, 0},
        {"Ctrl+S", 'S', {TShiftStateItem::ssCtrl}, 0},
        {"Ctrl+Shift+Tab", VK_TAB, {TShiftStateItem::ssCtrl, TShiftStateItem::ssShift}, 0},
        {"Alt+F", 'F', {TShiftStateItem::ssAlt}, 0},
        {"Enter", VK_RETURN, {}, 0},
        {"Esc", VK_ESCAPE, {}, 0},
        {"Escape", VK_ESCAPE, {}, 0},
        {"Space", VK_SPACE, {}, 0},
        {"PageDown", VK_NEXT, {}, 0},
        {"Ctrl+End", VK_END, {TShiftStateItem::ssCtrl}, 0},
        {"Ctrl+Del", VK_DELETE, {TShiftStateItem::ssCtrl}, 0},
        {"a", 'A', {}, U'a'},
        {"5", '5', {}, U'5'},
        {"+", 0, {}, U'+'},
        {"中", 0, {}, U'中'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TKeyStroke stroke;
        ASSERT_TRUE(ParseKeyStroke(c.text, stroke));
        EXPECT_EQ(stroke.Key, c.key);
        EXPECT_EQ(stroke.Shift, c.shift);
        EXPECT_EQ(stroke.Char, c.ch);
    }
    // These are rejected: an empty text, F numbers outside 1 to 12, a modifier with nothing after
    // it, an unknown modifier, a modifier on a character that has no key, and a misspelt name.
    for (const char* bad : {"", "F0", "F13", "Ctrl+", "Meta+A", "Ctrl+中", "Enterr"}) {
        SCOPED_TRACE(bad);
        TKeyStroke stroke;
        EXPECT_FALSE(ParseKeyStroke(bad, stroke));
    }
}

}  // namespace
