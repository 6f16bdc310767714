/*
 * Converts field types to and from the text names that data packets carry, and classifies each
 * type by how its values are held. Also keeps ordered lists of field definitions whose names are
 * unique without regard to case. The name table is indexed by the enum's numeric value. Both the
 * bulk constructor and Add reject empty or repeated names.
 */
#include "platform/db/FieldDefs.h"

#include <algorithm>
#include <array>

#include "platform/core/Strings.h"

namespace {
// Entry i names the enumerator whose value is i, so this order must follow TFieldType's; a value
// past the end reads as "Unknown".
constexpr std::array<const char*, 24> kTypeNames = {
    "Unknown", "String", "Smallint", "Integer", "Word", "Boolean", "Float", "Currency",
    "BCD", "Date", "Time", "DateTime", "Bytes", "VarBytes", "AutoInc", "Blob", "Memo",
    "Graphic", "Largeint", "ADT", "Array", "Reference", "DataSet", "FMTBcd"};
}  // namespace

const char* FieldTypeName(TFieldType type) noexcept {
    const auto i = static_cast<size_t>(type);
    return i < kTypeNames.size() ? kTypeNames[i] : "Unknown";
}

TFieldType FieldTypeFromName(std::string_view name) {
    // Starts at 1, so "Unknown" is never accepted; it raises like any unlisted name.
    for (size_t i = 1; i < kTypeNames.size(); ++i)
        if (SameText(name, kTypeNames[i])) return static_cast<TFieldType>(i);
    throw EDatabaseError("Unknown field type '" + std::string(name) + "'");
}

TValueKind ValueKindOf(TFieldType type) noexcept {
    using enum TFieldType;
    switch (type) {
        case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
            return TValueKind::Integer;
        case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
            return TValueKind::Float;
        case ftBoolean: return TValueKind::Boolean;
        case ftDate: case ftTime: case ftDateTime: return TValueKind::DateTime;
        case ftADT: case ftArray: case ftReference: return TValueKind::Array;
        case ftDataSet: return TValueKind::Nested;
        default: return TValueKind::Text;
    }
}

TFieldDefs::TFieldDefs(std::vector<TFieldDef> items) : items_(std::move(items)) {
    std::vector<const std::string*> names;
    names.reserve(items_.size());
    for (const TFieldDef& def : items_) {
        if (def.Name.empty()) throw EDatabaseError("Field name missing");
        names.push_back(&def.Name);
    }
    // Sorting with CompareText puts names that differ only in case next to each other, so one
    // adjacent_find over the sorted pointers finds any repeat. The pointers stay valid because
    // items_ is not resized here.
    std::sort(names.begin(), names.end(), [](const std::string* a, const std::string* b) { return CompareText(*a, *b) < 0; });
    const auto repeated = std::adjacent_find(names.begin(), names.end(),
                                             [](const std::string* a, const std::string* b) { return SameText(*a, *b); });
    if (repeated != names.end()) throw EDatabaseError("Duplicate field name '" + **repeated + "'");
}

TFieldDef& TFieldDefs::Add(std::string name, TFieldType type, int size, bool required) {
    TFieldDef def;
    def.Name = std::move(name);
    def.DataType = type;
    def.Size = size;
    def.Required = required;
    Add(std::move(def));
    // The reference points at the last element, and a later Add that reallocates items_
    // invalidates it.
    return items_.back();
}

void TFieldDefs::Add(TFieldDef def) {
    if (def.Name.empty()) throw EDatabaseError("Field name missing");
    if (IndexOf(def.Name) >= 0) throw EDatabaseError("Duplicate field name '" + def.Name + "'");
    items_.push_back(std::move(def));
}

int TFieldDefs::IndexOf(std::string_view name) const {
    // Linear search, so each Add costs O(n) and filling n definitions costs O(n²).
    for (size_t i = 0; i < items_.size(); ++i)
        if (SameText(items_[i].Name, name)) return static_cast<int>(i);
    return -1;
}

const TFieldDef* TFieldDefs::Find(std::string_view name) const {
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &items_[static_cast<size_t>(i)];
}

TFieldDefs ChildDefsOf(const TFieldDef& def) {
    TFieldDefs children;
    // Rebuilding through Add checks the child names too, so an empty or repeated child name raises
    // EDatabaseError.
    for (const TFieldDef& c : def.ChildDefs) children.Add(c);
    return children;
}
