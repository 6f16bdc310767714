/*
 * Implements the session's guarded accessors, its lazily computed record count and three shared
 * helpers: the server's date, the rights lookup for a program and the search for a select's
 * top-level FROM. Db and Def raise EOleError until Connect has set Storage, and Def also raises
 * when no program definition was found. The record count is either set outright by a provider or
 * computed once, on first request, by a counter the provider leaves behind.
 */
#include "services/appserver/ServerSession.h"

#include <cctype>
#include <cstdio>

#include "platform/core/Automation.h"
#include "platform/core/DateTime.h"
#include "platform/core/Strings.h"
#include "services/appserver/SqlRewriter.h"

TStorage& TServerSession::Db() {
    if (!Storage) throw EOleError("Not connected: call Connect first");
    return *Storage;
}

const TProgramDef& TServerSession::Def() const {
    if (!Storage) throw EOleError("Not connected: call Connect first");
    if (!HasProgram) throw EOleError("Program " + ProgramId + " has no definition on this server");
    return Program;
}

std::string TServerSession::Sql(std::string_view text) const { return RewriteSql(text, DatabaseName); }

bool TServerSession::IsMainColumn(std::string_view name) const { return MainColumns.find(name) != MainColumns.end(); }

// A pending counter runs only on the first call after it was set; its result is cached and the
// counter dropped, so later calls return the stored number until a new count or counter arrives.
long long TServerSession::RecordCount() {
    if (recordCounter_) {
        recordCount_ = recordCounter_();
        recordCounter_ = nullptr;
    }
    return recordCount_;
}

void TServerSession::SetRecordCount(long long count) {
    // Dropping any pending counter here keeps a counter from an older query from replacing the
    // count that was just set.
    recordCount_ = count;
    recordCounter_ = nullptr;
}

void TServerSession::SetRecordCounter(std::function<long long()> counter) { recordCounter_ = std::move(counter); }

std::string ServerToday() {
    int y, m, d;
    DecodeDate(Today(), y, m, d);
    char text[16];
    // Zero-padded year, month and day give exactly eight digits, so dates compare correctly as
    // text.
    std::snprintf(text, sizeof text, "%04d%02d%02d", y, m, d);
    return text;
}

TRights ProgramRights(TStorage& db, const std::string& program, const std::string& user, const std::string& group,
                      std::string* powerData, std::string* exPower) {
    auto rights = db.QueryRows(
        "SELECT POWER_DATA, EX_POWER FROM RIGHTS WHERE PROGRAM_ID = ? AND SUBJECT_KIND = 'U' AND SUBJECT_ID = ?",
        {program, user});
    // The group's row is read only when the user has no row of their own. With neither, the power
    // text is empty and is parsed as such.
    if (rights.empty())
        rights = db.QueryRows(
            "SELECT POWER_DATA, EX_POWER FROM RIGHTS WHERE PROGRAM_ID = ? AND SUBJECT_KIND = 'G' AND SUBJECT_ID = ?",
            {program, group});
    const std::string power = rights.empty() ? "" : rights[0][0].AsString();
    if (powerData) *powerData = power;
    if (exPower) *exPower = rights.empty() ? "" : rights[0][1].AsString();
    return TRights::Parse(power);
}

namespace {
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
}  // namespace

// Quoted text is skipped to its closing quote, and an unclosed quote gives npos. Parentheses raise
// the depth, so a FROM in a subselect is ignored. The word-boundary tests reject names such as
// FROMDATE or X_FROM. For "SELECT (SELECT 1 FROM T) A FROM M" the result is the index of the
// second FROM.
size_t TopLevelFrom(std::string_view s) {
    int depth = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\'' || c == '"') {
            const size_t end = s.find(c, i + 1);
            if (end == std::string_view::npos) return std::string_view::npos;
            i = end;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (depth == 0 && i + 4 <= s.size() && SameText(s.substr(i, 4), "FROM") &&
                   (i == 0 || !IsWordChar(s[i - 1])) && (i + 4 == s.size() || !IsWordChar(s[i + 4]))) {
            return i;
        }
    }
    return std::string_view::npos;
}
