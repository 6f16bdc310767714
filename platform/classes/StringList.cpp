/*
 * Implements TStrings' shared operations (name=value lookup, Text and CommaText conversion, moves
 * and copying) on top of the per-line operations Strings, SetStrings, Objects, SetObjects, Insert,
 * Delete and Clear. TStringList provides those operations over a vector of text/object pairs.
 * Edits can be grouped between BeginUpdate and EndUpdate: the count nests, and SetUpdateState runs
 * only when the count leaves zero and when it returns to zero. TStringList turns that into one
 * OnChanging at the start of a batch and one OnChange at its end, while each single edit outside a
 * batch raises its own pair. When Sorted is set, lines stay in CompareStrings order and positional
 * writes throw.
 */
#include "platform/classes/StringList.h"

#include <algorithm>
#include <numeric>

#include "platform/core/ScopeGuard.h"
#include "platform/core/Strings.h"

// ---- TStrings ----

const TClassInfo& TStrings::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TStrings", &TPersistent::StaticClass());
        c.Add(Property("Text", &TStrings::Text, &TStrings::SetText));
        c.Add(Property("CommaText", &TStrings::CommaText, &TStrings::SetCommaText));
        c.Add(Property("Count", &TStrings::Count));
        return c;
    }();
    return info;
}

void TStrings::CheckIndex(int index, int count) const {
    if (index < 0 || index >= count)
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

int TStrings::Add(const std::string& s) {
    const int index = Count();
    Insert(index, s);
    return index;
}

int TStrings::AddObject(const std::string& s, TObject* object) {
    // The object is set at the index Add returns, which for a sorted list is where the line
    // landed. When a sorted list ignores a duplicate, that index is the existing line's, and its
    // object is replaced.
    const int index = Add(s);
    SetObjects(index, object);
    return index;
}

void TStrings::InsertObject(int index, const std::string& s, TObject* object) {
    Insert(index, s);
    SetObjects(index, object);
}

void TStrings::AddStrings(const TStrings& other) {
    BeginUpdate();
    {
        // The guard ends the batch even when an AddObject throws, for example on a duplicate the
        // list refuses.
        const TScopeGuard restore([&] { EndUpdate(); });
        for (int i = 0; i < other.Count(); ++i) AddObject(other.Strings(i), other.Objects(i));
    }
}

void TStrings::Exchange(int a, int b) {
    // Both indexes are checked before the batch starts, so a bad index throws with nothing
    // changed.
    CheckIndex(a, Count());
    CheckIndex(b, Count());
    BeginUpdate();
    const std::string sa = Strings(a);
    TObject* oa = Objects(a);
    SetStrings(a, Strings(b));
    SetObjects(a, Objects(b));
    SetStrings(b, sa);
    SetObjects(b, oa);
    EndUpdate();
}

void TStrings::Move(int from, int to) {
    if (from == to) return;
    CheckIndex(from, Count());
    CheckIndex(to, Count());
    BeginUpdate();
    const std::string s = Strings(from);
    TObject* o = Objects(from);
    // Deleting first shifts later lines down, and `to` is then an index into the shortened list:
    // moving from 0 to 2 in a, b, c gives b, c, a.
    Delete(from);
    InsertObject(to, s, o);
    EndUpdate();
}

int TStrings::CompareStrings(std::string_view a, std::string_view b) const { return CompareText(a, b); }

int TStrings::IndexOf(std::string_view s) const {
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(Strings(i), s) == 0) return i;
    return -1;
}

int TStrings::IndexOfObject(const TObject* object) const {
    for (int i = 0; i < Count(); ++i)
        if (Objects(i) == object) return i;
    return -1;
}

int TStrings::IndexOfName(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        const std::string& line = Strings(i);
        // Only the first '=' splits a line, so in "a=b=c" the name is "a" and the value is "b=c".
        // Lines with no '=' never match.
        const auto eq = line.find('=');
        if (eq != std::string::npos && CompareStrings(std::string_view(line).substr(0, eq), name) == 0) return i;
    }
    return -1;
}

std::string TStrings::Names(int index) const {
    const std::string& line = Strings(index);
    const auto eq = line.find('=');
    // A line without '=' has an empty name and an empty value.
    return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

std::string TStrings::ValueFromIndex(int index) const {
    const std::string& line = Strings(index);
    const auto eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

std::string TStrings::Values(std::string_view name) const {
    // An absent name and a present empty value both give an empty string.
    const int i = IndexOfName(name);
    return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStrings::SetValues(std::string_view name, const std::string& value) {
    const int i = IndexOfName(name);
    // An empty value removes the line instead of storing "name=": SetValues("Port", "") deletes
    // "Port=80".
    if (value.empty()) {
        if (i >= 0) Delete(i);
        return;
    }
    const std::string line = std::string(name) + "=" + value;
    if (i < 0)
        Add(line);
    else
        SetStrings(i, line);
}

std::string TStrings::Text() const {
    std::string out;
    for (int i = 0; i < Count(); ++i) {
        out += Strings(i);
        // Every line ends in CR LF, the last one too, and an empty list gives an empty text.
        out += "\r\n";
    }
    return out;
}

void TStrings::SetText(std::string_view text) {
    BeginUpdate();
    {
        const TScopeGuard restore([&] { EndUpdate(); });
        Clear();
        size_t pos = 0;
        // A break at the end adds no empty line: "a\r\n\r\nb" gives a, an empty line and b, and
        // "a\n" gives only a.
        while (pos < text.size()) {
            size_t end = pos;
            while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
            Add(std::string(text.substr(pos, end - pos)));
            // CR LF, a lone CR or a lone LF each end one line, and LF followed by CR counts as two
            // breaks.
            if (end < text.size() && text[end] == '\r') ++end;
            if (end < text.size() && text[end] == '\n') ++end;
            pos = end;
        }
    }
}

std::string TStrings::CommaText() const {
    std::string out;
    for (int i = 0; i < Count(); ++i) {
        if (i) out += ',';
        const std::string& s = Strings(i);
        // A line is quoted when it is empty or holds any byte up to the blank (control bytes and
        // space), a comma or a double quote. Bytes above 0x7F count as plain. Inside the quotes
        // each double quote is doubled, so the lines a b and x"y become "a b","x""y".
        const bool quote = s.empty() || std::any_of(s.begin(), s.end(), [](char c) {
            return static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"';
        });
        if (!quote) {
            out += s;
            continue;
        }
        out += '"';
        for (char c : s) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    return out;
}

void TStrings::SetCommaText(std::string_view text) {
    BeginUpdate();
    {
        const TScopeGuard restore([&] { EndUpdate(); });
        Clear();
        size_t i = 0;
        // Blanks are the same bytes up to ' ' that make CommaText quote a line.
        auto blank = [&](size_t k) { return k < text.size() && static_cast<unsigned char>(text[k]) <= ' '; };
        while (blank(i)) ++i;
        while (i < text.size()) {
            std::string item;
            // A quoted item runs to its closing quote, with a pair of quotes standing for one. An
            // unclosed quote takes the rest of the text.
            if (text[i] == '"') {
                ++i;
                while (i < text.size()) {
                    if (text[i] == '"') {
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            item += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    item += text[i++];
                }
            } else {
                while (i < text.size() && text[i] != ',' && !blank(i)) item += text[i++];
            }
            // An unquoted item ends at a comma or a blank, so a blank separates items just as a
            // comma does: "a b" gives two items. Text right after a closing quote, as in "a"b,
            // starts a new item.
            Add(item);
            while (blank(i)) ++i;
            // A comma followed directly by another gives an empty item, as in a,,b, and a comma at
            // the very end adds a final empty item.
            if (i < text.size() && text[i] == ',') {
                ++i;
                while (blank(i)) ++i;
                if (i == text.size()) Add("");
            }
        }
    }
}

void TStrings::BeginUpdate() {
    // The hook runs before the count rises and, in EndUpdate, after it falls back to zero, so it
    // sees a count of zero at both ends of the outermost batch.
    if (updateCount_ == 0) SetUpdateState(true);
    ++updateCount_;
}

void TStrings::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

void TStrings::Assign(const TPersistent* source) {
    if (auto* other = dynamic_cast<const TStrings*>(source)) {
        // Copying into itself would clear the source before anything was copied.
        if (other == this) return;
        BeginUpdate();
        {
            const TScopeGuard restore([&] { EndUpdate(); });
            Clear();
            AddStrings(*other);
        }
        return;
    }
    TPersistent::Assign(source);
}

// Texts are compared exactly, byte for byte, whatever CompareStrings does, and objects are not
// compared.
bool TStrings::Equals(const TStrings& other) const {
    if (Count() != other.Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (Strings(i) != other.Strings(i)) return false;
    return true;
}

std::vector<std::string> TStrings::ToVector() const {
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(Count()));
    for (int i = 0; i < Count(); ++i) out.push_back(Strings(i));
    return out;
}

// ---- TStringList ----

const TClassInfo& TStringList::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TStringList", &TStrings::StaticClass());
        c.Add(Property("Sorted", &TStringList::Sorted, &TStringList::SetSorted));
        c.Add(Property("CaseSensitive", &TStringList::CaseSensitive, &TStringList::SetCaseSensitive));
        c.Add(EventProperty("OnChange", &TStringList::OnChange));
        c.Add(EventProperty("OnChanging", &TStringList::OnChanging));
        return c;
    }();
    return info;
}

void TStringList::Changing() {
    // Stays silent inside a batch, which reports once through SetUpdateState.
    if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::Changed() {
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}

// Maps the start and end of a batch onto OnChanging and OnChange. These fire because the update
// count is zero at those two moments.
void TStringList::SetUpdateState(bool updating) {
    if (updating)
        Changing();
    else
        Changed();
}

int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
    if (caseSensitive_) return a.compare(b);
    return CompareText(a, b);
}

// The returned reference stays valid only until the list next changes.
const std::string& TStringList::Strings(int index) const {
    CheckIndex(index, Count());
    return items_[static_cast<size_t>(index)].text;
}

void TStringList::SetStrings(int index, const std::string& s) {
    // Overwriting a line could break the sorted order, so it is refused.
    if (sorted_) throw EStringListError("Operation not allowed on sorted list");
    CheckIndex(index, Count());
    Changing();
    items_[static_cast<size_t>(index)].text = s;
    Changed();
}

TObject* TStringList::Objects(int index) const {
    CheckIndex(index, Count());
    return items_[static_cast<size_t>(index)].object;
}

void TStringList::SetObjects(int index, TObject* object) {
    CheckIndex(index, Count());
    Changing();
    items_[static_cast<size_t>(index)].object = object;
    Changed();
}

void TStringList::Insert(int index, const std::string& s) {
    if (sorted_) throw EStringListError("Operation not allowed on sorted list");
    // The index may equal Count, which appends.
    if (index < 0 || index > Count())
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    InsertItem(index, s, nullptr);
}

void TStringList::InsertItem(int index, const std::string& s, TObject* object) {
    Changing();
    items_.insert(items_.begin() + index, Item{s, object});
    Changed();
}

int TStringList::Add(const std::string& s) {
    if (!sorted_) {
        const int index = Count();
        InsertItem(index, s, nullptr);
        return index;
    }
    int index;
    // Find gives the first position not before s, which is also where a new line goes when s is
    // absent.
    if (Find(s, index)) {
        if (duplicates_ == TDuplicates::dupIgnore) return index;
        if (duplicates_ == TDuplicates::dupError) throw EStringListError("String list does not allow duplicates");
        // Accepted duplicates go after the equal ones, keeping insertion order among them.
        while (index < Count() && CompareStrings(items_[static_cast<size_t>(index)].text, s) == 0) ++index;
    }
    // With dupAccept, adding "B" case-insensitively to a, b, b, c: Find stops at 1, the loop skips
    // both b lines, and "B" is inserted at 3, before c.
    InsertItem(index, s, nullptr);
    return index;
}

void TStringList::Delete(int index) {
    CheckIndex(index, Count());
    Changing();
    items_.erase(items_.begin() + index);
    Changed();
}

void TStringList::Clear() {
    // Clearing an empty list sends no events.
    if (items_.empty()) return;
    Changing();
    items_.clear();
    Changed();
}

int TStringList::IndexOf(std::string_view s) const {
    // A sorted list uses Find's binary search, which returns the first of several equal lines; an
    // unsorted list is scanned in order.
    if (!sorted_) return TStrings::IndexOf(s);
    int index;
    return Find(s, index) ? index : -1;
}

bool TStringList::Find(std::string_view s, int& index) const {
    // Lower bound, so that the first of equal lines is found.
    int lo = 0, hi = Count();
    // The result means something only when the items are in CompareStrings order. The index is set
    // even on a miss, to the position where s would go.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (CompareStrings(items_[static_cast<size_t>(mid)].text, s) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    index = lo;
    return lo < Count() && CompareStrings(items_[static_cast<size_t>(lo)].text, s) == 0;
}

void TStringList::Sort() {
    Changing();
    // The sort is stable, so equal lines keep their relative order. Both events fire even when
    // nothing moves.
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item& a, const Item& b) { return CompareStrings(a.text, b.text) < 0; });
    Changed();
}

void TStringList::CustomSort(const std::function<int(TStringList&, int, int)>& compare) {
    if (sorted_) return;   // a sorted list keeps its own order
    // A permutation of indexes is sorted instead of the items, so compare always sees the list
    // unchanged and gets indexes of the original lines. The reordered items are swapped in
    // afterwards with a single event pair.
    std::vector<int> order(items_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    std::vector<Item> sortedItems;
    sortedItems.reserve(items_.size());
    for (int i : order) sortedItems.push_back(items_[static_cast<size_t>(i)]);
    Changing();
    items_ = std::move(sortedItems);
    Changed();
}

void TStringList::SetSorted(bool sorted) {
    if (sorted == sorted_) return;
    // Sorting happens before the flag is set. Turning Sorted off keeps the current order.
    if (sorted) Sort();
    sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool value) {
    if (value == caseSensitive_) return;
    caseSensitive_ = value;
    // The order can differ under the new comparison: byte order puts "B" before "a", which
    // CompareText may order differently.
    if (sorted_) Sort();
}
