/*
 * Stores one record's values in a single malloc'd block: a header word with the value count, count
 * + 1 offsets, then one tagged slot per value. Scalars and strings are packed into their slots.
 * Any other Variant is copied to the heap, and the slot keeps the pointer, which the block owns
 * until Release or SetValue deletes it. Reads decode a slot back into a Variant or view its text
 * in place, and SetValue rebuilds the whole block. The comparisons put nulls first and compare
 * numbers across types.
 */
#include "platform/db/RecordBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/core/ScopeGuard.h"
#include "platform/core/Strings.h"

namespace {

// One tag byte starts each slot; kOther marks a Variant held on the heap.
enum Tag : uint8_t { kEmpty, kNull, kInt, kFloat, kText, kBool, kDate, kOther };

// Offsets are arbitrary byte positions, so unaligned reads and writes go through memcpy in native
// byte order.
uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

template <typename T>
T LoadAs(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The header word holds the count; its top bit marks 32-bit offsets. Blocks
// under 64 KiB (nearly all rows) use 16-bit offsets.
constexpr uint32_t kWide = 0x80000000u;

// The extra offset marks the end of the last slot, which is also the block's total size.
size_t HeaderSize(size_t count, bool wide) { return 4 + (wide ? 4 : 2) * (count + 1); }

bool IsWide(const uint8_t* block) { return (Load32(block) & kWide) != 0; }

size_t LoadOffset(const uint8_t* block, size_t i) {
    if (IsWide(block)) return Load32(block + 4 + 4 * i);
    uint16_t v;
    std::memcpy(&v, block + 4 + 2 * i, 2);
    return v;
}

// Allocates a block for count slots whose tags and payloads take `slots` bytes
// and writes its header word; offsets are written by the caller.
uint8_t* NewBlock(size_t count, size_t slots, bool& wide) {
    // Decided on the narrow layout, because 16-bit offsets must reach the block's end. Example: an
    // integer, "ab" and a null take 9 + 3 + 1 = 13 slot bytes plus a 12-byte narrow header, giving
    // offsets 12, 21, 24 and 25.
    wide = HeaderSize(count, false) + slots > 0xFFFF;
    const size_t total = HeaderSize(count, wide) + slots;
    auto* block = static_cast<uint8_t*>(std::malloc(total));
    if (!block) throw std::bad_alloc();
    Store32(block, static_cast<uint32_t>(count) | (wide ? kWide : 0));
    return block;
}

void StoreOffset(uint8_t* block, size_t i, size_t offset, bool wide) {
    if (wide) {
        Store32(block + 4 + 4 * i, static_cast<uint32_t>(offset));
    } else {
        const auto v = static_cast<uint16_t>(offset);
        std::memcpy(block + 4 + 2 * i, &v, 2);
    }
}

// Strings store their bytes without a length, since the slot's size gives it. Unlisted types store
// a pointer.
size_t PayloadSize(const Variant& v) {
    switch (v.Type()) {
        case VarType::Empty:
        case VarType::Null: return 0;
        case VarType::String: return v.StringRef().size();
        case VarType::Boolean: return 1;
        case VarType::Integer:
        case VarType::Double:
        case VarType::Date: return 8;
        default: return sizeof(Variant*);
    }
}

// Writes tag and payload at p; returns the bytes written.
size_t EncodeSlot(uint8_t* p, const Variant& v) {
    switch (v.Type()) {
        case VarType::Empty: *p = kEmpty; return 1;
        case VarType::Null: *p = kNull; return 1;
        case VarType::String: {
            const std::string& s = v.StringRef();
            *p = kText;
            // An empty string is a bare tag, a one-byte slot that decodes as an empty string.
            if (!s.empty()) std::memcpy(p + 1, s.data(), s.size());
            return 1 + s.size();
        }
        case VarType::Boolean: *p = kBool; p[1] = v.AsBoolean() ? 1 : 0; return 2;
        case VarType::Integer: {
            *p = kInt;
            const int64_t i = v.AsInteger();
            std::memcpy(p + 1, &i, 8);
            return 9;
        }
        case VarType::Double:
        case VarType::Date: {
            *p = v.Type() == VarType::Date ? kDate : kFloat;
            const double d = v.Type() == VarType::Date ? v.AsDate().Value : v.AsDouble();
            std::memcpy(p + 1, &d, 8);
            return 9;
        }
        default: {
            *p = kOther;
            // The slot owns this copy.
            Variant* held = new Variant(v);
            std::memcpy(p + 1, &held, sizeof held);
            return 1 + sizeof held;
        }
    }
}

Variant* HeldVariant(const uint8_t* slot) { return LoadAs<Variant*>(slot + 1); }

// Deletes the values held beside the first `count` slots of a block.
void ReleaseHeld(const uint8_t* block, size_t count) noexcept {
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* slot = block + LoadOffset(block, i);
        if (slot[0] == kOther) delete HeldVariant(slot);
    }
}

// Numeric value of a numeric slot; false for other tags.
bool SlotNumber(const uint8_t* slot, double& out) {
    switch (slot[0]) {
        case kInt: out = static_cast<double>(LoadAs<int64_t>(slot + 1)); return true;
        case kFloat:
        case kDate: out = LoadAs<double>(slot + 1); return true;
        // A true boolean counts as -1, so it sorts before false and before 0.
        case kBool: out = slot[1] ? -1 : 0; return true;
        default: return false;
    }
}

Variant DecodeSlot(const uint8_t* slot, size_t size) {
    switch (slot[0]) {
        case kEmpty: return Variant();
        case kNull: return Variant::Null();
        case kInt: return Variant(LoadAs<int64_t>(slot + 1));
        case kFloat: return Variant(LoadAs<double>(slot + 1));
        case kDate: return Variant(TDateTime(LoadAs<double>(slot + 1)));
        case kBool: return Variant(slot[1] != 0);
        // The text length is the slot size minus the tag byte.
        case kText: return Variant(std::string(reinterpret_cast<const char*>(slot + 1), size - 1));
        default: return *HeldVariant(slot);
    }
}

int Sign(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

int CompareTexts(std::string_view a, std::string_view b, bool caseInsensitive) {
    if (caseInsensitive) return CompareText(a, b);
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

TRecordBuffer::TRecordBuffer(std::span<const Variant> values) {
    const size_t n = values.size();
    size_t slots = 0;
    for (const Variant& v : values) slots += 1 + PayloadSize(v);
    bool wide;
    uint8_t* block = NewBlock(n, slots, wide);
    size_t pos = HeaderSize(n, wide), filled = 0;
    // If an EncodeSlot allocation throws, this frees only the Variants already encoded and then
    // the block.
    TScopeGuard releaseOnError([&] {
        ReleaseHeld(block, filled);
        std::free(block);
    });
    for (; filled < n; ++filled) {
        StoreOffset(block, filled, pos, wide);
        pos += EncodeSlot(block + pos, values[filled]);
    }
    StoreOffset(block, n, pos, wide);
    releaseOnError.Dismiss();
    block_ = block;
}

TRecordBuffer& TRecordBuffer::operator=(TRecordBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        block_ = other.block_;
        other.block_ = nullptr;
    }
    return *this;
}

TRecordBuffer::~TRecordBuffer() { Release(); }

void TRecordBuffer::Release() noexcept {
    if (!block_) return;
    ReleaseHeld(block_, Count());
    std::free(block_);
    block_ = nullptr;
}

size_t TRecordBuffer::Count() const noexcept { return block_ ? (Load32(block_) & ~kWide) : 0; }

// The last offset is the end of the final slot, that is, the block's total size.
size_t TRecordBuffer::ByteSize() const noexcept { return block_ ? LoadOffset(block_, Count()) : 0; }

const uint8_t* TRecordBuffer::Slot(size_t i, size_t& size) const noexcept {
    // No bounds check: callers keep i below Count().
    const size_t start = LoadOffset(block_, i);
    size = LoadOffset(block_, i + 1) - start;
    return block_ + start;
}

TRecordBuffer TRecordBuffer::Clone() const {
    if (!block_) return {};
    const size_t total = ByteSize();
    auto* copy = static_cast<uint8_t*>(std::malloc(total));
    if (!copy) throw std::bad_alloc();
    std::memcpy(copy, block_, total);
    TRecordBuffer result(copy);
    // Values held beside the block are owned per block, so the copy needs its own.
    // Until it has them its slots hold nothing: a failure part-way then releases
    // only what the copy owns, never the source's values.
    const size_t n = Count();
    for (size_t i = 0; i < n; ++i) {
        uint8_t* slot = copy + LoadOffset(copy, i);
        if (slot[0] == kOther) slot[0] = kEmpty;
    }
    for (size_t i = 0; i < n; ++i) {
        size_t size;
        const uint8_t* source = Slot(i, size);
        if (source[0] != kOther) continue;
        // The copy gets its own held Variant, and the tag goes back to kOther only after the
        // pointer is written.
        Variant* held = new Variant(*HeldVariant(source));
        uint8_t* slot = copy + LoadOffset(copy, i);
        std::memcpy(slot + 1, &held, sizeof held);
        slot[0] = kOther;
    }
    return result;
}

Variant TRecordBuffer::Value(size_t i) const {
    if (i >= Count()) throw EVariantError("Record value index out of range");
    size_t size;
    const uint8_t* slot = Slot(i, size);
    return DecodeSlot(slot, size);
}

bool TRecordBuffer::IsNull(size_t i) const noexcept {
    if (i >= Count()) return true;
    size_t size;
    const uint8_t tag = *Slot(i, size);
    return tag == kEmpty || tag == kNull;
}

std::string_view TRecordBuffer::TextView(size_t i) const noexcept {
    if (i >= Count()) return {};
    size_t size;
    const uint8_t* slot = Slot(i, size);
    if (slot[0] != kText) return {};
    return {reinterpret_cast<const char*>(slot + 1), size - 1};
}

void TRecordBuffer::SetValue(size_t i, const Variant& value) {
    const size_t n = Count();
    if (i >= n) throw EVariantError("Record value index out of range");
    size_t oldSize;
    const uint8_t* oldSlot = Slot(i, oldSize);
    // New slot bytes are all current slots, minus the old slot, plus the new tag and payload. The
    // header is sized again because the new total may cross the 16-bit limit in either direction.
    const size_t slots = ByteSize() - HeaderSize(n, IsWide(block_)) - oldSize + 1 + PayloadSize(value);
    bool wide;
    uint8_t* block = NewBlock(n, slots, wide);
    // Only the new value allocates; the other slots are copied as they are.
    TScopeGuard freeOnError([&] { std::free(block); });
    size_t pos = HeaderSize(n, wide);
    for (size_t k = 0; k < n; ++k) {
        StoreOffset(block, k, pos, wide);
        if (k == i) {
            pos += EncodeSlot(block + pos, value);
        } else {
            size_t size;
            const uint8_t* slot = Slot(k, size);
            std::memcpy(block + pos, slot, size);   // a held Variant moves with its pointer
            pos += size;
        }
    }
    StoreOffset(block, n, pos, wide);
    freeOnError.Dismiss();
    // The old block goes only after the new one is complete, so an exception leaves this buffer
    // unchanged. Only the replaced slot's held value is deleted, because the other pointers moved
    // into the new block.
    if (oldSlot[0] == kOther) delete HeldVariant(oldSlot);
    std::free(block_);
    block_ = block;
}

int TRecordBuffer::Compare(const TRecordBuffer& a, size_t i, const TRecordBuffer& b, size_t j,
                           bool caseInsensitive) {
    const bool an = a.IsNull(i), bn = b.IsNull(j);
    // Empty and null values are equal to each other and sort before every other value.
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    size_t sa, sb;
    const uint8_t* x = a.Slot(i, sa);
    const uint8_t* y = b.Slot(j, sb);
    double dx, dy;
    // Any two numeric slots (integer, float, date or boolean) compare as doubles, so integer 2
    // against float 2.5 gives -1.
    if (SlotNumber(x, dx) && SlotNumber(y, dy)) return Sign(dx, dy);
    if (x[0] == kText && y[0] == kText)
        return CompareTexts(a.TextView(i), b.TextView(j), caseInsensitive);
    // Every other pair falls back to Variant::Compare on the decoded values.
    return Variant::Compare(DecodeSlot(x, sa), DecodeSlot(y, sb));
}

int TRecordBuffer::CompareWith(size_t i, const Variant& value, bool caseInsensitive) const {
    const bool an = IsNull(i), bn = value.IsClear();
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    size_t size;
    const uint8_t* x = Slot(i, size);
    double dx;
    // A numeric slot compares as a double against a numeric or date Variant; a clear Variant
    // counts as null.
    if (SlotNumber(x, dx) && value.IsNumeric()) return Sign(dx, value.AsDouble());
    if (SlotNumber(x, dx) && value.Type() == VarType::Date) return Sign(dx, value.AsDate().Value);
    if (x[0] == kText && value.IsString()) return CompareTexts(TextView(i), value.StringRef(), caseInsensitive);
    return Variant::Compare(DecodeSlot(x, size), value);
}
