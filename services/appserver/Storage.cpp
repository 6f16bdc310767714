/*
 * Holds the engine-independent parts of the storage layer. These are the QueryRows and QueryValue
 * helpers built on Query, the private-table test, a cursor over collected rows, the transaction
 * and savepoint guards that roll back on destruction, the client stop message, the cancel token,
 * and parsing of declared types.
 */
#include "services/appserver/Storage.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/Strings.h"

std::vector<std::vector<Variant>> TStorage::QueryRows(std::string_view sql, const TParams& params) {
    TRowCollector rows;
    Query(sql, params, rows);
    return std::move(rows.Rows);
}

Variant TStorage::QueryValue(std::string_view sql, const TParams& params) {
    struct First : TRowSink {
        Variant value;
        void OnColumns(const std::vector<TColumnInfo>&) override {}
        bool OnRow(std::vector<Variant>& values) override {
            if (!values.empty()) value = std::move(values[0]);
            // Returning false after the first row makes Query stop reading. A row with no columns
            // leaves the value Empty.
            return false;
        }
    } first;
    Query(sql, params, first);
    return first.value;
}

bool IsPrivateTable(std::string_view table) {
    if (SameText(table, kCredentialTable)) return true;
    for (std::string_view t : kPrivateTables)
        if (SameText(table, t)) return true;
    return false;
}

bool TRowsCursor::Fetch(int count, TRowSink& sink) {
    if (!announced_) {
        sink.OnColumns(rows_.Columns);
        announced_ = true;
    }
    // With five rows and count 2, successive calls hand over rows 0–1, 2–3, then 4, and return
    // true, true, false. A row the sink stops on is still consumed.
    for (int served = 0; next_ < rows_.Rows.size() && (count < 0 || served < count); ++served)
        if (!sink.OnRow(rows_.Rows[next_++])) break;
    return next_ < rows_.Rows.size();
}

TTransaction::~TTransaction() {
    if (done_) return;
    // Exceptions are swallowed because a destructor that throws would terminate the program.
    try {
        storage_.Rollback();
    } catch (...) {
        // The connection is gone or broken; the engine discards the work itself.
    }
}

void TTransaction::Commit() {
    storage_.Commit();
    // The flag is set only after Commit succeeds, so a failed commit is still rolled back by the
    // destructor.
    done_ = true;
}

TSavepoint::TSavepoint(TStorage& storage) : storage_(storage) { storage_.Execute("SAVEPOINT velmora_savepoint"); }

TSavepoint::~TSavepoint() {
    if (done_) return;
    try {
        // Rolling back to a savepoint leaves it open, so it is released as well. Both statements
        // act on the most recent savepoint of that name.
        storage_.Execute("ROLLBACK TO SAVEPOINT velmora_savepoint");
        storage_.Execute("RELEASE SAVEPOINT velmora_savepoint");
    } catch (...) {
        // The connection is gone or broken; the whole transaction is lost anyway.
    }
}

void TSavepoint::Release() {
    storage_.Execute("RELEASE SAVEPOINT velmora_savepoint");
    done_ = true;
}

std::string TClientLimits::StopReason() const {
    if (Cancelled()) return "The query was cancelled: its client is gone or the server is stopping";
    char seconds[32];
    // %g prints 60000 ms as 60 and 1500 ms as 1.5.
    std::snprintf(seconds, sizeof seconds, "%g", TimeLimitMilliseconds / 1000.0);
    return std::string("The query was stopped: it ran longer than the limit of ") + seconds + " seconds";
}

void TCancelToken::Cancel() {
    // The flag is set before the lock, so a statement whose action is not yet registered still
    // finds it when it next checks.
    cancelled_ = true;
    std::lock_guard lock(mutex_);
    if (action_) action_();
}

TCancelToken::TAction::TAction(TCancelToken* token, std::function<void()> action) : token_(token) {
    if (!token_) return;
    std::lock_guard lock(token_->mutex_);
    // Only one action is held at a time. Because it is registered and cleared under the mutex,
    // Cancel cannot run an action whose TAction has already been destroyed.
    token_->action_ = std::move(action);
}

TCancelToken::TAction::~TAction() {
    if (!token_) return;
    std::lock_guard lock(token_->mutex_);
    token_->action_ = nullptr;
}

TColumnInfo ColumnInfoFromDeclaredType(std::string name, std::string_view declared) {
    TColumnInfo info;
    info.Name = std::move(name);
    const std::string type = UpperCase(TrimView(declared));
    // The types are tested in order: "BIGINT" is Integer, and "NUMERIC(10,2)" is Float without a
    // size. "VARCHAR(20)" is a String of size 20, read by atoi from just after the parenthesis.
    if (type.find("INT") != std::string::npos) {
        info.Type = TColumnType::Integer;
    } else if (type.find("REAL") != std::string::npos || type.find("DOUB") != std::string::npos ||
               type.find("FLOA") != std::string::npos || type.find("NUMERIC") != std::string::npos ||
               type.find("DECIMAL") != std::string::npos) {
        info.Type = TColumnType::Float;
    }
    if (info.Type == TColumnType::String) {
        const size_t open = type.find('(');
        if (open != std::string::npos) info.Size = std::atoi(type.c_str() + open + 1);
    }
    return info;
}
