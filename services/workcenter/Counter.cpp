/*
 * Dispatches the counter object's automation calls to server functions through the shared server
 * link. GETCOUNTER takes the company and database from the session array, matches the function
 * name without regard to case, and forwards elements of the values array by position. GetSysInfo
 * reads system parameters from the link's default database and reshapes them into a two-row array.
 */
#include "services/workcenter/Counter.h"

#include "platform/core/Strings.h"
#include "services/workcenter/LookupKinds.h"
#include "services/workcenter/ServerLink.h"

namespace {

// Element i of a one-dimensional argument array (Empty when missing).
Variant Item(const Variant& array, int i) {
    // A non-array, a multi-dimensional array or an index past the count yields Empty, so short
    // argument arrays are tolerated; the index is counted from the low bound, so i = 0 on an array
    // [1..3] reads element 1.
    if (!array.IsArray() || array.DimCount() != 1 || i >= array.Count()) return {};
    return array[array.LowBound() + i];
}

}  // namespace

TCounter::TCounter(TServerLink& link) : AutoObject("KestrinWorkCenter.Counter"), link_(link) {
    Method("GETCOUNTER", [this](OleArgs& a) { return GetCounter(Arg(a, 0).AsString(), Arg(a, 1), Arg(a, 2)); });
    // Company codes are fixed-width texts: "DEMO    " is company DEMO.
    Method("GetSysInfo", [this](OleArgs& a) { return GetSysInfo(Trim(Arg(a, 0).AsString())); });
}

Variant TCounter::GetCounter(const std::string& name, const Variant& values, const Variant& session) {
    const std::string company = Item(session, 0).AsString();
    std::string database = Item(session, 1).AsString();
    // The lambda captures database by reference, so the server is looked up only after SimpleSQL
    // or QueryUDFData has replaced an empty database with the one in values.
    auto server = [&] { return link_.Server(database, company); };

    if (SameText(name, "SimpleSQL")) {
        if (Trim(database).empty()) database = Item(values, 2).AsString();
        return server().Call("SimpleSQL", Item(values, 0), Item(values, 1), database, Item(values, 3),
                             Item(values, 4));
    }
    if (SameText(name, "TransactionSQL")) return server().Call("TransactionSQL", Item(values, 0), Item(values, 1));
    if (SameText(name, "GetUserDefine"))
        return server().Call("GetUserDefine", Item(values, 0), Item(values, 1), Item(values, 2), Item(values, 3));
    if (SameText(name, "SetUserDefine")) {
        try {
            return server().Call("SetUserDefine", Item(values, 0), Item(values, 1), Item(values, 2), Item(values, 3),
                                 Item(values, 4));
        } catch (const Exception& e) {
            // A failing SetUserDefine returns its message as the result instead of raising.
            return Variant(e.Message());
        }
    }
    if (SameText(name, "QueryUDFData")) {
        if (Trim(database).empty()) database = Item(values, 2).AsString();
        const auto rule = FindLookupKind(link_, database, "UDFEXPR", Item(values, 0).AsString());
        if (!rule) return {};
        return RunLookup(link_, database, *rule, Item(values, 4));
    }
    throw EOleError("Unknown counter function: " + name);
}

Variant TCounter::GetSysInfo(const std::string& company) {
    const Variant rows = link_.Query(link_.DefaultDatabase(), "SELECT NAME, VALUE FROM SYSPARAM WHERE COMPANY_ID = ? ORDER BY NAME",
                                     "NAME,VALUE", Variant::ArrayOf({company}));
    if (!rows.IsArray() || rows.Count() == 0) return {};
    // Names and values form the rows, not the columns: three parameters give bounds [0..1, 0..2].
    Variant info = Variant::CreateArray({VarBounds{0, 1}, VarBounds{0, rows.Count() - 1}});
    for (int i = 0; i < rows.Count(); ++i) {
        info.At(0, i) = rows[i][0];
        info.At(1, i) = rows[i][1].IsNull() ? Variant("") : rows[i][1];
    }
    return info;
}
