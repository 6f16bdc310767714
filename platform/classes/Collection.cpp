/*
 * Keeps an ordered list of items that each belong to at most one collection. An item joins or
 * leaves through SetCollection, which calls the collection's InsertItem and RemoveItem, and the
 * item's destructor also removes it, so deleting an item is how the collection drops it. Each
 * insert gives the item the next id from a counter that only grows, and the id stays with the item
 * across moves. Every change reports through Changed, which reaches OnUpdate only while no
 * BeginUpdate is open. The EndUpdate that closes the last open one sends a single report for the
 * whole collection.
 */
#include "platform/classes/Collection.h"

#include <algorithm>

#include "platform/core/ScopeGuard.h"

const TClassInfo& TCollectionItem::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TCollectionItem", &TPersistent::StaticClass());
        c.Add(Property("Index", &TCollectionItem::Index, &TCollectionItem::SetIndex));
        c.Add(Property("DisplayName", &TCollectionItem::DisplayName));
        return c;
    }();
    return info;
}

TCollectionItem::TCollectionItem(TCollection* collection) { SetCollection(collection); }

TCollectionItem::~TCollectionItem() {
    if (collection_) collection_->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* collection) {
    // Returning early when nothing changes avoids a remove and reinsert, which would move the item
    // to the end and give it a new id.
    if (collection == collection_) return;
    if (collection_) collection_->RemoveItem(this);
    if (collection) collection->InsertItem(this);
}

int TCollectionItem::Index() const noexcept {
    if (!collection_) return -1;
    // This is a linear search, so Index, and GetNamePath through it, cost more as the collection
    // grows.
    auto& items = collection_->items_;
    return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(int index) {
    if (collection_) collection_->MoveItem(this, index);
}

std::string TCollectionItem::DisplayName() const { return ClassName(); }

TPersistent* TCollectionItem::GetOwner() const { return collection_; }

std::string TCollectionItem::GetNamePath() const {
    if (!collection_) return ClassName();
    return collection_->GetNamePath() + "[" + std::to_string(Index()) + "]";
}

// A null item in the report stands for the whole collection.
void TCollectionItem::Changed(bool allItems) {
    if (collection_) collection_->Changed(allItems ? nullptr : this);
}

// ---- TCollection ----

const TClassInfo& TCollection::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TCollection", &TPersistent::StaticClass());
        c.Add(Property("Count", &TCollection::Count));
        return c;
    }();
    return info;
}

TCollection::TCollection(TPersistent* owner, ItemFactory factory) : owner_(owner), factory_(std::move(factory)) {}

TCollection::~TCollection() {
    // Holding the count at one keeps Clear's own BeginUpdate/EndUpdate pair from getting back to
    // zero, so no OnUpdate fires from a collection being destroyed.
    updateCount_ = 1;   // no change events while going away
    Clear();
}

TCollectionItem* TCollection::Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return items_[static_cast<size_t>(index)];
}

TCollectionItem* TCollection::Add() {
    TCollectionItem* item = factory_(this);
    // The factory may already have put the item in this collection, since an item built with this
    // collection joins it in its constructor. Otherwise it is added here, at the end.
    if (item->collection_ != this) item->SetCollection(this);
    return item;
}

TCollectionItem* TCollection::Insert(int index) {
    // Add appends and SetIndex then moves the item, and the batch turns the two changes into one
    // report.
    BeginUpdate();
    TCollectionItem* item = Add();
    item->SetIndex(index);
    EndUpdate();
    return item;
}

void TCollection::Delete(int index) { delete Items(index); }

void TCollection::Clear() {
    if (items_.empty()) return;
    // Each delete runs the item's destructor, which takes the item out of items_. That removal is
    // what ends the loop below.
    BeginUpdate();
    while (!items_.empty()) delete items_.back();
    EndUpdate();
}

// Because ids are never handed out twice by one collection, an id finds at most one item. An item
// that leaves and joins again gets a new id.
TCollectionItem* TCollection::FindItemID(int id) const noexcept {
    for (TCollectionItem* item : items_)
        if (item->id_ == id) return item;
    return nullptr;
}

void TCollection::BeginUpdate() { ++updateCount_; }

void TCollection::EndUpdate() {
    // An EndUpdate with no open BeginUpdate does nothing.
    if (updateCount_ > 0 && --updateCount_ == 0) Changed(nullptr);
}

std::string TCollection::GetNamePath() const {
    if (!owner_) return ClassName();
    return owner_->GetNamePath() + "." + ClassName();
}

void TCollection::Assign(const TPersistent* source) {
    auto* other = dynamic_cast<const TCollection*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // Without this check, Clear would empty the source before it was copied.
    if (other == this) return;
    BeginUpdate();
    {
        // The guard closes the update even if an Add or an item's Assign throws.
        const TScopeGuard restore([&] { EndUpdate(); });
        Clear();
        // New items come from this collection's factory, and each then copies its source item, in
        // the source's order.
        for (TCollectionItem* item : other->items_) Add()->Assign(item);
    }
}

void TCollection::Update(TCollectionItem* item) {
    if (OnUpdate) OnUpdate(this, item);
}

void TCollection::Changed(TCollectionItem* item) {
    if (updateCount_ == 0) Update(item);
}

void TCollection::InsertItem(TCollectionItem* item) {
    items_.push_back(item);
    item->collection_ = this;
    item->id_ = nextId_++;
    Changed(nullptr);
}

void TCollection::RemoveItem(TCollectionItem* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    items_.erase(it);
    item->collection_ = nullptr;
    Changed(nullptr);
}

void TCollection::MoveItem(TCollectionItem* item, int index) {
    const int from = item->Index();
    // The index is clamped to the list: with three items, SetIndex(7) moves the item to 2 and
    // SetIndex(-1) moves it to 0.
    index = std::clamp(index, 0, Count() - 1);
    if (from == index) return;
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + index, item);
    Changed(nullptr);
}
