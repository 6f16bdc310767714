/*
 * Backs the automation method ShowTree. It reads the arguments either as separate values or from
 * one array, works out which lookup to run on the server, turns the rows it returns into accounts
 * and lets the user pick one in the tree window. Every path that ends without a choice answers the
 * caller's current code.
 */
#include "services/workcenter/AccountTree.h"

#include "platform/core/Strings.h"
#include "services/workcenter/AccountTreeWindow.h"
#include "services/workcenter/LookupKinds.h"
#include "services/workcenter/ServerLink.h"
#include "services/workcenter/ServiceWindow.h"

namespace {

// Gives element i counted from the array's low bound; anything but a one-dimensional array, or an
// index past its end, gives an empty Variant.
Variant Item(const Variant& array, int i) {
    if (!array.IsArray() || array.DimCount() != 1 || i >= array.Count()) return {};
    return array[array.LowBound() + i];
}

}  // namespace

TAccountTree::TAccountTree(TServerLink& link) : AutoObject("TrelviC.Class1"), link_(link) {
    Method("ShowTree", [this](OleArgs& a) {
        // Only positions 0, 2, 3 and 4 are read; positions 1 and 5 are ignored.
        const bool packed = a.size() == 1 && a[0].IsArray();
        auto arg = [&](int i) { return packed ? Item(a[0], i) : Arg(a, static_cast<size_t>(i)); };
        return Variant(ShowTree(arg(0), arg(2), arg(3), arg(4)));
    });
}

std::string TAccountTree::ShowTree(const Variant& table, const Variant& database, const Variant& current,
                                   const Variant& lookup) {
    // A blank lookup table falls back to table, and an empty table to "ACTMA", so an empty lookup
    // and an empty table run ("ACTMA", "09"). The lookup's third element goes on to the query.
    std::string lookupTable = Item(lookup, 0).AsString(), kind = Item(lookup, 1).AsString();
    if (Trim(lookupTable).empty()) lookupTable = table.AsString().empty() ? "ACTMA" : table.AsString();
    if (Trim(kind).empty()) kind = "09";
    const auto definition = FindLookupKind(link_, database.AsString(), lookupTable, kind);
    // Nothing chosen answers the code the caller had, so that it keeps it.
    if (!definition) return current.AsString();
    const Variant rows = RunLookup(link_, database.AsString(), *definition, Item(lookup, 2));
    if (!rows.IsArray() || rows.Count() == 0) return current.AsString();
    std::vector<TAccount> accounts;
    // Codes are trimmed; a row with a single column gets an empty name.
    for (const Variant& row : rows.Elements())
        accounts.push_back({Trim(row[0].AsString()), row.Count() > 1 ? row[1].AsString() : std::string()});

    const std::string chosen = OpenWindow<TfrmAccountTree>(std::move(accounts), current.AsString())->Execute();
    return chosen.empty() ? current.AsString() : chosen;
}
