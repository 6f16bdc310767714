/*
 * Turns script text into actions in two stages. SplitScriptLine cuts each line into words,
 * honouring quotes, escapes and a trailing comment. ParseLine then takes the verb and hands the
 * remaining words to a TWords cursor, which consumes them left to right and raises EScriptSyntax
 * with a specific message at the first word that does not fit. Checks after `expect` go through
 * ParseExpect, which chooses the kind from the word that follows. ParseScript drives this line by
 * line, skips lines with no words and prefixes each syntax error with its line number, so one bad
 * line stops the whole parse before anything runs.
 */
#include "shell/kestrin/Script.h"

#include <charconv>

#include "platform/core/Strings.h"

namespace {

// '\n' is not tested because ParseScript has already split the text there; '\r' counts as a blank
// so that a file with CRLF line ends reads like one with LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Reads the words of one line after its verb, checking them one by one.
class TWords {
public:
    // Holds only the words after the verb; next_ indexes the word to read next and only moves
    // forward.
    TWords(std::vector<TScriptWord> words) : words_(std::move(words)) {}

    bool AtEnd() const { return next_ >= words_.size(); }
    // The next word is this bare keyword (any case); consumed when it is.
    bool Accept(const char* keyword) {
        // A quoted word never matches a keyword, so "row" written in quotes stays a text argument.
        if (AtEnd() || words_[next_].Quoted || !SameText(words_[next_].Text, keyword)) return false;
        ++next_;
        return true;
    }
    void Expect(const char* keyword) {
        // Example: expecting "=" on the words `x 5` raises: expected "=", found "5".
        if (!Accept(keyword)) throw EScriptSyntax(std::string("expected \"") + keyword + "\"" + Found());
    }
    std::string Word(const char* what) {
        if (AtEnd()) throw EScriptSyntax(std::string("missing ") + what);
        // Takes any word, quoted or bare; used for free texts such as values, captions and
        // queries.
        return words_[next_++].Text;
    }
    // A bare word (a name, not a quoted text).
    std::string Name(const char* what) {
        if (AtEnd()) throw EScriptSyntax(std::string("missing ") + what);
        if (words_[next_].Quoted) throw EScriptSyntax(std::string("expected ") + what + ", not a quoted text");
        return words_[next_++].Text;
    }
    int Number(const char* what, int minimum) {
        const std::string text = Name(what);
        int value = 0;
        // from_chars accepts a leading '-' but no '+' or blanks, and the whole text must be
        // consumed, so "12ms" fails instead of reading as 12.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The hint follows the minimum: "from 1" for row numbers, "from 0" for counts and panels,
        // and no bound when the minimum is negative, as for the return code.
        if (error != std::errc() || end != text.data() + text.size() || value < minimum)
            throw EScriptSyntax(std::string("expected ") + what + " (a whole number" +
                                (minimum > 0 ? " from " + std::to_string(minimum) : minimum == 0 ? " from 0" : "") +
                                "), not \"" + text + "\"");
        return value;
    }
    // "= V" where V is a text or `sql "SELECT ..."`.
    TExpected Equals() {
        Expect("=");
        return Value();
    }
    TExpected Value() {
        TExpected expected;
        // Only a bare `sql` marks a query; a quoted "sql" is taken as the literal expected text.
        if (Accept("sql")) {
            expected.FromSql = true;
            expected.Text = Word("query after sql");
        } else {
            expected.Text = Word("expected value");
        }
        return expected;
    }
    void End() {
        // Every action ends here, so a word left over is an error and is not silently ignored.
        if (!AtEnd()) throw EScriptSyntax("unexpected \"" + words_[next_].Text + "\" at the end of the line");
    }

private:
    std::string Found() const { return AtEnd() ? "" : ", found \"" + words_[next_].Text + "\""; }
    std::vector<TScriptWord> words_;
    size_t next_ = 0;
};

// Example: "1,3,4" gives {1, 3, 4}. A part that is empty after trimming, below 1, or not wholly a
// number fails, and the message quotes the whole text.
std::vector<int> ReadRows(const std::string& text) {
    std::vector<int> rows;
    for (const std::string& part : SplitString(text, ',')) {
        int value = 0;
        const std::string item = Trim(part);
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
        if (item.empty() || error != std::errc() || end != item.data() + item.size() || value < 1)
            throw EScriptSyntax("expected row numbers from 1 separated by \",\", not \"" + text + "\"");
        rows.push_back(value);
    }
    return rows;
}

// The first word is matched against the fixed check names without regard to case. Any other word
// that holds a dot is read as NAME.PROPERTY. Failing both, it is taken as a component name that
// must be followed by `row` or `column`.
void ParseExpect(TWords& w, TScriptAction& a) {
    using K = TActionKind;
    const std::string what = w.Name("what to check");
    if (SameText(what, "field")) {
        a.Kind = K::ExpectField;
        a.Field = w.Name("field name");
        a.Expected = w.Equals();
    } else if (SameText(what, "state")) {
        a.Kind = K::ExpectState;
        // `state` and `page` take the expected text directly, with no "=".
        a.Expected.Text = w.Word("expected text");
    } else if (SameText(what, "panel")) {
        a.Kind = K::ExpectPanel;
        // Panel 0 is the first panel, the same one `expect state` reads.
        a.Number = w.Number("panel number", 0);
        a.Expected = w.Equals();
    } else if (SameText(what, "page")) {
        a.Kind = K::ExpectPage;
        a.Expected.Text = w.Word("expected caption");
    } else if (SameText(what, "focus")) {
        a.Kind = K::ExpectFocus;
        a.Name = w.Name("component name");
    } else if (SameText(what, "message")) {
        if (w.Accept("none")) {
            a.Kind = K::ExpectNoMessage;
        } else {
            a.Kind = K::ExpectMessage;
            const std::string message = w.Name("message as KIND/CODE");
            const size_t slash = message.find('/');
            // Only a one-letter kind is accepted: the slash must sit at index 1 with a letter
            // before it and at least one character after it, as in "e/000032".
            if (slash != 1 || message.size() < 3 || !std::isalpha(static_cast<unsigned char>(message[0])))
                throw EScriptSyntax("expected a message as KIND/CODE (E/000032) or none, not \"" + message + "\"");
            // Only the kind letter is upper-cased, so "e/000032" is stored as "E/000032"; the code
            // after the slash keeps its case.
            a.Text = UpperCase(message.substr(0, 1)) + message.substr(1);
        }
    } else if (SameText(what, "dialog")) {
        if (w.Accept("none")) {
            a.Kind = K::ExpectNoDialog;
        } else {
            a.Kind = K::ExpectDialog;
            a.Expected.Text = w.Word("expected dialog text");
        }
    } else if (SameText(what, "picked")) {
        a.Kind = K::ExpectPicked;
        a.Expected.Text = w.Word("expected rows");
    } else if (SameText(what, "menu")) {
        a.Kind = K::ExpectMenu;
        a.Name = w.Name("menu name");
        a.Expected = w.Equals();
    } else if (SameText(what, "events")) {
        a.Kind = K::ExpectEvents;
        a.Expected.Text = w.Word("expected events");
    } else if (SameText(what, "rows")) {
        a.Kind = K::ExpectRows;
        a.Number = w.Number("number of rows", 0);
    } else if (SameText(what, "sql")) {
        a.Kind = K::ExpectSql;
        a.Text = w.Word("query");
        a.Expected = w.Equals();
    } else if (SameText(what, "closed")) {
        a.Kind = K::ExpectClosed;
    } else if (SameText(what, "return")) {
        a.Kind = K::ExpectReturn;
        // Unlike the other counts, a return code may be negative.
        a.Number = w.Number("return code", -2147483647);
    } else if (const size_t dot = what.find('.'); dot != std::string::npos) {
        a.Kind = K::ExpectProperty;
        a.Name = what.substr(0, dot);
        a.Text = what.substr(dot + 1);
        // Refuses a leading dot, an empty path, or a trailing dot as in "btn.Font.".
        if (a.Name.empty() || a.Text.empty() || a.Text.back() == '.')
            throw EScriptSyntax("expected NAME.PROPERTY, not \"" + what + "\"");
        a.Expected = w.Equals();
    } else if (w.Accept("row")) {
        a.Kind = K::ExpectCell;
        a.Name = what;
        a.Row = w.Number("row number", 1);
        w.Expect("field");
        a.Field = w.Name("field name");
        a.Expected = w.Equals();
    } else if (w.Accept("column")) {
        a.Kind = K::ExpectColumn;
        a.Name = what;
        const std::string column = w.Name("FIELD.PROPERTY of the column");
        const size_t dot = column.find('.');
        // A column word without a dot leaves Field empty, which the test below rejects with the
        // same message as a bad property.
        a.Field = dot == std::string::npos ? std::string() : column.substr(0, dot);
        a.Text = dot == std::string::npos ? std::string() : column.substr(dot + 1);
        if (a.Field.empty() || !(SameText(a.Text, "Visible") || SameText(a.Text, "Title") || SameText(a.Text, "Width")))
            throw EScriptSyntax("expected FIELD.Visible, FIELD.Title or FIELD.Width, not \"" + column + "\"");
        a.Expected = w.Equals();
    } else {
        throw EScriptSyntax("unknown check \"" + what + "\"");
    }
}

TScriptAction ParseLine(int number, const std::string& source, std::vector<TScriptWord> words) {
    using K = TActionKind;
    TScriptAction a;
    a.Line = number;
    a.Source = source;
    // The caller passes a non-empty word list because ParseScript skips lines without words; a
    // quoted first word is refused so that the verb is always a bare keyword.
    if (words.front().Quoted) throw EScriptSyntax("a line starts with its action, not a quoted text");
    const std::string verb = words.front().Text;
    // The verb is removed so that TWords sees only the arguments.
    words.erase(words.begin());
    TWords w(std::move(words));
    if (SameText(verb, "key")) {
        a.Kind = K::Key;
        const std::string keys = w.Word("key");
        // ParseKeyStroke fills a.Stroke; the key syntax is whatever it accepts.
        if (!ParseKeyStroke(keys, a.Stroke)) throw EScriptSyntax("unknown key \"" + keys + "\"");
    } else if (SameText(verb, "type")) {
        a.Kind = K::Type;
        a.Text = w.Word("text to type");
    } else if (SameText(verb, "focus")) {
        a.Kind = K::Focus;
        a.Name = w.Name("component name");
    } else if (SameText(verb, "click") || SameText(verb, "dblclick")) {
        const bool dbl = SameText(verb, "dblclick");
        a.Name = w.Name("component name");
        if (w.Accept("row")) {
            a.Kind = dbl ? K::DblClickCell : K::ClickCell;
            a.Row = w.Number("row number", 1);
            w.Expect("field");
            a.Field = w.Name("field name");
        } else if (!dbl && !w.AtEnd()) {
            a.Kind = K::ClickItem;
            a.Text = w.Word("menu item caption");
        } else {
            a.Kind = dbl ? K::DblClick : K::Click;
        }
    } else if (SameText(verb, "answer")) {
        a.Kind = K::Answer;
        const std::string button = w.Name("button");
        // The button is matched without regard to case but stored in its spelling from
        // AnswerButtons, because the runner looks the button up on the dialog by that name.
        for (const std::string& name : AnswerButtons())
            if (SameText(name, button)) a.Name = name;
        if (a.Name.empty()) throw EScriptSyntax("unknown button \"" + button + "\" (OK, Cancel, Yes, No, Abort, Retry, Ignore, All)");
    } else if (SameText(verb, "pick")) {
        // `cancel` is tested first so that the bare word is not read as a row list.
        if (w.Accept("cancel")) {
            a.Kind = K::PickCancel;
        } else {
            const std::string rows = w.Name("row numbers or cancel");
            a.Rows = ReadRows(rows);
            // `pick 3 column 2` picks one cell; the single row moves from Rows into Row so that
            // the action has the PickCell layout.
            if (w.Accept("column")) {
                if (a.Rows.size() != 1) throw EScriptSyntax("a cell is picked in one row");
                a.Kind = K::PickCell;
                a.Row = a.Rows.front();
                a.Rows.clear();
                a.Column = w.Number("column number", 1);
            } else {
                a.Kind = K::Pick;
            }
        }
    } else if (SameText(verb, "select")) {
        a.Kind = K::Select;
        a.Name = w.Name("component name");
        a.Text = w.Word("item caption");
    } else if (SameText(verb, "close")) {
        a.Kind = K::Close;
    } else if (SameText(verb, "run")) {
        a.Kind = K::Run;
        a.Text = w.Word("command");
    } else if (SameText(verb, "wait")) {
        a.Kind = K::Wait;
        a.Number = w.Number("milliseconds", 0);
    } else if (SameText(verb, "expect")) {
        ParseExpect(w, a);
    } else {
        throw EScriptSyntax("unknown action \"" + verb + "\"");
    }
    w.End();
    return a;
}

}  // namespace

// Built once on the first call and returned by reference.
const std::vector<std::string>& AnswerButtons() {
    static const std::vector<std::string> names{"OK", "Cancel", "Yes", "No", "Abort", "Retry", "Ignore", "All"};
    return names;
}

// Walks the line once. Blanks separate words, and a '#' that starts a word ends the words; a '#'
// inside a bare word, as in a#b, stays part of it. A '"' that starts a word opens a quoted text.
std::vector<TScriptWord> SplitScriptLine(const std::string& line, size_t* wordsEnd) {
    std::vector<TScriptWord> words;
    size_t i = 0;
    // Without a comment, the words end at the end of the line.
    if (wordsEnd) *wordsEnd = line.size();
    while (i < line.size()) {
        if (IsBlank(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == '#') {
            if (wordsEnd) *wordsEnd = i;
            break;
        }
        TScriptWord word;
        if (line[i] == '"') {
            word.Quoted = true;
            bool closed = false;
            for (++i; i < line.size(); ++i) {
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    word.Text += line[++i];
                } else if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    word.Text += line[i];
                }
            }
            if (!closed) throw EScriptSyntax("a quoted text is not closed");
            // Example: "abc"def is refused, while "abc" def gives two words.
            if (i < line.size() && !IsBlank(line[i])) throw EScriptSyntax("a blank must follow a quoted text");
        } else {
            while (i < line.size() && !IsBlank(line[i])) {
                // Refuses a word such as name="x", which would mix a bare part and a quoted part.
                if (line[i] == '"') throw EScriptSyntax("a quote inside a word (quote the whole argument)");
                word.Text += line[i++];
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

// The loop runs while start <= size so that a last line without '\n' is still read. A text that
// ends in '\n' yields one more, empty line, which has no words and is skipped.
std::vector<TScriptAction> ParseScript(const std::string& text) {
    std::vector<TScriptAction> actions;
    int number = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        ++number;
        start = end + 1;
        // Only the first line may carry a UTF-8 byte-order mark, which would otherwise become part
        // of the first verb.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);   // a byte-order mark
        try {
            size_t wordsEnd = 0;
            std::vector<TScriptWord> words = SplitScriptLine(line, &wordsEnd);
            // A line with only blanks or a comment still counts for numbering but adds no action;
            // start has already moved past it, so `continue` is safe here.
            if (words.empty()) continue;
            // The action keeps its source only up to the comment, trimmed, for the reports.
            actions.push_back(ParseLine(number, Trim(line.substr(0, wordsEnd)), std::move(words)));
        } catch (const EScriptSyntax& e) {
            throw EScriptSyntax("line " + std::to_string(number) + ": " + e.what());
        }
        if (end == text.size()) break;
    }
    return actions;
}
