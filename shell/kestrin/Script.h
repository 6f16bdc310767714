#pragma once
// The shell's script language: one action per line of a UTF-8 file; "#" starts
// a comment (at the start of a line or after a blank, outside quotes); blank
// lines are ignored; an argument with blanks is written in double quotes, with
// \" and \\ standing for a quote and a backslash inside. docs/kestrin-script.md
// describes every line with an example.
//
// A script is read whole before it runs: a line the language does not know is
// reported with its number and nothing runs.
#include <string>
#include <vector>

#include "platform/core/Exception.h"
#include "shell/kestrin/KeyStroke.h"

VELMORA_DECLARE_EXCEPTION(EScriptSyntax, Exception);

enum class TActionKind {
    Key, Type, Focus, Click, ClickItem, ClickCell, DblClick, DblClickCell, Answer, Pick, PickCell, PickCancel,
    Select, Close, Run, Wait,
    ExpectProperty, ExpectField, ExpectState, ExpectPanel, ExpectPage, ExpectFocus, ExpectMessage, ExpectNoMessage,
    ExpectDialog, ExpectNoDialog, ExpectPicked, ExpectMenu, ExpectCell, ExpectColumn, ExpectEvents, ExpectRows,
    ExpectSql, ExpectClosed, ExpectReturn
};

// The right side of a check: a text, or the first column of the first row of a
// read-only query.
struct TExpected {
    bool FromSql = false;
    std::string Text;
};

// One line, with what its kind uses:
//   Key: Stroke.  Type, Run: Text.  Focus, Click, DblClick, Close: Name.
//   ClickItem, Select: Name and Text (the caption).  Answer: Name (the button).
//   ClickCell, DblClickCell, ExpectCell: Name, Row, Field.
//   Pick: Rows.  PickCell: Row, Column.  Wait: Number (milliseconds).
//   ExpectProperty: Name and Text (the property path).  ExpectField: Field.
//   ExpectPanel: Number.  ExpectFocus: Name.  ExpectMessage: Text ("K/CODE").
//   ExpectMenu: Name.  ExpectColumn: Name, Field, Text (Visible, Title or Width).
//   ExpectSql: Text (the query).  ExpectRows, ExpectReturn: Number.
//   Every check with a right side has Expected.
struct TScriptAction {
    int Line = 0;
    std::string Source;   // the line as written, without its comment
    TActionKind Kind = TActionKind::Key;
    std::string Name;
    std::string Text;
    std::string Field;
    int Row = 0;          // 1-based, as written
    int Column = 0;       // 1-based, as written
    int Number = 0;
    std::vector<int> Rows;   // 1-based, as written
    TKeyStroke Stroke;
    TExpected Expected;
};

// The button names `answer` takes, as message dialogs name their buttons.
const std::vector<std::string>& AnswerButtons();

// Splits one line into its words; quoted words lose their quotes and escapes.
// `wordsEnd` (when given) receives where the words end: the start of the
// comment, or the line's length. Raises EScriptSyntax for an unterminated
// quote, a quote inside a word, or a quoted text followed by more than a blank.
struct TScriptWord {
    std::string Text;
    bool Quoted = false;
};
std::vector<TScriptWord> SplitScriptLine(const std::string& line, size_t* wordsEnd = nullptr);

// Reads a whole script text; raises EScriptSyntax naming the line ("line N: ...").
std::vector<TScriptAction> ParseScript(const std::string& text);
