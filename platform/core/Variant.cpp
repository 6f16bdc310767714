/*
 * Implements Variant as a tagged union. type_ names which member of b_, i_, d_, s_, a_ or o_ is
 * live; the string and the shared pointers are built with placement new and destroyed by Release,
 * and every constructor, copy and move sets type_ together with the member it builds. Arrays live
 * in a shared ArrayData of bounds and a flat row-major element vector; copies share it and
 * MutableArray clones it before any write, so one copy's changes never show in another. The As*
 * conversions map each type to another or raise EVariantError or EConvertError, Compare orders any
 * two values, and Get and Set hand property access to detail::InvokeOn.
 */
#include "platform/core/Variant.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>

#include "platform/core/Automation.h"
#include "platform/core/DateTime.h"
#include "platform/core/Strings.h"

namespace {
// The bounds of an array's one or two dimensions, kept inline: small arrays
// (a field definition, a delta's change) are many, and each would otherwise cost
// an allocation more.
class TArrayBounds {
public:
    // A default object has no dimensions; only Assign sets them, taking one or two.
    TArrayBounds() = default;
    TArrayBounds(std::initializer_list<VarBounds> bounds) { Assign(bounds.begin(), bounds.end()); }
    explicit TArrayBounds(const std::vector<VarBounds>& bounds) { Assign(bounds.data(), bounds.data() + bounds.size()); }
    size_t size() const noexcept { return count_; }
    const VarBounds& operator[](size_t i) const noexcept { return dims_[i]; }
    // Expects at least one dimension; Redim uses it to change the last one.
    VarBounds& back() noexcept { return dims_[count_ - 1]; }

private:
    void Assign(const VarBounds* first, const VarBounds* last) {
        if (last - first < 1 || last - first > 2) throw EVariantError("Variant arrays have one or two dimensions");
        count_ = static_cast<size_t>(last - first);
        std::copy(first, last, dims_);
    }
    VarBounds dims_[2];
    size_t count_ = 0;
};
}  // namespace

// items holds every element row after row: element (i, j) sits at (i - low of dim 1) * columns +
// (j - low of dim 2), as Offset2 computes.
struct Variant::ArrayData {
    TArrayBounds bounds;
    std::vector<Variant> items;
};

namespace {

// The message quotes the value through VarQuote, e.g. "'abc' is not a valid integer value".
[[noreturn]] void ConvertFailure(const Variant& v, const char* to) {
    throw EConvertError(VarQuote(v) + " is not a valid " + to);
}

std::string FormatDouble(double d) {
    if (std::isnan(d)) return "NAN";
    if (std::isinf(d)) return d > 0 ? "INF" : "-INF";
    char buf[32];
    // to_chars without a format gives the shortest text that reads back to the same double, e.g.
    // 0.1 gives "0.1" and 1e20 gives "1e+20".
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

// Parses the whole (trimmed) text as a number. Accepts integers, decimals and
// exponents; a leading '+' is allowed.
bool ParseNumber(std::string_view text, double& out, bool& isInteger, int64_t& intOut) {
    std::string_view t = TrimView(text);
    // from_chars takes '-' but not '+', so a '+' is stripped first.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return false;
    // Trying an integer first keeps whole numbers exact in intOut; "1.5", "1e3" or a number too
    // large for int64 fail here and reach the double parse, which sets isInteger to false.
    auto ri = std::from_chars(t.data(), t.data() + t.size(), intOut);
    if (ri.ec == std::errc() && ri.ptr == t.data() + t.size()) {
        isInteger = true;
        out = static_cast<double>(intOut);
        return true;
    }
    auto rd = std::from_chars(t.data(), t.data() + t.size(), out);
    if (rd.ec != std::errc() || rd.ptr != t.data() + t.size()) return false;
    isInteger = false;
    return true;
}

// A text read as a number: a numeric text, or "True"/"False" (-1 and 0, as
// booleans are numbers).
struct TextNumber {
    bool isInteger = false;
    int64_t i = 0;
    double d = 0;
};

bool ParseTextNumber(std::string_view text, TextNumber& n) {
    if (ParseNumber(text, n.d, n.isInteger, n.i)) return true;
    const std::string_view t = TrimView(text);
    if (!SameText(t, "true") && !SameText(t, "false")) return false;
    n.isInteger = true;
    // "True" in any case gives -1 and "false" gives 0.
    n.i = SameText(t, "true") ? -1 : 0;
    n.d = static_cast<double>(n.i);
    return true;
}

int64_t RoundToInteger(const Variant& v, double d) {
    // The bounds lie inside int64's range (about ±9.22e18), so the cast cannot overflow, and NaN
    // and infinity fail as well. nearbyint rounds in the current mode, by default to nearest with
    // ties to even: 2.5 gives 2 and 3.5 gives 4.
    if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) ConvertFailure(v, "integer value");
    return static_cast<int64_t>(std::nearbyint(d));
}

}  // namespace

// ---- construction and lifetime ----

Variant::Variant() noexcept : i_(0) {}
Variant::Variant(bool v) noexcept : type_(VarType::Boolean), b_(v) {}
Variant::Variant(int v) noexcept : type_(VarType::Integer), i_(v) {}
Variant::Variant(unsigned v) noexcept : type_(VarType::Integer), i_(v) {}
Variant::Variant(long v) noexcept : type_(VarType::Integer), i_(v) {}
Variant::Variant(long long v) noexcept : type_(VarType::Integer), i_(v) {}
Variant::Variant(unsigned long v) noexcept : type_(VarType::Integer), i_(static_cast<int64_t>(v)) {}
Variant::Variant(unsigned long long v) noexcept : type_(VarType::Integer), i_(static_cast<int64_t>(v)) {}
Variant::Variant(double v) noexcept : type_(VarType::Double), d_(v) {}
// A null pointer gives an empty string.
Variant::Variant(const char* v) : type_(VarType::String) { new (&s_) std::string(v ? v : ""); }
Variant::Variant(std::string v) noexcept : type_(VarType::String) { new (&s_) std::string(std::move(v)); }
Variant::Variant(std::string_view v) : type_(VarType::String) { new (&s_) std::string(v); }
Variant::Variant(TDateTime v) noexcept : type_(VarType::Date), d_(v.Value) {}
// An empty pointer makes a Null value, so a Dispatch variant always holds an object.
Variant::Variant(std::shared_ptr<IDispatch> v) noexcept {
    if (v) {
        type_ = VarType::Dispatch;
        new (&o_) std::shared_ptr<IDispatch>(std::move(v));
    } else {
        type_ = VarType::Null;
        i_ = 0;
    }
}

// i_(0) leaves no live string or pointer, so CopyFrom can build over the storage without
// destroying anything.
Variant::Variant(const Variant& other) : i_(0) { CopyFrom(other); }

// The source's string or pointer is taken over, and Reset then leaves the source holding nothing
// that needs destroying.
Variant::Variant(Variant&& other) noexcept : i_(0) {
    switch (other.type_) {
        case VarType::String: new (&s_) std::string(std::move(other.s_)); break;
        case VarType::Array: new (&a_) std::shared_ptr<ArrayData>(std::move(other.a_)); break;
        case VarType::Dispatch: new (&o_) std::shared_ptr<IDispatch>(std::move(other.o_)); break;
        default: i_ = other.i_; break;
    }
    type_ = other.type_;
    other.Reset();
}

Variant& Variant::operator=(const Variant& other) {
    if (this != &other) {
        // Copying first means that a failing string copy leaves *this unchanged.
        Variant copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
    if (this == &other) return *this;
    // Strings and scalars cannot contain another Variant, so for them destroying first is enough.
    if (type_ == VarType::Array || type_ == VarType::Dispatch) {
        // The source may live inside what this Variant holds (an element of its
        // array, a member of its object): take it out before releasing that.
        Variant taken(std::move(other));
        Reset();
        new (this) Variant(std::move(taken));
    } else {
        Reset();
        new (this) Variant(std::move(other));
    }
    return *this;
}

// Destroys only the live member and leaves type_ as it is; the caller must then build a new member
// or set type_.
void Variant::Release() noexcept {
    switch (type_) {
        case VarType::String: s_.~basic_string(); break;
        case VarType::Array: a_.~shared_ptr(); break;
        case VarType::Dispatch: o_.~shared_ptr(); break;
        default: break;
    }
}

// Expects no live member in this object, as after a constructor's i_(0); scalars of every kind are
// copied through i_.
void Variant::CopyFrom(const Variant& other) {
    switch (other.type_) {
        case VarType::String: new (&s_) std::string(other.s_); break;
        case VarType::Array: new (&a_) std::shared_ptr<ArrayData>(other.a_); break;
        case VarType::Dispatch: new (&o_) std::shared_ptr<IDispatch>(other.o_); break;
        default: i_ = other.i_; break;
    }
    type_ = other.type_;
}

// Null is made by retagging an Empty value whose i_ is already 0.
Variant Variant::Null() noexcept {
    Variant v;
    v.type_ = VarType::Null;
    return v;
}

// ---- conversions ----

std::string Variant::AsString() const {
    switch (type_) {
        case VarType::Empty:
        case VarType::Null: return {};
        // These texts are the ones ParseTextNumber reads back as -1 and 0.
        case VarType::Boolean: return b_ ? "True" : "False";
        case VarType::Integer: return std::to_string(i_);
        case VarType::Double: return FormatDouble(d_);
        case VarType::String: return s_;
        case VarType::Date: return DateTimeToText(TDateTime(d_));
        case VarType::Array: throw EVariantError("Invalid variant type conversion (Array to String)");
        case VarType::Dispatch: throw EVariantError("Invalid variant type conversion (Dispatch to String)");
    }
    return {};
}

int64_t Variant::AsInteger() const {
    switch (type_) {
        case VarType::Empty: return 0;
        // Booleans are -1 and 0, as ParseTextNumber gives for "True" and "False".
        case VarType::Boolean: return b_ ? -1 : 0;
        case VarType::Integer: return i_;
        case VarType::Double:
        case VarType::Date: return RoundToInteger(*this, d_);
        case VarType::String: {
            TextNumber n;
            if (!ParseTextNumber(s_, n)) ConvertFailure(*this, "integer value");
            // "42" stays exact, "2.5" rounds to 2, "1e3" gives 1000, and "abc" raises
            // EConvertError.
            return n.isInteger ? n.i : RoundToInteger(*this, n.d);
        }
        case VarType::Null: throw EVariantError("Could not convert variant of type (Null) into type (Integer)");
        default: throw EVariantError(std::string("Invalid variant type conversion (") + VarTypeName(type_) + " to Integer)");
    }
}

double Variant::AsDouble() const {
    switch (type_) {
        case VarType::Empty: return 0;
        case VarType::Boolean: return b_ ? -1 : 0;
        case VarType::Integer: return static_cast<double>(i_);
        case VarType::Double:
        case VarType::Date: return d_;
        case VarType::String: {
            TextNumber n;
            // An empty text is not a number, so "" raises here, while an Empty value reads as 0.
            if (!ParseTextNumber(s_, n)) ConvertFailure(*this, "floating point value");
            return n.d;
        }
        case VarType::Null: throw EVariantError("Could not convert variant of type (Null) into type (Double)");
        default: throw EVariantError(std::string("Invalid variant type conversion (") + VarTypeName(type_) + " to Double)");
    }
}

bool Variant::AsBoolean() const {
    switch (type_) {
        case VarType::Empty: return false;
        case VarType::Boolean: return b_;
        case VarType::Integer: return i_ != 0;
        case VarType::Double:
        case VarType::Date: return d_ != 0;
        case VarType::String: {
            TextNumber n;
            if (!ParseTextNumber(s_, n)) ConvertFailure(*this, "boolean value");
            // "0", "0.0" and "False" are false; "-1", "2.5" or "True" are true.
            return n.d != 0;
        }
        case VarType::Null: throw EVariantError("Could not convert variant of type (Null) into type (Boolean)");
        default: throw EVariantError(std::string("Invalid variant type conversion (") + VarTypeName(type_) + " to Boolean)");
    }
}

TDateTime Variant::AsDate() const {
    switch (type_) {
        case VarType::Empty: return TDateTime(0);
        // Boolean is not listed and falls to the default case, which raises a conversion error.
        case VarType::Integer: return TDateTime(static_cast<double>(i_));
        case VarType::Double:
        case VarType::Date: return TDateTime(d_);
        case VarType::String: {
            TDateTime dt;
            if (TextToDateTime(s_, dt)) return dt;
            // ConvertFailure never returns, so control does not run into the Null case.
            ConvertFailure(*this, "date and time");
        }
        case VarType::Null: throw EVariantError("Could not convert variant of type (Null) into type (Date)");
        default: throw EVariantError(std::string("Invalid variant type conversion (") + VarTypeName(type_) + " to Date)");
    }
}

std::shared_ptr<IDispatch> Variant::AsDispatch() const {
    if (type_ == VarType::Dispatch) return o_;
    // Empty or Null give a null pointer rather than an error.
    if (IsClear()) return nullptr;
    throw EVariantError(std::string("Invalid variant type conversion (") + VarTypeName(type_) + " to Dispatch)");
}

// The reference is valid only while this Variant keeps the same string.
const std::string& Variant::StringRef() const {
    if (type_ != VarType::String)
        throw EVariantError(std::string("Variant is not a string (") + VarTypeName(type_) + ")");
    return s_;
}

// ---- arrays ----

Variant Variant::CreateArray(std::initializer_list<VarBounds> bounds) {
    return CreateArray(std::vector<VarBounds>(bounds));
}

Variant Variant::CreateArray(const std::vector<VarBounds>& bounds) {
    if (bounds.empty() || bounds.size() > 2) throw EVariantError("Variant arrays have one or two dimensions");
    size_t total = 1;
    for (const auto& b : bounds) {
        // High may equal Low - 1, which makes an empty dimension: {1, 0} holds no elements.
        if (b.High < b.Low - 1) throw EVariantError("Invalid variant array bounds");
        // E.g. bounds {1, 3} and {0, 1} give 3 * 2 = 6 elements, all Empty.
        total *= static_cast<size_t>(b.Count());
    }
    Variant v;
    auto data = std::make_shared<ArrayData>();
    data->bounds = TArrayBounds(bounds);
    data->items.resize(total);
    // v is Empty, so its storage can take the new pointer without destroying anything.
    new (&v.a_) std::shared_ptr<ArrayData>(std::move(data));
    v.type_ = VarType::Array;
    return v;
}

Variant Variant::ArrayOf(std::initializer_list<Variant> items) { return ArrayOf(std::vector<Variant>(items)); }

Variant Variant::ArrayOf(std::vector<Variant> items) {
    Variant v;
    auto data = std::make_shared<ArrayData>();
    // An empty list gives bounds {0, -1}, an array with no elements.
    data->bounds = {VarBounds{0, static_cast<int>(items.size()) - 1}};
    data->items = std::move(items);
    new (&v.a_) std::shared_ptr<ArrayData>(std::move(data));
    v.type_ = VarType::Array;
    return v;
}

const Variant::ArrayData& Variant::ConstArray() const {
    if (type_ != VarType::Array) throw EVariantError("Variant is not an array");
    return *a_;
}

Variant::ArrayData& Variant::MutableArray() {
    if (type_ != VarType::Array) throw EVariantError("Variant is not an array");
    // Copy-on-write: while other Variants share the data it is cloned first, so they keep the old
    // elements; nested arrays in the clone stay shared until they are written in turn.
    if (a_.use_count() > 1) a_ = std::make_shared<ArrayData>(*a_);
    return *a_;
}

// Non-arrays report zero dimensions instead of raising.
int Variant::DimCount() const noexcept { return type_ == VarType::Array ? static_cast<int>(a_->bounds.size()) : 0; }

int Variant::LowBound(int dim) const {
    const auto& a = ConstArray();
    // Dimensions are numbered from 1.
    if (dim < 1 || dim > static_cast<int>(a.bounds.size())) throw EVariantError("Variant array dimension out of range");
    return a.bounds[dim - 1].Low;
}

int Variant::HighBound(int dim) const {
    const auto& a = ConstArray();
    if (dim < 1 || dim > static_cast<int>(a.bounds.size())) throw EVariantError("Variant array dimension out of range");
    return a.bounds[dim - 1].High;
}

namespace {
size_t Offset1(const TArrayBounds& b, int i) {
    if (b.size() != 1) throw EVariantError("Variant array is not one-dimensional");
    if (i < b[0].Low || i > b[0].High) throw EVariantError("Variant array index out of bounds: " + std::to_string(i));
    return static_cast<size_t>(i - b[0].Low);
}
size_t Offset2(const TArrayBounds& b, int i, int j) {
    if (b.size() != 2) throw EVariantError("Variant array is not two-dimensional");
    if (i < b[0].Low || i > b[0].High || j < b[1].Low || j > b[1].High)
        throw EVariantError("Variant array index out of bounds: " + std::to_string(i) + "," + std::to_string(j));
    // E.g. with bounds {1..3} and {0..1}, At(2, 1) is (2 - 1) * 2 + (1 - 0) = 3.
    return static_cast<size_t>(i - b[0].Low) * static_cast<size_t>(b[1].Count()) + static_cast<size_t>(j - b[1].Low);
}
}  // namespace

const Variant& Variant::operator[](int i) const {
    const auto& a = ConstArray();
    return a.items[Offset1(a.bounds, i)];
}

// Non-const access clones shared data even when the caller only reads.
Variant& Variant::operator[](int i) {
    auto& a = MutableArray();
    return a.items[Offset1(a.bounds, i)];
}

const Variant& Variant::At(int i, int j) const {
    const auto& a = ConstArray();
    return a.items[Offset2(a.bounds, i, j)];
}

Variant& Variant::At(int i, int j) {
    auto& a = MutableArray();
    return a.items[Offset2(a.bounds, i, j)];
}

void Variant::Redim(int newHigh) {
    auto& a = MutableArray();
    auto& last = a.bounds.back();
    // newHigh equal to Low - 1 empties the last dimension.
    if (newHigh < last.Low - 1) throw EVariantError("Invalid variant array bounds");
    if (a.bounds.size() == 1) {
        // One dimension: the first elements keep their places, and added ones are Empty.
        a.items.resize(static_cast<size_t>(newHigh - last.Low + 1));
        last.High = newHigh;
        return;
    }
    // Two dimensions: each row keeps its first elements.
    const size_t rows = static_cast<size_t>(a.bounds[0].Count());
    const size_t oldCols = static_cast<size_t>(last.Count());
    const size_t newCols = static_cast<size_t>(newHigh - last.Low + 1);
    std::vector<Variant> items(rows * newCols);
    for (size_t r = 0; r < rows; ++r)
        for (size_t c = 0; c < std::min(oldCols, newCols); ++c) items[r * newCols + c] = std::move(a.items[r * oldCols + c]);
    a.items = std::move(items);
    last.High = newHigh;
}

const std::vector<Variant>& Variant::Elements() const { return ConstArray().items; }
// Goes through copy-on-write, as the non-const operator[] does.
std::vector<Variant>& Variant::MutableElements() { return MutableArray().items; }

Variant VarArrayOfRows(const std::vector<std::vector<Variant>>& rows) {
    size_t cols = 0;
    // The widest row sets the column count and shorter rows leave their last cells Empty; no rows
    // gives {0, -1} in both dimensions.
    for (const auto& r : rows) cols = std::max(cols, r.size());
    Variant v = Variant::CreateArray({VarBounds{0, static_cast<int>(rows.size()) - 1}, VarBounds{0, static_cast<int>(cols) - 1}});
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) v.At(static_cast<int>(r), static_cast<int>(c)) = rows[r][c];
    return v;
}

// ---- comparison ----

namespace {
bool NumericText(const Variant& v, double& d) {
    bool isInt;
    int64_t i;
    // Only a string whose whole trimmed text is a number counts; "True" does not here, unlike in
    // the As* conversions.
    return v.IsString() && ParseNumber(v.StringRef(), d, isInt, i);
}
bool IsNumberLike(VarType t) {
    return t == VarType::Integer || t == VarType::Double || t == VarType::Boolean || t == VarType::Date;
}
}  // namespace

int Variant::Compare(const Variant& a, const Variant& b) {
    // Empty sorts below Null, and both below any other value.
    const auto rank = [](const Variant& v) { return v.IsEmpty() ? 0 : v.IsNull() ? 1 : 2; };
    if (a.IsClear() || b.IsClear()) {
        const int ra = rank(a), rb = rank(b);
        return ra < rb ? -1 : ra > rb ? 1 : 0;
    }
    // Two integers compare exactly, without the precision a double loses above 2^53.
    if (a.type_ == VarType::Integer && b.type_ == VarType::Integer) return a.i_ < b.i_ ? -1 : a.i_ > b.i_ ? 1 : 0;
    if (a.type_ == VarType::String && b.type_ == VarType::String) {
        // A byte comparison that minds case: "B" sorts before "a".
        const int c = a.s_.compare(b.s_);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (a.IsArray() || b.IsArray()) {
        // Arrays sort above every non-array; two arrays compare element by element in storage
        // order, and a shorter prefix sorts first.
        if (!(a.IsArray() && b.IsArray())) return a.IsArray() ? 1 : -1;
        const auto& x = a.Elements();
        const auto& y = b.Elements();
        for (size_t i = 0; i < std::min(x.size(), y.size()); ++i)
            if (int c = Compare(x[i], y[i])) return c;
        return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
    }
    if (a.IsDispatch() || b.IsDispatch()) {
        const void* pa = a.IsDispatch() ? a.o_.get() : nullptr;
        const void* pb = b.IsDispatch() ? b.o_.get() : nullptr;
        // Objects are ordered by address; a value that is not an object counts as a null address
        // and sorts below any object.
        return pa < pb ? -1 : pa > pb ? 1 : 0;
    }
    double da = 0, db = 0;
    const bool na = IsNumberLike(a.type_) ? (da = a.AsDouble(), true) : NumericText(a, da);
    const bool nb = IsNumberLike(b.type_) ? (db = b.AsDouble(), true) : NumericText(b, db);
    // Numeric only when both read as numbers and at least one is a number type: 9 against "10"
    // gives -1.
    if (na && nb && (IsNumberLike(a.type_) || IsNumberLike(b.type_))) return da < db ? -1 : da > db ? 1 : 0;
    // Otherwise both compare as text: 10 against "9x" compares "10" with "9x" and gives -1.
    const std::string sa = a.AsString(), sb = b.AsString();
    const int c = sa.compare(sb);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool operator==(const Variant& a, const Variant& b) {
    // Two strings are tested for equality directly, without ordering them.
    if (a.type_ == VarType::String && b.type_ == VarType::String) return a.s_ == b.s_;
    return Variant::Compare(a, b) == 0;
}

// ---- automation ----

Variant Variant::Get(std::string_view property) const {
    OleArgs args;
    // A property get takes no arguments; InvokeOn decides how the property is reached.
    return detail::InvokeOn(*this, property, InvokeKind::PropertyGet, args);
}

void Variant::Set(std::string_view property, const Variant& value) const {
    OleArgs args{value};
    // The new value is the only argument of the property put.
    detail::InvokeOn(*this, property, InvokeKind::PropertyPut, args);
}

// ---- names ----

const char* VarTypeName(VarType t) noexcept {
    switch (t) {
        case VarType::Empty: return "Empty";
        case VarType::Null: return "Null";
        case VarType::Boolean: return "Boolean";
        case VarType::Integer: return "Integer";
        case VarType::Double: return "Double";
        case VarType::String: return "String";
        case VarType::Date: return "Date";
        case VarType::Array: return "Array";
        case VarType::Dispatch: return "Dispatch";
    }
    return "Unknown";
}

std::string VarQuote(const Variant& v) {
    // Arrays and objects have no text form and show as their type name in parentheses, e.g.
    // "(Array)"; other values are quoted, e.g. 'abc'.
    if (v.IsArray() || v.IsDispatch()) return std::string("(") + VarTypeName(v.Type()) + ")";
    return "'" + v.AsString() + "'";
}
