#include "services/appserver/ServerProvider.h"

#include <cmath>

#include "platform/core/Automation.h"
#include "platform/core/Strings.h"
#include "platform/db/Provider.h"
#include "platform/xml/XmlDocument.h"
#include "services/appserver/MainCount.h"
#include "services/appserver/SqlText.h"

namespace {

// Reads the data request [condition, order]; "All" stands for no condition.
void ReadRequest(const Variant& request, std::string& condition, std::string& order) {
    if (!request.IsArray() || request.DimCount() != 1) return;
    const int low = request.LowBound();
    if (request.Count() > 0) condition = Trim(request[low].AsString());
    if (request.Count() > 1) order = Trim(request[low + 1].AsString());
    if (SameText(condition, "All")) condition.clear();
}

TFieldType FieldTypeOf(const TColumnInfo& c) {
    switch (c.Type) {
        case TColumnType::Integer: return TFieldType::ftInteger;
        case TColumnType::Float: return TFieldType::ftFloat;
        default: return c.Size > 0 ? TFieldType::ftString : TFieldType::ftMemo;
    }
}

// A value in the form its field's kind travels in.
Variant PacketValue(TFieldType type, Variant& v) {
    if (v.IsNull()) return std::move(v);
    switch (ValueKindOf(type)) {
        case TValueKind::Text:
            if (!v.IsString()) return Variant(v.AsString());
            return std::move(v);
        case TValueKind::Integer:
            if (v.Type() != VarType::Integer) return Variant(static_cast<long long>(std::llround(v.AsDouble())));
            return std::move(v);
        default:
            if (!v.IsNumeric()) return Variant(v.AsDouble());
            return std::move(v);
    }
}

}  // namespace

// Collects fetched rows as packet fields and a 2-D rows array.
class TProviderPacketSink : public TRowSink {
public:
    // `fields` is empty on the first fetch of a query and filled by OnColumns;
    // later fetches of the same query pass the fields announced then.
    TProviderPacketSink(TFieldDefs& fields, std::vector<Variant>& values) : fields_(fields), values_(values) { KeepTypes(); }
    std::function<bool(const std::string&)> IsKey;
    std::function<bool(const std::string&)> IsReadOnly;
    int Limit = -1;
    int Rows = 0;
    bool Discard = false;   // skipping rows the caller already holds

    void OnColumns(const std::vector<TColumnInfo>& columns) override {
        if (fields_.Count() > 0) return;
        for (const TColumnInfo& c : columns) {
            TFieldDef def;
            def.Name = c.Name;
            def.DataType = FieldTypeOf(c);
            def.Size = def.DataType == TFieldType::ftString ? c.Size : 0;
            def.Key = IsKey && IsKey(c.Name);
            def.ReadOnly = IsReadOnly && IsReadOnly(c.Name);
            fields_.Add(std::move(def));
        }
        KeepTypes();
    }
    bool OnRow(std::vector<Variant>& row) override {
        if (Discard) return true;
        for (size_t i = 0; i < row.size(); ++i) values_.push_back(PacketValue(types_[i], row[i]));
        ++Rows;
        return Limit < 0 || Rows < Limit;
    }

private:
    void KeepTypes() {
        types_.clear();
        for (const TFieldDef& d : fields_) types_.push_back(d.DataType);
    }
    TFieldDefs& fields_;
    std::vector<Variant>& values_;
    std::vector<TFieldType> types_;
};

struct TServerProvider::TOpenQuery {
    TQuery Query;
    std::string Condition, Order;   // the request it answers
    std::unique_ptr<TStorageCursor> Cursor;
    int Position = 0;
    int Limit = -1;   // rows the query may still give (-1: no limit)
    bool FromStart = false;   // read from its first row without a limit: Position counts them all
    bool Eof = false;
    TFieldDefs Fields;
    Variant EncodedFields;
};

TServerProvider::TServerProvider(TServerSession& session) : session_(session) {}
TServerProvider::~TServerProvider() = default;

bool TServerProvider::IsKeyField(const std::string&) const { return false; }
bool TServerProvider::IsReadOnlyField(const std::string&) const { return false; }
int TServerProvider::TakeRowLimit() { return -1; }
void TServerProvider::Counted(long long) {}

std::unique_ptr<TStorageCursor> TServerProvider::OpenCursor(const TQuery& query, int limit) {
    // The limit bounds what the database computes; on a line of its own, so that
    // a comment at the end of a client's order text cannot hide it.
    if (limit < 0) return session_.Db().OpenCursor(query.Sql, query.Params);
    return session_.Db().OpenCursor(query.Sql + "\nLIMIT " + std::to_string(limit), query.Params);
}

TProviderPacketSink TServerProvider::MakeSink(TFieldDefs& fields, std::vector<Variant>& values) const {
    TProviderPacketSink sink(fields, values);
    sink.IsKey = [this](const std::string& name) { return IsKeyField(name); };
    sink.IsReadOnly = [this](const std::string& name) { return IsReadOnlyField(name); };
    return sink;
}

Variant TServerProvider::GetRecords(int count, int position, const Variant& request) {
    if (position < 0) throw EOleError("Invalid record position");
    std::string condition, order;
    ReadRequest(request, condition, order);
    // The rows that follow an unfinished query of the same request continue it
    // (its text is not built again); anything else opens the query afresh. A
    // request from the start after a finished query runs it again, so that rows
    // added since are seen even when the last answer was empty.
    const bool continues = open_ && open_->Cursor && !open_->Eof && open_->Position == position &&
                           open_->Condition == condition && open_->Order == order;
    TQuery query;
    if (!continues) query = BuildQuery(condition, order);
    if (!continues && (!open_ || !(open_->Query == query) || open_->Position != position ||
                       (position == 0 && !open_->Cursor))) {
        open_.reset();
        auto fresh = std::make_unique<TOpenQuery>();
        fresh->Query = std::move(query);
        fresh->Condition = condition;
        fresh->Order = order;
        fresh->Limit = TakeRowLimit();
        fresh->Cursor = OpenCursor(fresh->Query, fresh->Limit);
        if (position == 0) Opened(fresh->Query);
        fresh->FromStart = position == 0 && fresh->Limit < 0;
        if (position > 0) {
            std::vector<Variant> none;
            TProviderPacketSink skip = MakeSink(fresh->Fields, none);
            skip.Discard = true;
            const int skipped = fresh->Limit >= 0 ? std::min(position, fresh->Limit) : position;
            fresh->Eof = !fresh->Cursor->Fetch(skipped, skip);
            if (fresh->Limit >= 0) fresh->Limit -= skipped;
            fresh->Position = position;
        }
        open_ = std::move(fresh);
    }
    TOpenQuery& q = *open_;
    std::vector<Variant> values;
    TProviderPacketSink sink = MakeSink(q.Fields, values);
    int want = count < 0 ? -1 : count;
    if (q.Limit >= 0 && (want < 0 || want > q.Limit)) want = q.Limit;
    if (q.Eof || !q.Cursor) want = 0;
    if (want > 0 && q.Fields.Count() > 0) values.reserve(static_cast<size_t>(want) * static_cast<size_t>(q.Fields.Count()));
    if (want != 0 || q.Fields.Count() == 0) {
        sink.Limit = want;
        const bool more = q.Cursor ? q.Cursor->Fetch(want, sink) : false;
        if (want != 0) q.Eof = !more;
    }
    q.Position += sink.Rows;
    if (q.Limit >= 0) {
        q.Limit -= sink.Rows;
        if (q.Limit == 0) q.Eof = true;
    }
    // The packet is built here rather than through EncodeDataPacket: its field
    // definitions are encoded once per query, and the sink already gave every value
    // the kind of its field, so the rows need no second check.
    if (q.EncodedFields.IsEmpty()) q.EncodedFields = EncodeFieldDefs(q.Fields);
    const int columns = q.Fields.Count();
    const int rows = columns > 0 ? static_cast<int>(values.size()) / columns : 0;
    Variant table = Variant::CreateArray({VarBounds{0, rows - 1}, VarBounds{0, columns - 1}});
    std::vector<Variant>& cells = table.MutableElements();
    for (size_t i = 0; i < values.size(); ++i) cells[i] = std::move(values[i]);
    const bool eof = q.Eof;
    if (q.Eof && q.Cursor) {
        q.Cursor.reset();
        if (q.FromStart) Counted(q.Position);
    }
    return Variant::ArrayOf({q.EncodedFields, std::move(table), eof});
}

Variant TServerProvider::ApplyUpdates(const Variant& delta, int, int& errorCount) {
    const TDelta decoded = DecodeDelta(delta);
    std::vector<TUpdateError> errors;
    for (size_t i = 0; i < decoded.Changes.size(); ++i)
        errors.push_back({static_cast<int>(i), kReconcileRefused, "此资料不可在此更改", "read-only provider"});
    errorCount = static_cast<int>(errors.size());
    return EncodeUpdateErrors(errors);
}

// ---- pvdMain ----

namespace {

// A change the provider refuses, with its reconcile code.
struct Rejection {
    int Code;
    std::string Message;
};

constexpr const char* kChangedByOther = "记录已被其他用户更改或删除，请重新查询后再修改";

class TMainProvider : public TServerProvider {
public:
    using TServerProvider::TServerProvider;

    Variant ApplyUpdates(const Variant& delta, int maxErrors, int& errorCount) override;

protected:
    TQuery BuildQuery(const std::string& condition, const std::string& order) override {
        const TProgramDef& def = session_.Def();
        TQuery q;
        q.Sql = def.MainSelect + Where(condition) + " ORDER BY " + (order.empty() ? KeyOrder() : order);
        q.Sql = session_.Sql(q.Sql);
        return q;
    }
    void Opened(const TQuery&) override;
    void Counted(long long rows) override;
    int TakeRowLimit() override {
        const int limit = session_.TopRow > 0 ? session_.TopRow : -1;
        session_.TopRow = 0;
        return limit;
    }
    bool IsKeyField(const std::string& name) const override {
        for (const std::string& k : session_.Def().KeyFields)
            if (SameText(k, name)) return true;
        return false;
    }
    bool IsReadOnlyField(const std::string& name) const override { return !session_.IsMainColumn(name); }

private:
    std::string Where(const std::string& condition) {
        lastCondition_ = condition;
        return condition.empty() ? std::string() : " WHERE (" + condition + ")";
    }
    std::string KeyOrder() const {
        const TProgramDef& def = session_.Def();
        std::string order;
        for (const std::string& k : def.KeyFields) order += (order.empty() ? "" : ", ") + def.MainTable + "." + k;
        return order;
    }
    void ApplyChange(const TDeltaChange& change);
    // The fields whose old values the change's statement compares with the stored row.
    std::vector<int> ComparedFields(const TDeltaChange& change) const;
    // Appends the rights check on the stored row's owner; false when the user may
    // change no record at all.
    bool OwnerCondition(bool deleting, std::string& where, TParams& params) const;
    // Why a change found no row to change.
    Rejection Diagnose(const TDeltaChange& change);
    // What each field of the delta being applied is to the main table (looked up
    // once per delta, not once per change).
    struct TRole {
        bool Main = false, Audit = false, Key = false, Flag = false;
    };
    std::vector<TRole> roles_;
    // A client sends the same field definitions with every delta: they are decoded
    // (with their roles) only when they differ from the last ones.
    Variant encodedFields_;
    TFieldDefs fields_;
    std::string lastCondition_;
    // How the main query's rows are counted, read once from the program's select.
    const TMainCount& MainCount();
    std::unique_ptr<TMainCount> count_;
    std::string countSelect_, countTable_;
};

const Variant& ValueAt(const Variant& values, int i) {
    static const Variant empty;
    if (!values.IsArray() || i < 0) return empty;
    return values[values.LowBound() + i];
}

// A value as a statement binds it: an unassigned value is SQL NULL.
Variant Bound(const Variant& v) { return v.IsEmpty() ? Variant::Null() : v; }

// The audit columns are the server's. Whatever a client sends for them is
// ignored; the server stamps them from the session and its own clock:
//
// | column      | insert               | modify                               |
// |-------------|----------------------|--------------------------------------|
// | COMPANY     | session company      | as stored                            |
// | CREATOR     | session user         | as stored (a record keeps its owner) |
// | USR_GROUP   | user's main group    | as stored                            |
// | CREATE_DATE | today                | as stored                            |
// | MODIFIER    | ""                   | session user                         |
// | MODI_DATE   | ""                   | today                                |
// | FLAG        | 1                    | (FLAG + 1) mod 1000, 1 when empty    |
constexpr std::string_view kAuditColumns[] = {"COMPANY", "CREATOR", "USR_GROUP", "CREATE_DATE", "MODIFIER", "MODI_DATE", "FLAG"};

bool IsAuditColumn(std::string_view name) {
    for (std::string_view c : kAuditColumns)
        if (SameText(name, c)) return true;
    return false;
}

// Whether a stored value still is what the client saw (NULL and unassigned alike).
bool SameValue(const Variant& stored, const Variant& seen) {
    if (stored.IsClear() || seen.IsClear()) return stored.IsClear() && seen.IsClear();
    return stored == seen;
}

}  // namespace

void TMainProvider::Opened(const TQuery&) {
    const std::string condition = lastCondition_;
    session_.SetRecordCounter([this, condition] {
        TRowCollector count;
        session_.Db().QueryReadOnly(session_.Sql(MainCount().Sql(condition)), {}, count);
        return count.Rows.empty() ? 0LL : static_cast<long long>(count.Rows[0][0].AsInteger());
    });
}

const TMainCount& TMainProvider::MainCount() {
    const TProgramDef& def = session_.Def();
    if (count_ && countSelect_ == def.MainSelect && countTable_ == def.MainTable) return *count_;
    TStorage& db = session_.Db();
    count_ = std::make_unique<TMainCount>(def.MainSelect, def.MainTable, [&db](const std::string& table) {
        TMainCount::TTable info;
        if (!IsPlainIdentifier(table)) return info;
        info.PrimaryKey = db.PrimaryKey(table);
        TRowCollector columns;
        db.Query("SELECT * FROM " + table + " WHERE 1 = 0", {}, columns);
        for (const TColumnInfo& c : columns.Columns) info.Columns.push_back(c.Name);
        return info;
    });
    countSelect_ = def.MainSelect;
    countTable_ = def.MainTable;
    return *count_;
}

void TMainProvider::Counted(long long rows) { session_.SetRecordCount(rows); }

bool TMainProvider::OwnerCondition(bool deleting, std::string& where, TParams& params) const {
    const TRights& rights = session_.Rights;
    auto allowed = [&](TRights::TOwner owner) {
        return deleting ? rights.CanDeleteOwnedBy(owner) : rights.CanEditOwnedBy(owner);
    };
    const bool own = allowed(TRights::TOwner::Own), group = allowed(TRights::TOwner::Group),
               other = allowed(TRights::TOwner::Other);
    if (!rights.ByOwnerClass() || !session_.IsMainColumn("CREATOR")) return own;
    if (own && group && other) return true;
    if (!own && !group && !other) return false;
    // Owner classes as TRights::OwnerOf tells them apart.
    const std::string ownRow = "(CREATOR IS NULL OR TRIM(CREATOR) = '' OR TRIM(CREATOR) = ?)";
    std::string groupRow = "0 = 1";
    if (!session_.Groups.empty() && session_.IsMainColumn("USR_GROUP")) {
        groupRow = "COALESCE(TRIM(USR_GROUP), '') IN (";
        for (size_t i = 0; i < session_.Groups.size(); ++i) groupRow += i ? ", ?" : "?";
        groupRow += ")";
    }
    auto addGroups = [&] { params.insert(params.end(), session_.Groups.begin(), session_.Groups.end()); };
    std::string terms;
    auto term = [&](const std::string& text) { terms += (terms.empty() ? "" : " OR ") + text; };
    if (own) {
        term(ownRow);
        params.push_back(session_.UserId);
    }
    if (group) {
        term("(NOT " + ownRow + " AND " + groupRow + ")");
        params.push_back(session_.UserId);
        if (groupRow != "0 = 1") addGroups();
    }
    if (other) {
        term("(NOT " + ownRow + " AND NOT " + groupRow + ")");
        params.push_back(session_.UserId);
        if (groupRow != "0 = 1") addGroups();
    }
    where += " AND (" + terms + ")";
    return true;
}

void TMainProvider::ApplyChange(const TDeltaChange& change) {
    const TProgramDef& def = session_.Def();
    TStorage& db = session_.Db();
    const std::string& table = def.MainTable;
    const bool inserting = change.Kind == TUpdateKind::ukInsert;
    const bool deleting = change.Kind == TUpdateKind::ukDelete;

    // The key's values as the change knows them (old values; new ones for an insert).
    const Variant& keySource = inserting ? change.NewValues : change.OldValues;
    std::string where;
    TParams params;
    for (const std::string& k : def.KeyFields) {
        const int i = fields_.IndexOf(k);
        if (i < 0) throw Rejection{kReconcileRefused, "缺少键值栏位 " + k};
        where += (where.empty() ? "" : " AND ") + k + " = ?";
        params.push_back(Bound(ValueAt(keySource, i)));
    }

    if (inserting) {
        if (!session_.Rights.CanAdd()) throw Rejection{kReconcileRefused, "您没有新增的权限"};
        std::string columns, marks;
        TParams values;
        auto add = [&](const std::string& name, Variant v) {
            columns += (columns.empty() ? "" : ", ") + name;
            marks += marks.empty() ? "?" : ", ?";
            values.push_back(std::move(v));
        };
        for (int i = 0; i < fields_.Count(); ++i) {
            const std::string& name = fields_[i].Name;
            const Variant& v = ValueAt(change.NewValues, i);
            if (!v.IsEmpty() && roles_[static_cast<size_t>(i)].Main && !roles_[static_cast<size_t>(i)].Audit) add(name, v);
        }
        const std::pair<const char*, Variant> stamps[] = {
            {"COMPANY", session_.CompanyId}, {"CREATOR", session_.UserId}, {"USR_GROUP", session_.UserGroup},
            {"CREATE_DATE", ServerToday()},  {"MODIFIER", ""},           {"MODI_DATE", ""},
            {"FLAG", 1},
        };
        for (const auto& [name, value] : stamps)
            if (session_.IsMainColumn(name)) add(name, value);
        try {
            db.Execute("INSERT INTO " + table + " (" + columns + ") VALUES (" + marks + ")", values);
        } catch (const EKeyViolation&) {
            throw Rejection{kReconcileKeyViolation, "资料重复，此键值已存在"};
        }
        return;
    }

    // Modify and delete: one statement finds the row by its key, checks that it is
    // still as the client saw it (FLAG, and the old values of what the change
    // touches: every column for a delete) and that the user may change a record of
    // its owner. When it changes nothing, Diagnose tells why.
    for (const int i : ComparedFields(change)) {
        where += " AND " + fields_[i].Name + " IS NOT DISTINCT FROM ?";
        params.push_back(Bound(ValueAt(change.OldValues, i)));
    }
    if (!OwnerCondition(deleting, where, params)) throw Diagnose(change);

    int64_t changed;
    if (deleting) {
        changed = db.Execute("DELETE FROM " + table + " WHERE " + where, params);
    } else {
        std::string sets;
        TParams values;
        for (int i = 0; i < fields_.Count(); ++i) {
            const std::string& name = fields_[i].Name;
            const Variant& v = ValueAt(change.NewValues, i);
            if (v.IsEmpty() || roles_[static_cast<size_t>(i)].Audit || !roles_[static_cast<size_t>(i)].Main) continue;
            sets += (sets.empty() ? "" : ", ") + name + " = ?";
            values.push_back(v);
        }
        auto stamp = [&](const char* name, Variant v) {
            if (!session_.IsMainColumn(name)) return;
            sets += (sets.empty() ? "" : ", ") + std::string(name) + " = ?";
            values.push_back(std::move(v));
        };
        stamp("MODIFIER", session_.UserId);
        stamp("MODI_DATE", ServerToday());
        // The change counter moves on the server, so no client can save over a newer row.
        if (session_.IsMainColumn("FLAG"))
            sets += (sets.empty() ? "" : ", ") + std::string("FLAG = CASE WHEN FLAG IS NULL THEN 1 ELSE (CAST(FLAG AS INTEGER) + 1) % 1000 END");
        if (sets.empty()) return;
        values.insert(values.end(), params.begin(), params.end());
        changed = db.Execute("UPDATE " + table + " SET " + sets + " WHERE " + where, values);
    }
    if (changed == 0) throw Diagnose(change);
}

std::vector<int> TMainProvider::ComparedFields(const TDeltaChange& change) const {
    std::vector<int> fields;
    for (int i = 0; i < fields_.Count(); ++i) {
        const TRole& role = roles_[static_cast<size_t>(i)];
        if (!role.Main) continue;
        const bool touched = change.Kind == TUpdateKind::ukDelete ? !role.Key
                                                                  : !ValueAt(change.NewValues, i).IsEmpty() && !role.Audit;
        if (role.Flag || touched) fields.push_back(i);
    }
    return fields;
}

Rejection TMainProvider::Diagnose(const TDeltaChange& change) {
    const TProgramDef& def = session_.Def();
    std::string where;
    TParams keys;
    for (const std::string& k : def.KeyFields) {
        where += (where.empty() ? "" : " AND ") + k + " = ?";
        keys.push_back(Bound(ValueAt(change.OldValues, fields_.IndexOf(k))));
    }
    TRowCollector stored;
    session_.Db().Query("SELECT * FROM " + def.MainTable + " WHERE " + where, keys, stored);
    if (stored.Rows.empty()) return {kReconcileNotFound, kChangedByOther};
    auto column = [&](std::string_view name) -> Variant {
        for (size_t c = 0; c < stored.Columns.size(); ++c)
            if (SameText(stored.Columns[c].Name, name)) return stored.Rows[0][c];
        return {};
    };
    for (const int i : ComparedFields(change))
        if (!SameValue(column(fields_[i].Name), ValueAt(change.OldValues, i)))
            return {kReconcileChanged, kChangedByOther};
    const std::string creator = column("CREATOR").AsString(), group = column("USR_GROUP").AsString();
    if (change.Kind == TUpdateKind::ukDelete) {
        if (!session_.Rights.CanDelete(creator, group, session_.UserId, session_.GroupList))
            return {kReconcileRefused, "您没有删除此资料的权限"};
    } else if (!session_.Rights.CanEdit(creator, group, session_.UserId, session_.GroupList)) {
        return {kReconcileRefused, "您没有更改此资料的权限"};
    }
    return {kReconcileChanged, kChangedByOther};
}

Variant TMainProvider::ApplyUpdates(const Variant& deltaPacket, int maxErrors, int& errorCount) {
    if (!deltaPacket.IsArray() || deltaPacket.DimCount() != 1 || deltaPacket.Count() != 2)
        throw EDatabaseError("Malformed delta");
    const Variant& encodedFields = deltaPacket[deltaPacket.LowBound()];
    if (encodedFields_.IsEmpty() || !(encodedFields == encodedFields_)) {
        fields_ = DecodeFieldDefs(encodedFields);
        encodedFields_ = encodedFields;
        roles_.clear();
        for (const TFieldDef& field : fields_)
            roles_.push_back({session_.IsMainColumn(field.Name), IsAuditColumn(field.Name), IsKeyField(field.Name),
                              SameText(field.Name, "FLAG")});
    }
    const std::vector<TDeltaChange> changes = DecodeChanges(fields_, deltaPacket[deltaPacket.LowBound() + 1]);
    TStorage& db = session_.Db();
    std::vector<TUpdateError> errors;
    // Applies one change; a rejected change is recorded, an error of the server
    // itself (busy, stopped) ends the whole apply.
    auto apply = [&](size_t i) {
        const TDeltaChange& change = changes[i];
        const char* context = change.Kind == TUpdateKind::ukInsert   ? "insert"
                              : change.Kind == TUpdateKind::ukDelete ? "delete"
                                                                     : "modify";
        try {
            ApplyChange(change);
            return true;
        } catch (const Rejection& r) {
            errors.push_back({static_cast<int>(i), r.Code, r.Message, context});
        } catch (const EServerBusy&) {
            throw;
        } catch (const EQueryStopped&) {
            throw;
        } catch (const EStorageError& e) {
            errors.push_back({static_cast<int>(i), kReconcileRefused, e.Message(), context});
        }
        return false;
    };
    if (changes.size() == 1) {
        // One change is one statement: atomic by itself.
        apply(0);
    } else if (!changes.empty()) {
        TTransaction tx(db);
        for (size_t i = 0; i < changes.size(); ++i) {
            TSavepoint change(db);
            if (apply(i)) change.Release();
        }
        if (maxErrors < 0 || static_cast<int>(errors.size()) <= maxErrors) tx.Commit();
    }
    errorCount = static_cast<int>(errors.size());
    return EncodeUpdateErrors(errors);
}

namespace {

// ---- pvdColor ----

class TColorProvider : public TServerProvider {
public:
    using TServerProvider::TServerProvider;

protected:
    TQuery BuildQuery(const std::string& condition, const std::string& order) override {
        const TProgramDef& def = session_.Def();
        const size_t from = TopLevelFrom(def.MainSelect);
        if (from == std::string::npos) throw EOleError("The program's select has no FROM");
        std::string columns;
        for (const std::string& k : def.KeyFields) columns += (columns.empty() ? "" : ", ") + def.MainTable + "." + k + " AS " + k;
        for (const Rule& rule : Rules()) {
            std::string expr;
            for (const auto& [value, spec] : rule.Conditions)
                expr += (expr.empty() ? "" : " || ") + std::string("CASE WHEN (") + value + ") THEN " + QuoteLiteral(spec) + " ELSE '' END";
            if (expr.empty()) expr = "''";
            columns += ", (" + expr + ") AS " + QuoteIdentifier(rule.Component);
        }
        std::string order2 = order;
        if (order2.empty())
            for (const std::string& k : def.KeyFields) order2 += (order2.empty() ? "" : ", ") + def.MainTable + "." + k;
        TQuery q;
        q.Sql = session_.Sql("SELECT " + columns + " " + def.MainSelect.substr(from) +
                             (condition.empty() ? "" : " WHERE (" + condition + ")") + " ORDER BY " + order2);
        return q;
    }
    bool IsKeyField(const std::string& name) const override {
        for (const std::string& k : session_.Def().KeyFields)
            if (SameText(k, name)) return true;
        return false;
    }

private:
    struct Rule {
        std::string Component;
        std::vector<std::pair<std::string, std::string>> Conditions;   // SQL condition, colour text (colours and message)
    };
    // The enabled components of the "head" section of the program's rule document.
    std::vector<Rule> Rules() {
        std::vector<Rule> rules;
        const Variant text = session_.Db().QueryValue("SELECT NH003 FROM ADMNH WHERE NH001 = ?", {session_.ProgramId});
        if (text.IsClear()) return rules;
        TXmlDocument doc;
        if (!doc.LoadXml(text.AsString())) return rules;
        for (const TXmlNode& component : doc.DocumentElement().SelectNodes("//colormanager/head/component[@enable=\"Y\"]")) {
            Rule rule;
            rule.Component = component.Attribute("name").Text();
            if (!IsPlainIdentifier(rule.Component)) continue;
            for (const TXmlNode& c : component.SelectNodes("condition")) {
                const std::string value = Trim(c.Attribute("value").Text());
                if (value.empty()) continue;
                // The caption goes along for the grid's hint; ";" and "=" would end its pair.
                std::string msg = c.Attribute("msg").Text();
                std::erase_if(msg, [](char ch) { return ch == ';' || ch == '='; });
                rule.Conditions.emplace_back(value, "bkcolor=" + c.Attribute("bkcolor").Text() +
                                                        ";colorx=" + c.Attribute("colorx").Text() + ";msg=" + msg + ";");
            }
            rules.push_back(std::move(rule));
        }
        return rules;
    }
};

// ---- pvdConSave ----

class TConSaveProvider : public TServerProvider {
public:
    using TServerProvider::TServerProvider;

protected:
    TQuery BuildQuery(const std::string&, const std::string&) override {
        TQuery q;
        q.Sql = "SELECT NCONDITION, CREATOR, PROGRAMME, CREATE_DATE, VCONDITION, ACTIVEPAGE AS \"ActivePage\" "
                "FROM DOCUS WHERE CREATOR = ? AND PROGRAMME = ? ORDER BY NCONDITION";
        q.Params = {session_.SchemeUser, session_.SchemeProgram};
        return q;
    }
    bool IsKeyField(const std::string& name) const override {
        return SameText(name, "NCONDITION") || SameText(name, "CREATOR") || SameText(name, "PROGRAMME");
    }
    // The schemes are private entries, out of reach of client text: the server
    // reads the user's own (a handful of rows) itself.
    std::unique_ptr<TStorageCursor> OpenCursor(const TQuery& query, int) override {
        TRowCollector rows;
        session_.Db().Query(query.Sql, query.Params, rows);
        return std::make_unique<TRowsCursor>(std::move(rows));
    }
};

}  // namespace

std::unique_ptr<TServerProvider> CreateServerProvider(const std::string& name, TServerSession& session) {
    if (SameText(name, "pvdMain")) return std::make_unique<TMainProvider>(session);
    if (SameText(name, "pvdColor")) return std::make_unique<TColorProvider>(session);
    if (SameText(name, "pvdConSave")) return std::make_unique<TConSaveProvider>(session);
    return nullptr;
}
