/*
 * Implements the validator automation object. CheckValue and QueryData both go through Lookup,
 * which returns the first row or every row. Lookup answers the scheme kind itself through the
 * server's scheme call and every other kind through the lookup definitions. QueryMaxSeq builds a
 * MAX query on the last key field and derives the next key from its result. All server work goes
 * through the shared link, so it runs in sessions of the login user.
 */
#include "services/workcenter/Validator.h"

#include <cctype>

#include "platform/core/Strings.h"
#include "services/appserver/SqlText.h"
#include "services/workcenter/LookupKinds.h"
#include "services/workcenter/ServerLink.h"

namespace {

bool IsDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The number after `digits` (a text of decimal digits), zero-padded to its width.
std::string Increment(std::string digits) {
    // Adds one from the right with carry: "0419" gives "0420". A text of nines grows by one digit,
    // so "999" gives "1000".
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    return "1" + digits;
}

}  // namespace

TValidator::TValidator(TServerLink& link) : AutoObject("KestrinWorkCenter.Validator"), link_(link) {
    Method("CheckValue", [this](OleArgs& a) {
        // Missing trailing arguments are padded with empty variants, so a[4], the out result,
        // always exists.
        a.resize(std::max<size_t>(a.size(), 5));
        return Variant(Lookup(a[0], a[1], a[2], a[3], a[4], false));
    });
    Method("QueryData", [this](OleArgs& a) {
        a.resize(std::max<size_t>(a.size(), 5));
        return Variant(Lookup(a[0], a[1], a[2], a[3], a[4], true));
    });
    Method("QueryMaxSeq", [this](OleArgs& a) { return Variant(QueryMaxSeq(a)); });
    Property(
        "BaseLimited", [this](OleArgs&) { return baseLimited_; },
        [this](OleArgs&, const Variant& v) { baseLimited_ = v; });
}

bool TValidator::Lookup(const Variant& table, const Variant& kind, const Variant& database, const Variant& values,
                        Variant& result, bool allRows) {
    result = Variant();
    const std::string db = database.AsString();
    if (SameText(Trim(table.AsString()), "DOCUS") && Trim(kind.AsString()) == "01") {
        auto value = [&](int i) {
            return values.IsArray() && values.DimCount() == 1 && i < values.Count() ? values[values.LowBound() + i].AsString()
                                                                                      : std::string();
        };
        if (!link_.Server(db).Call("SchemeExists", value(0), value(1), value(2)).AsBoolean()) return false;
        const Variant row = Variant::ArrayOf({value(0), value(1), value(2)});
        result = allRows ? Variant::ArrayOf({row}) : row;
        return true;
    }
    const auto lookup = FindLookupKind(link_, db, table.AsString(), kind.AsString());
    if (!lookup) return false;
    Variant rows = RunLookup(link_, db, *lookup, values);
    // An empty result array counts as not found, the same as no array at all.
    if (!rows.IsArray() || rows.Count() == 0) return false;
    result = allRows ? std::move(rows) : rows[rows.LowBound()];
    return true;
}

bool TValidator::QueryMaxSeq(OleArgs& a) {
    a.resize(std::max<size_t>(a.size(), 7));
    // Cleared first, so every False return leaves the out text empty.
    a[6] = Variant();
    const std::string table = UpperCase(Trim(a[0].AsString()));
    std::vector<std::string> keys;
    for (const std::string& k : SplitString(a[1].AsString(), ',')) keys.push_back(UpperCase(Trim(k)));
    // Table and key names are written into the SQL text itself, so only plain identifiers pass;
    // the values are bound as parameters.
    if (!IsPlainIdentifier(table) || keys.empty()) return false;
    for (const std::string& k : keys)
        if (!IsPlainIdentifier(k)) return false;

    std::vector<Variant> bound;
    const Variant& values = a[2];
    if (values.IsArray()) {
        for (const Variant& v : values.Elements()) bound.push_back(v.IsClear() ? Variant("") : v);
    } else if (!values.IsClear()) {
        bound.push_back(values);
    }
    // Needs one value per key except the last: the keys "A,B,SEQ" need exactly two values.
    if (bound.size() != keys.size() - 1) return false;
    const std::string prefix = Trim(a[3].AsString());
    const std::string& last = keys.back();
    std::string sql = "SELECT MAX(" + last + ") AS MAXSEQ FROM " + table + " WHERE SUBSTR(" + last + ", 1, ?) = ?";
    // The length and the prefix go first because the two SUBSTR placeholders come before the key
    // conditions in the text.
    bound.insert(bound.begin(), {Variant(static_cast<long long>(Utf8Length(prefix))), Variant(prefix)});
    for (size_t i = 0; i + 1 < keys.size(); ++i) sql += " AND " + keys[i] + " = ?";

    const Variant rows = link_.Query(a[5].AsString(), sql, "MAXSEQ", Variant::ArrayOf(std::move(bound)));
    const std::string highest = rows.IsArray() && rows.Count() > 0 ? rows[rows.LowBound()][0].AsString() : "";
    std::string next;
    if (highest.empty()) {
        // With prefix "P": no row gives "P0001", and a highest key of "P0041" leaves "0041", which
        // gives "P0042".
        next = prefix + "0001";
    } else {
        const std::string rest = highest.substr(std::min(prefix.size(), highest.size()));
        if (!IsDigits(rest)) return false;
        next = prefix + Increment(rest);
    }
    a[6] = next;
    return true;
}
