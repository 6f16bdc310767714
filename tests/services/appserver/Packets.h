#pragma once
// Calls of the main provider as a client dataset makes them, for the server
// tests: packets fetched, rows taken as the old values of a change, changes
// sent as a delta.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/core/Automation.h"
#include "platform/db/Provider.h"

inline TDataPacket Fetch(const Variant& server, const char* provider, int count, int position,
                         const Variant& request = {}) {
    return DecodeDataPacket(server.Call("GetRecords", provider, count, position, request));
}

inline Variant Value(const TDataPacket& p, int row, const char* field) { return p.Rows.At(row, p.Fields.IndexOf(field)); }

// The row of the main packet with this MB002, as the old values of a change.
inline Variant RowOf(const TDataPacket& p, const char* mb002) {
    for (int r = 0; r < p.RowCount(); ++r) {
        if (Value(p, r, "MB002").AsString() != mb002) continue;
        std::vector<Variant> values;
        for (int f = 0; f < p.Fields.Count(); ++f) values.push_back(p.Rows.At(r, f));
        return Variant::ArrayOf(values);
    }
    ADD_FAILURE() << "no row " << mb002;
    return {};
}

// New values with only the named fields set.
inline Variant Changed(const TDataPacket& p, std::initializer_list<std::pair<const char*, Variant>> values) {
    Variant row = Variant::CreateArray({VarBounds{0, p.Fields.Count() - 1}});
    for (const auto& [name, v] : values) row[p.Fields.IndexOf(name)] = v;
    return row;
}

// Sends the changes to "pvdMain"; gives the reconcile errors, their count in errorCount.
inline Variant Apply(const Variant& server, const TDataPacket& p, std::vector<TDeltaChange> changes, int maxErrors,
                     int& errorCount) {
    TDelta delta;
    delta.Fields = p.Fields;
    delta.Changes = std::move(changes);
    Variant count = 0;
    Variant errors = server.Call("ApplyUpdates", "pvdMain", EncodeDelta(delta), maxErrors, ByRef(count));
    errorCount = count.AsInt();
    return errors;
}
