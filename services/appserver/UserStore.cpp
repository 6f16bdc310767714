#include "services/appserver/UserStore.h"

#include <cctype>
#include <optional>

#include "platform/core/Automation.h"
#include "platform/core/Strings.h"
#include "platform/xml/XmlDocument.h"
#include "services/appserver/ServerSession.h"

namespace {

bool IsOwnUser(const TServerSession& session, const std::string& user) { return Trim(user) == session.UserId; }

void RequireOwnUser(const TServerSession& session, const std::string& user) {
    if (!IsOwnUser(session, user)) throw EOleError("The entries of another user cannot be reached from this session");
}

// An XML element name: a letter or "_" first, then letters, digits, "_", "-", ".".
bool IsElementName(std::string_view name) {
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return false;
    return true;
}

// Runs `attempt` in a transaction of its own until it gives an answer. Another
// session (on this server or another one over the same database) may write the
// same entries at the same moment: an attempt whose write finds the key taken
// (EKeyViolation) or the row no longer as it read it (no answer) starts again
// from a fresh read, so neither save fails nor overwrites the other unseen.
template <typename F>
auto Contended(TStorage& db, F attempt) {
    constexpr int kAttempts = 20;
    for (int tries = 1;; ++tries) {
        try {
            TTransaction tx(db);
            auto answer = attempt();
            if (answer) {
                tx.Commit();
                return *answer;
            }
        } catch (const EKeyViolation&) {
            if (tries >= kAttempts) throw;
        }
        if (tries >= kAttempts) throw EServerBusy("These entries are being changed by another session: try again");
    }
}

// The stored row of a group: its CONTENT, or Empty when there is no row.
Variant StoredGroup(TStorage& db, const std::string& company, const std::string& user, const std::string& slot,
                    const std::string& group) {
    return db.QueryValue(
        "SELECT CONTENT FROM USERDEF WHERE COMPANY_ID = ? AND USER_ID = ? AND PROGRAM_ID = ? AND GROUP_NAME = ?",
        {company, user, slot, group});
}

// Stores a group's document. With `seen` (the row as read: StoredGroup's answer)
// only while the stored row is still that; false when another save came first.
// Raises EKeyViolation when a row was added since it was read.
bool StoreGroup(TStorage& db, const std::string& company, const std::string& user, const std::string& slot,
                const std::string& group, const std::string& content, const std::optional<Variant>& seen) {
    if (!seen || !seen->IsEmpty()) {
        std::string sql =
            "UPDATE USERDEF SET CONTENT = ? WHERE COMPANY_ID = ? AND USER_ID = ? AND PROGRAM_ID = ? AND GROUP_NAME = ?";
        TParams params = {content, company, user, slot, group};
        if (seen) {
            sql += " AND CONTENT IS NOT DISTINCT FROM ?";
            params.push_back(*seen);
        }
        if (db.Execute(sql, params) > 0) return true;
        if (seen) return false;
    }
    db.Execute("INSERT INTO USERDEF (COMPANY_ID, USER_ID, PROGRAM_ID, GROUP_NAME, CONTENT) VALUES (?, ?, ?, ?, ?)",
               {company, user, slot, group, content});
    return true;
}

}  // namespace

std::string GetUserDefine(TServerSession& session, const std::string& company, const std::string& user,
                          const std::string& program, const std::string& group) {
    TStorage& db = session.Db();
    RequireOwnUser(session, user);
    if (company != session.CompanyId) throw EOleError("The settings of another company cannot be reached from this session");
    std::string text = StoredGroup(db, company, session.UserId, UpperCase(Trim(program)), group).AsString();
    if (text.empty()) text = StoredGroup(db, company, session.UserId, ALL_PROGRAMS_SLOT, group).AsString();
    return text;
}

std::string SetUserDefine(TServerSession& session, const std::string& company, const std::string& user,
                          const std::string& slotText, const std::string& path, const std::string& value) {
    TStorage& db = session.Db();
    if (!IsOwnUser(session, user)) return "只能更改自己的设置";
    if (company != session.CompanyId) return "只能更改本公司的设置";
    const std::string slot = slotText == ALL_PROGRAMS_SLOT ? slotText : UpperCase(Trim(slotText));
    if (slot.empty()) return "未指定作业";

    if (path == ".") {
        TXmlDocument doc;
        if (!doc.LoadXml(value) || !doc.DocumentElement()) return "设置文档无法解析: " + doc.Reason();
        const std::string group = doc.DocumentElement().Name();
        return Contended(db, [&] {
            StoreGroup(db, company, session.UserId, slot, group, value, std::nullopt);
            return std::optional<std::string>("");
        });
    }
    const size_t slash = path.find('/');
    const std::string group = path.substr(0, slash);
    const std::string key = slash == std::string::npos ? std::string() : path.substr(slash + 1);
    if (!IsElementName(group) || !IsElementName(key)) return "设置路径无效: " + path;

    // One key of the group changes: the others stay as stored, also when another
    // session changes them meanwhile.
    return Contended(db, [&]() -> std::optional<std::string> {
        const Variant stored = StoredGroup(db, company, session.UserId, slot, group);
        TXmlDocument doc;
        if (stored.AsString().empty() || !doc.LoadXml(stored.AsString()) || !doc.DocumentElement())
            doc.SetDocumentElement(group);
        TXmlNode root = doc.DocumentElement();
        TXmlNode element = root.ChildElement(key);
        if (!element) element = root.AppendElement(key);
        element.SetText(value);
        if (!StoreGroup(db, company, session.UserId, slot, group, doc.Xml(), stored)) return std::nullopt;
        return "";
    });
}

Variant GetPhrases(TServerSession& session, const std::string& user) {
    TStorage& db = session.Db();
    RequireOwnUser(session, user);
    std::vector<Variant> rows;
    for (auto& row : db.QueryRows("SELECT SEQ, PHRASE FROM PHRASES WHERE USER_ID = ? ORDER BY SEQ", {session.UserId}))
        rows.push_back(Variant::ArrayOf(std::move(row)));
    if (rows.empty()) return {};
    return Variant::ArrayOf(std::move(rows));
}

long long AddPhrase(TServerSession& session, const std::string& user, const std::string& text) {
    TStorage& db = session.Db();
    RequireOwnUser(session, user);
    if (Trim(text).empty()) return 0;
    // The next number is taken from what is stored: when another session took it
    // meanwhile, the insert finds the key taken and the number is taken again.
    return Contended(db, [&] {
        const Variant existing =
            db.QueryValue("SELECT SEQ FROM PHRASES WHERE USER_ID = ? AND PHRASE = ?", {session.UserId, text});
        if (!existing.IsClear()) return std::optional<long long>(existing.AsInteger());
        const Variant last = db.QueryValue("SELECT MAX(SEQ) FROM PHRASES WHERE USER_ID = ?", {session.UserId});
        const long long number = (last.IsClear() ? 0 : last.AsInteger()) + 1;
        db.Execute("INSERT INTO PHRASES (USER_ID, SEQ, PHRASE) VALUES (?, ?, ?)", {session.UserId, number, text});
        return std::optional<long long>(number);
    });
}

bool DeletePhrase(TServerSession& session, const std::string& user, long long number) {
    TStorage& db = session.Db();
    RequireOwnUser(session, user);
    return db.Execute("DELETE FROM PHRASES WHERE USER_ID = ? AND SEQ = ?", {session.UserId, number}) > 0;
}
