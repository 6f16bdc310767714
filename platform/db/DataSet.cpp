/*
 * Keeps a cursor over records that derived classes store and fetch through the Internal* hooks,
 * and moves a state machine (inactive, browse, edit, insert and the two calculation states) that
 * every change goes through. Opening binds each data field to a slot of a field def; internal-calc
 * fields get slots after those. Edit and Insert copy or clear an edit buffer of slot values,
 * SetFieldValue writes into it, and Post hands it to InternalPost. GetFieldValue picks the source
 * of a read from the state, the edit buffer, a per-record cache of calculated values and the row
 * Locate is testing. Each change goes out to data sources through DataEvent, which a disable count
 * can hold back.
 */
#include "platform/db/DataSet.h"

#include <algorithm>

#include "platform/core/ScopeGuard.h"
#include "platform/core/Strings.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"

namespace {

// Edit and insert both work on editBuffer_; every other state reads stored records.
bool IsEditing(TDataSetState s) { return s == TDataSetState::dsEdit || s == TDataSetState::dsInsert; }

// Calculated and lookup fields have no storage slot; their values live in calcValues_, at the
// field's index in fields_.
bool IsCalculated(const TField* f) {
    return f->FieldKind() == TFieldKind::fkCalculated || f->FieldKind() == TFieldKind::fkLookup;
}

// Data and internal-calc fields own a slot in each record; the calc kinds above own none.
bool HasSlot(const TField* f) {
    return f->FieldKind() == TFieldKind::fkData || f->FieldKind() == TFieldKind::fkInternalCalc;
}

}  // namespace

// Built once, on the first call, as a function-local static.
const TTypeInfo& DataSetStateType() {
    static const TTypeInfo info("TDataSetState", TTypeKind::tkEnumeration,
                                {"dsInactive", "dsBrowse", "dsEdit", "dsInsert", "dsCalcFields", "dsInternalCalc"});
    return info;
}

// Registers the published properties and events once; State is passed a getter only, so it is
// read-only.
const TClassInfo& TDataSet::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TDataSet", &TComponent::StaticClass());
        c.Add(Property("Active", &TDataSet::Active, &TDataSet::SetActive));
        c.Add(Property("ReadOnly", &TDataSet::ReadOnly, &TDataSet::SetReadOnly));
        c.Add(TypedProperty("State", DataSetStateType(), &TDataSet::State));
        c.Add(ObjectProperty("ControlType", &TDataSet::ControlType));
        c.Add(EventProperty("BeforeOpen", &TDataSet::BeforeOpen));
        c.Add(EventProperty("AfterOpen", &TDataSet::AfterOpen));
        c.Add(EventProperty("BeforeClose", &TDataSet::BeforeClose));
        c.Add(EventProperty("AfterClose", &TDataSet::AfterClose));
        c.Add(EventProperty("BeforeInsert", &TDataSet::BeforeInsert));
        c.Add(EventProperty("AfterInsert", &TDataSet::AfterInsert));
        c.Add(EventProperty("BeforeEdit", &TDataSet::BeforeEdit));
        c.Add(EventProperty("AfterEdit", &TDataSet::AfterEdit));
        c.Add(EventProperty("BeforePost", &TDataSet::BeforePost));
        c.Add(EventProperty("AfterPost", &TDataSet::AfterPost));
        c.Add(EventProperty("BeforeCancel", &TDataSet::BeforeCancel));
        c.Add(EventProperty("AfterCancel", &TDataSet::AfterCancel));
        c.Add(EventProperty("BeforeDelete", &TDataSet::BeforeDelete));
        c.Add(EventProperty("AfterDelete", &TDataSet::AfterDelete));
        c.Add(EventProperty("BeforeScroll", &TDataSet::BeforeScroll));
        c.Add(EventProperty("AfterScroll", &TDataSet::AfterScroll));
        c.Add(EventProperty("OnNewRecord", &TDataSet::OnNewRecord));
        c.Add(EventProperty("OnCalcFields", &TDataSet::OnCalcFields));
        return c;
    }();
    return info;
}

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

// Sets state_ directly instead of through SetState, so no deUpdateState goes out.
TDataSet::~TDataSet() {
    // No events while going: the handlers' owners may already be gone.
    if (Active()) {
        state_ = TDataSetState::dsInactive;
        // Derived classes close their storage in their own destructors.
    }
    while (!dataSources_.empty()) dataSources_.back()->SetDataSet(nullptr);
    while (!fields_.empty()) delete fields_.back();   // a field leaves the list as it goes
}

// ---------------------------------------------------------------- opening

void TDataSet::SetActive(bool active) {
    // Setting the current value again does nothing: no events fire.
    if (active == Active()) return;
    if (active) {
        // A BeforeOpen handler that throws stops the open before any storage is touched.
        Fire(BeforeOpen);
        {
            // If InternalOpen, BindFields or InternalLoadRecords throws, storage is closed and
            // dynamic fields are deleted; state_ is still dsInactive because SetState runs only
            // after.
            TScopeGuard undoOnError([&] {
                InternalClose();
                UnbindFields();
            });
            InternalOpen();
            BindFields();
            InternalLoadRecords();
            undoOnError.Dismiss();
        }
        cursor_ = 0;
        bof_ = true;
        // Eof is true only with no loaded records, so an empty dataset opens both Bof and Eof.
        eof_ = InternalRecordCount() == 0;
        modified_ = false;
        ClearCalcCache();
        // The state goes out before the record change, so links see Active before they redisplay;
        // AfterScroll fires only when there is a record.
        SetState(TDataSetState::dsBrowse);
        CurrentRecordChanged();
        DataEvent(TDataEvent::deDataSetChange);
        Fire(AfterOpen);
        if (!IsEmpty()) Fire(AfterScroll);
        return;
    }
    // Closing discards an unposted edit, as it always has.
    Fire(BeforeClose);
    // The edit buffer is dropped without BeforeCancel or AfterCancel firing.
    editBuffer_.clear();
    modified_ = false;
    // State turns inactive before storage closes, so field reads from here on return Null.
    SetState(TDataSetState::dsInactive);
    InternalClose();
    UnbindFields();
    ClearCalcCache();
    DataEvent(TDataEvent::deDataSetChange);
    Fire(AfterClose);
}

void TDataSet::BindFields() {
    // Default fields are made only when no persistent data field exists: one per field def whose
    // name is not already taken.
    const bool defaultFields = std::none_of(fields_.begin(), fields_.end(),
                                            [](const TField* f) { return f->FieldKind() == TFieldKind::fkData; });
    if (defaultFields) {
        for (const TFieldDef& def : fieldDefs_) {
            if (FindField(def.Name)) continue;
            TField* field = CreateField(def.DataType, this);
            field->SetFieldName(def.Name);
            // Text sizes are copied for text value kinds except ftDataSet.
            if (def.DataType != TFieldType::ftDataSet && ValueKindOf(def.DataType) == TValueKind::Text)
                field->SetSize(def.Size);
            field->SetRequired(def.Required);
            field->SetReadOnly(def.ReadOnly);
            field->SetDataSet(this);
            dynamicFields_.push_back(field);
        }
    }
    // Slots 0..defs-1 belong to the field defs; each internal-calc field gets the next slot. With
    // 3 defs and 2 internal-calc fields they get slots 3 and 4 and slotCount_ ends at 5.
    slotCount_ = fieldDefs_.Count();
    hasCalc_ = hasInternalCalc_ = false;
    for (TField* f : fields_) {
        f->slot_ = -1;
        f->fieldNo_ = 0;
        if (f->FieldKind() == TFieldKind::fkData) {
            const int i = fieldDefs_.IndexOf(f->FieldName());
            // A data field with no matching def makes the open fail, and SetActive's guard then
            // closes storage.
            if (i < 0) throw EDatabaseError(Name() + ": Field '" + f->FieldName() + "' not found");
            // Types are compared by value kind only, so a field and a def of different types with
            // the same kind still bind.
            if (ValueKindOf(fieldDefs_[i].DataType) != ValueKindOf(f->DataType()))
                throw EDatabaseError(Name() + ": Type mismatch for field '" + f->FieldName() + "', expecting: " +
                                     FieldTypeName(f->DataType()) + " actual: " +
                                     FieldTypeName(fieldDefs_[i].DataType));
            f->slot_ = i;
            // fieldNo_ is 1-based; 0 means unbound.
            f->fieldNo_ = i + 1;
        } else if (f->FieldKind() == TFieldKind::fkInternalCalc) {
            f->slot_ = slotCount_++;
            hasInternalCalc_ = true;
        } else if (IsCalculated(f)) {
            hasCalc_ = true;
        }
    }
}

void TDataSet::UnbindFields() {
    for (TField* f : fields_) {
        f->slot_ = -1;
        f->fieldNo_ = 0;
    }
    // Swapped out first: deleting a field reaches RemoveField, which erases from dynamicFields_,
    // so the loop must not walk that vector.
    std::vector<TField*> dynamic;
    dynamic.swap(dynamicFields_);
    for (TField* f : dynamic) delete f;
}

void TDataSet::AddField(TField* field) {
    // Slots are assigned only at open, so fields are added only while closed.
    if (Active()) throw EDatabaseError(Name() + ": Cannot perform this operation on an open dataset");
    // Names compare case-insensitively through FindField; fields with empty names may repeat.
    if (!field->FieldName().empty() && FindField(field->FieldName()))
        throw EDatabaseError(Name() + ": Duplicate field name '" + field->FieldName() + "'");
    fields_.push_back(field);
    // Lets this dataset hear of the field's destruction (Notification).
    FreeNotification(field);
}

void TDataSet::RemoveField(TField* field) {
    auto it = std::find(fields_.begin(), fields_.end(), field);
    // A field not in the list is ignored.
    if (it == fields_.end()) return;
    fields_.erase(it);
    dynamicFields_.erase(std::remove(dynamicFields_.begin(), dynamicFields_.end(), field), dynamicFields_.end());
    RemoveFreeNotification(field);
    // calcValues_ is indexed by position in fields_, so any removal clears it.
    ClearCalcCache();
    if (Active() && !Destroying()) DataEvent(TDataEvent::deLayoutChange);
}

void TDataSet::MoveField(TField* field, int index) {
    auto it = std::find(fields_.begin(), fields_.end(), field);
    if (it == fields_.end()) return;
    // The index is clamped before the erase, while the field still counts: with 5 fields, index 9
    // becomes 4.
    index = std::clamp(index, 0, FieldCount() - 1);
    fields_.erase(it);
    fields_.insert(fields_.begin() + index, field);
    ClearCalcCache();
    DataEvent(TDataEvent::deLayoutChange);
}

void TDataSet::Notification(TComponent* component, TOperation operation) {
    if (operation == TOperation::opRemove) {
        // Only fields still pointing at this dataset are removed; the back pointer is cleared
        // after so the field no longer refers here.
        if (auto* f = dynamic_cast<TField*>(component); f && f->dataSet_ == this) {
            RemoveField(f);
            f->dataSet_ = nullptr;
        }
    }
    TComponent::Notification(component, operation);
}

TField* TDataSet::Fields(int index) const {
    // Out of range throws rather than returning null; FindField is the null-returning lookup.
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError("List index out of bounds (" + std::to_string(index) + ")");
    return fields_[static_cast<size_t>(index)];
}

TField* TDataSet::FindField(std::string_view name) const noexcept {
    // Linear, case-insensitive; the first match wins.
    for (TField* f : fields_)
        if (SameText(f->FieldName(), name)) return f;
    return nullptr;
}

TField* TDataSet::FieldByName(std::string_view name) const {
    TField* f = FindField(name);
    if (!f) throw EDatabaseError(Name() + ": Field '" + std::string(name) + "' not found");
    return f;
}

// ---------------------------------------------------------------- state

void TDataSet::SetState(TDataSetState state) {
    // deUpdateState goes out only on a real change.
    if (state_ == state) return;
    state_ = state;
    DataEvent(TDataEvent::deUpdateState);
}

void TDataSet::CheckActive() const {
    if (!Active()) throw EDatabaseError(Name() + ": Cannot perform this operation on a closed dataset");
}

// Counts only records loaded so far; Last and SetRecNo fetch more before relying on it.
int TDataSet::RecordCount() const { return Active() ? InternalRecordCount() : 0; }

// 1-based. A row under test by Locate wins; during an insert the insert position is reported, so
// inserting before the third record gives 3.
int TDataSet::RecNo() const noexcept {
    if (!Active()) return 0;
    if (displayPosition_ >= 0) return displayPosition_ + 1;
    if (state_ == TDataSetState::dsInsert) return insertPosition_ + 1;
    return InternalRecordCount() == 0 ? 0 : cursor_ + 1;
}

// The stored record field reads use: Locate's test row, else the cursor, else -1 when empty.
int TDataSet::ReadPosition() const noexcept {
    if (displayPosition_ >= 0) return displayPosition_;
    return InternalRecordCount() == 0 ? -1 : cursor_;
}

// ---------------------------------------------------------------- navigation

void TDataSet::First() {
    CheckActive();
    // Posts or cancels a pending edit before the cursor moves.
    CheckBrowseMode();
    Fire(BeforeScroll);
    cursor_ = 0;
    bof_ = true;
    eof_ = InternalRecordCount() == 0;
    ClearCalcCache();
    CurrentRecordChanged();
    DataEvent(TDataEvent::deDataSetChange);
    Fire(AfterScroll);
}

void TDataSet::Last() {
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeScroll);
    // Everything is fetched so the last record is truly the last; on an empty dataset the cursor
    // stays at 0 and Bof is true.
    InternalFetchAll();
    const int count = InternalRecordCount();
    cursor_ = std::max(count - 1, 0);
    eof_ = true;
    bof_ = count == 0;
    ClearCalcCache();
    CurrentRecordChanged();
    DataEvent(TDataEvent::deDataSetChange);
    Fire(AfterScroll);
}

int TDataSet::MoveBy(int distance) {
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeScroll);
    // Returns the distance actually moved: with 10 records loaded, the cursor at 8, a move of 5
    // and no more to fetch, the cursor stops at 9, Eof is set and 1 is returned.
    int moved = 0;
    // Moving away from an end leaves it, even when no record follows ("not
    // empty" is never Bof and Eof at once). A forward move that finds records
    // (fetched meanwhile, for example by a BeforeScroll handler) is no longer
    // at the end.
    if (distance > 0) {
        bof_ = false;
        eof_ = false;
        while (moved < distance) {
            // More records are fetched only at the end of those loaded; the loop re-reads the
            // count after each fetch.
            if (cursor_ + 1 < InternalRecordCount()) {
                ++cursor_;
                ++moved;
            } else if (!InternalFetchMore()) {
                eof_ = true;
                break;
            }
        }
    } else if (distance < 0) {
        eof_ = false;
        while (moved > distance) {
            if (cursor_ > 0) {
                --cursor_;
                --moved;
            } else {
                bof_ = true;
                break;
            }
        }
    }
    // An empty dataset sits at both ends whichever way it moved.
    if (InternalRecordCount() == 0) bof_ = eof_ = true;
    // The calc cache and scroll event change only when the cursor moved; AfterScroll fires
    // regardless.
    if (moved != 0) {
        ClearCalcCache();
        CurrentRecordChanged();
        DataEvent(TDataEvent::deDataSetScroll);
    }
    Fire(AfterScroll);
    return moved;
}

void TDataSet::MoveTo(int position) {
    // No range check here: SetRecNo, GotoBookmark and Locate pass only loaded positions. Both
    // flags are cleared even for position 0.
    CheckBrowseMode();
    Fire(BeforeScroll);
    cursor_ = position;
    bof_ = eof_ = false;
    ClearCalcCache();
    CurrentRecordChanged();
    DataEvent(TDataEvent::deDataSetScroll);
    Fire(AfterScroll);
}

void TDataSet::SetRecNo(int recNo) {
    CheckActive();
    CheckBrowseMode();
    // Fetches until recNo is loaded or the storage has no more.
    while (recNo > InternalRecordCount() && InternalFetchMore()) {
    }
    // Out of range, or already current, returns silently without scroll events; recNo 1 is
    // position 0.
    if (recNo < 1 || recNo > InternalRecordCount() || recNo == cursor_ + 1) return;
    MoveTo(recNo - 1);
}

void TDataSet::Resync(int position) {
    const int count = InternalRecordCount();
    // Clamps into the loaded range: with 4 records, position 7 becomes 3. No scroll events fire.
    cursor_ = std::clamp(position, 0, std::max(count - 1, 0));
    if (count == 0) bof_ = eof_ = true;
    ClearCalcCache();
    CurrentRecordChanged();
    DataEvent(TDataEvent::deDataSetChange);
}

// ---------------------------------------------------------------- changing

void TDataSet::CheckBrowseMode() {
    CheckActive();
    // Lets controls finish their own edits before the dataset decides.
    DataEvent(TDataEvent::deCheckBrowseMode);
    if (IsEditing(state_)) {
        // Controls write their values first; an edit or insert with no change to a data field is
        // cancelled, not posted.
        UpdateRecord();
        if (modified_) Post();
        else Cancel();
    }
}

void TDataSet::UpdateRecord() {
    // Links with modified controls write them to fields now (their UpdateData).
    if (IsEditing(state_)) DataEvent(TDataEvent::deUpdateRecord);
}

void TDataSet::Edit() {
    CheckActive();
    if (IsEditing(state_)) return;
    // Editing an empty dataset starts an insert instead.
    if (InternalRecordCount() == 0) {
        Insert();
        return;
    }
    if (!CanModify()) throw EDatabaseError(Name() + ": Cannot modify a read-only dataset");
    PrepareChange();
    Fire(BeforeEdit);
    // The buffer copies every slot of the current record, internal-calc slots included.
    editBuffer_.resize(static_cast<size_t>(slotCount_));
    for (int s = 0; s < slotCount_; ++s) editBuffer_[static_cast<size_t>(s)] = InternalGetValue(cursor_, s);
    // Cleared so leaving the record unchanged cancels it.
    modified_ = false;
    ClearCalcCache();
    SetState(TDataSetState::dsEdit);
    DataEvent(TDataEvent::deRecordChange);
    Fire(AfterEdit);
}

void TDataSet::Append() { BeginInsertAppend(true); }
void TDataSet::Insert() { BeginInsertAppend(false); }

void TDataSet::BeginInsertAppend(bool append) {
    CheckActive();
    CheckBrowseMode();
    if (!CanModify()) throw EDatabaseError(Name() + ": Cannot modify a read-only dataset");
    PrepareChange();
    Fire(BeforeInsert);
    Fire(BeforeScroll);
    const int count = InternalRecordCount();
    // Insert goes before the current record, Append after the last: with 5 records and the cursor
    // at 2, Insert gives 2 and Append 5.
    insertPosition_ = (append || count == 0) ? count : cursor_;
    editBuffer_.assign(static_cast<size_t>(slotCount_), Variant::Null());
    ClearCalcCache();
    // The insert state is set before OnNewRecord so its handler can assign fields, which
    // SetFieldValue allows only while editing.
    SetState(TDataSetState::dsInsert);
    bof_ = eof_ = false;
    {
        // If OnNewRecord throws, the buffer is dropped and browse returns, with both flags true
        // only when there are no records.
        TScopeGuard undoOnError([&] {
            editBuffer_.clear();
            bof_ = count == 0;
            eof_ = count == 0;
            SetState(TDataSetState::dsBrowse);
            DataEvent(TDataEvent::deDataSetChange);
        });
        Fire(OnNewRecord);
        undoOnError.Dismiss();
    }
    // Reset after OnNewRecord, so defaults it sets alone do not count as a change and
    // CheckBrowseMode cancels such a record.
    modified_ = false;
    DataEvent(TDataEvent::deDataSetChange);
    Fire(AfterInsert);
    Fire(AfterScroll);
}

void TDataSet::CheckRequiredFields() {
    for (TField* f : fields_) {
        // The first required, writable data field that is Null asks for focus and stops the post
        // while the dataset is still editing.
        if (f->Required() && !f->ReadOnly() && f->FieldKind() == TFieldKind::fkData && f->IsNull()) {
            f->FocusControl();
            throw EDatabaseError("Field '" + f->DisplayName() + "' must have a value");
        }
    }
}

void TDataSet::Post() {
    CheckActive();
    if (!IsEditing(state_)) return;
    // Controls write their values before BeforePost and the required-field check see the buffer.
    UpdateRecord();
    DataEvent(TDataEvent::deCheckBrowseMode);
    Fire(BeforePost);
    CheckRequiredFields();
    // Internal-calc slots are filled into the buffer before it is stored.
    if (hasInternalCalc_) CalculateInternal(editBuffer_);
    const bool inserting = state_ == TDataSetState::dsInsert;
    // InternalPost returns where the record ended up; the cursor moves there.
    const int position = InternalPost(editBuffer_, inserting, inserting ? insertPosition_ : cursor_);
    editBuffer_.clear();
    cursor_ = position;
    bof_ = eof_ = false;
    modified_ = false;
    ClearCalcCache();
    SetState(TDataSetState::dsBrowse);
    CurrentRecordChanged();
    DataEvent(TDataEvent::deDataSetChange);
    Fire(AfterPost);
}

void TDataSet::Cancel() {
    CheckActive();
    // Not editing does nothing; the cursor is unchanged, so cancelling an insert returns to the
    // record that was current.
    if (!IsEditing(state_)) return;
    DataEvent(TDataEvent::deCheckBrowseMode);
    Fire(BeforeCancel);
    editBuffer_.clear();
    modified_ = false;
    const int count = InternalRecordCount();
    bof_ = eof_ = count == 0;
    ClearCalcCache();
    SetState(TDataSetState::dsBrowse);
    CurrentRecordChanged();
    DataEvent(TDataEvent::deDataSetChange);
    Fire(AfterCancel);
}

void TDataSet::Delete() {
    CheckActive();
    // Deleting an unposted insert just cancels it.
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (InternalRecordCount() == 0)
        throw EDatabaseError(Name() + ": Cannot perform this operation on an empty dataset");
    if (!CanModify()) throw EDatabaseError(Name() + ": Cannot modify a read-only dataset");
    PrepareChange();
    DataEvent(TDataEvent::deCheckBrowseMode);
    Fire(BeforeDelete);
    Fire(BeforeScroll);
    InternalDelete(cursor_);
    editBuffer_.clear();
    modified_ = false;
    const int count = InternalRecordCount();
    // Deleting the last record moves to the new last one and sets Eof: with 3 records and the
    // cursor at 2, the cursor becomes 1.
    if (cursor_ >= count) {
        cursor_ = std::max(count - 1, 0);
        eof_ = true;
    } else {
        eof_ = false;
    }
    // Bof survives only for a record at position 0 that was already at Bof; an empty dataset is at
    // both ends.
    bof_ = count == 0 || (cursor_ == 0 && bof_);
    if (count == 0) eof_ = true;
    ClearCalcCache();
    SetState(TDataSetState::dsBrowse);
    CurrentRecordChanged();
    DataEvent(TDataEvent::deDataSetChange);
    Fire(AfterDelete);
    Fire(AfterScroll);
}

// ---------------------------------------------------------------- values

Variant TDataSet::GetFieldValue(const TField* field) const {
    // A field under validation reads the value being validated, ahead of every other source.
    if (field == validating_) return validatingValue_;
    if (!Active()) return Variant::Null();
    const bool calculating = state_ == TDataSetState::dsCalcFields || state_ == TDataSetState::dsInternalCalc;
    if (IsCalculated(field)) {
        // Outside a calculation, the cache for the read position is filled on demand.
        if (!calculating) EnsureCalculated(ReadPosition());
        const auto it = std::find(fields_.begin(), fields_.end(), field);
        const auto i = static_cast<size_t>(it - fields_.begin());
        return i < calcValues_.size() ? calcValues_[i] : Variant::Null();
    }
    if (!HasSlot(field) || field->slot_ < 0) return Variant::Null();
    const auto slot = static_cast<size_t>(field->slot_);
    // During a calculation, slot fields read the buffer being calculated, else the stored row
    // being calculated.
    if (calculating) {
        if (calcSource_) return slot < calcSource_->size() ? (*calcSource_)[slot] : Variant::Null();
        return calcSourcePosition_ >= 0 ? InternalGetValue(calcSourcePosition_, field->slot_) : Variant::Null();
    }
    // Locate's test row overrides the edit buffer, so it reads stored values even while editing.
    if (IsEditing(state_) && displayPosition_ < 0) return editBuffer_[slot];
    const int position = ReadPosition();
    if (position < 0 || position >= InternalRecordCount()) return Variant::Null();
    return InternalGetValue(position, field->slot_);
}

Variant TDataSet::GetOldFieldValue(const TField* field) const {
    if (!Active() || !HasSlot(field) || field->slot_ < 0) return Variant::Null();
    // A record being inserted has no stored version, so old values are Null.
    if (state_ == TDataSetState::dsInsert) return Variant::Null();
    const int position = ReadPosition();
    if (position < 0 || position >= InternalRecordCount()) return Variant::Null();
    return InternalOldValue(position, field->slot_);
}

void TDataSet::SetFieldValue(TField* field, const Variant& value) {
    // During a calculation, writes reach only the calc targets: calculated fields in dsCalcFields,
    // internal-calc fields while a target buffer is set; anything else is dropped silently.
    if (state_ == TDataSetState::dsCalcFields || state_ == TDataSetState::dsInternalCalc) {
        if (IsCalculated(field) && state_ == TDataSetState::dsCalcFields) {
            const auto i = static_cast<size_t>(std::find(fields_.begin(), fields_.end(), field) - fields_.begin());
            if (i < calcValues_.size()) calcValues_[i] = value;
        } else if (field->FieldKind() == TFieldKind::fkInternalCalc && internalCalcTarget_) {
            (*internalCalcTarget_)[static_cast<size_t>(field->slot_)] = value;
        }
        return;
    }
    if (!IsEditing(state_)) throw EDatabaseError(Name() + ": Dataset not in edit or insert mode");
    if (!HasSlot(field) || field->slot_ < 0)
        throw EDatabaseError("Field '" + field->DisplayName() + "' cannot be modified");
    editBuffer_[static_cast<size_t>(field->slot_)] = value;
    // Only data fields mark the record modified; an internal-calc write alone is not a change to
    // post.
    if (field->FieldKind() == TFieldKind::fkData) modified_ = true;
    // Calculated values are recomputed on their next read with the new value; OnChange runs before
    // the links hear of the change.
    ClearCalcCache();
    if (field->OnChange) field->OnChange(field);
    DataEvent(TDataEvent::deFieldChange, field);
}

void TDataSet::EnsureCalculated(int position) const {
    // The cache key is the row, or -1 for the edit buffer; reading row 4 calculates once, and
    // moving to row 5 recalculates.
    const int key = (IsEditing(state_) && displayPosition_ < 0) ? -1 : position;
    if (calcPosition_ == key && calcValues_.size() == fields_.size()) return;
    calcValues_.assign(fields_.size(), Variant::Null());
    calcPosition_ = key;
    // Without calculated fields or a handler, every calc value stays Null.
    if (!hasCalc_ || !OnCalcFields || (key < 0 && !IsEditing(state_))) return;
    // OnCalcFields may set calculated fields only: the state says so while it runs.
    auto* self = const_cast<TDataSet*>(this);
    const TDataSetState saved = state_;
    self->state_ = TDataSetState::dsCalcFields;
    calcSource_ = key < 0 ? &editBuffer_ : nullptr;
    calcSourcePosition_ = key;
    const int savedDisplay = displayPosition_;
    {
        // Restores state, source and displayPosition_ even when the handler throws.
        const TScopeGuard restore([&] {
            self->state_ = saved;
            calcSource_ = nullptr;
            displayPosition_ = savedDisplay;
        });
        OnCalcFields(self);
    }
}

// Runs OnCalcFields on the values about to be posted; only internal-calc slots can be written into
// them.
void TDataSet::CalculateInternal(std::vector<Variant>& values) {
    if (!OnCalcFields) return;
    const TDataSetState saved = state_;
    state_ = TDataSetState::dsInternalCalc;
    calcSource_ = &values;
    internalCalcTarget_ = &values;
    {
        const TScopeGuard restore([&] {
            state_ = saved;
            calcSource_ = nullptr;
            internalCalcTarget_ = nullptr;
        });
        OnCalcFields(this);
    }
}

// ---------------------------------------------------------------- controls

void TDataSet::AddDataSource(TDataSource* source) {
    // A source already attached is not added twice.
    if (std::find(dataSources_.begin(), dataSources_.end(), source) == dataSources_.end())
        dataSources_.push_back(source);
}

void TDataSet::RemoveDataSource(TDataSource* source) {
    dataSources_.erase(std::remove(dataSources_.begin(), dataSources_.end(), source), dataSources_.end());
}

void TDataSet::DataEvent(TDataEvent event, TField* field) {
    // While controls are disabled events are dropped, but a state change is remembered for
    // EnableControls.
    if (disableCount_ > 0) {
        if (event == TDataEvent::deUpdateState) pendingStateChange_ = true;
        return;
    }
    // Each source is checked still attached before it is called, so one detached by an earlier
    // handler is skipped.
    const std::vector<TDataSource*> sources = dataSources_;   // a handler may detach one
    for (TDataSource* s : sources)
        if (std::find(dataSources_.begin(), dataSources_.end(), s) != dataSources_.end()) s->DataEvent(event, field);
}

void TDataSet::EnableControls() {
    // Extra calls are ignored; only the outermost one replays a held state change, then sends one
    // full redisplay.
    if (disableCount_ == 0) return;
    if (--disableCount_ > 0) return;
    if (pendingStateChange_) {
        pendingStateChange_ = false;
        DataEvent(TDataEvent::deUpdateState);
    }
    DataEvent(TDataEvent::deDataSetChange);
}

// ---------------------------------------------------------------- bookmarks and search

TBookmark TDataSet::GetBookmark() const {
    // 0 stands for no bookmark; the bookmark is of ReadPosition, so it follows Locate's test row
    // too.
    if (!Active() || InternalRecordCount() == 0) return 0;
    return InternalBookmark(ReadPosition());
}

bool TDataSet::BookmarkValid(TBookmark bookmark) const {
    return Active() && bookmark != 0 && InternalBookmarkPosition(bookmark) >= 0;
}

void TDataSet::GotoBookmark(TBookmark bookmark) {
    CheckActive();
    CheckBrowseMode();
    // A 0 bookmark or one the storage no longer finds raises Record not found.
    const int position = bookmark == 0 ? -1 : InternalBookmarkPosition(bookmark);
    if (position < 0) throw EDatabaseError(Name() + ": Record not found");
    MoveTo(position);
}

bool TDataSet::Locate(std::string_view keyFields, const Variant& keyValues, TLocateOptions options) {
    CheckActive();
    CheckBrowseMode();
    std::vector<TField*> keys;
    // Names are split on ';' and trimmed; blanks are skipped and unknown names throw through
    // FieldByName.
    for (const std::string& name : SplitString(keyFields, ';')) {
        const std::string trimmed = Trim(name);
        if (!trimmed.empty()) keys.push_back(FieldByName(trimmed));
    }
    if (keys.empty()) return false;
    std::vector<Variant> values;
    // Several keys take an array of values in order, such as "Name;City" with ArrayOf({"Ann",
    // "Rome"}).
    if (keyValues.IsArray()) values = keyValues.Elements();
    else values.push_back(keyValues);
    if (values.size() != keys.size())
        throw EDatabaseError(Name() + ": Locate needs one value per key field");
    const bool caseInsensitive = options.Contains(TLocateOption::loCaseInsensitive);
    const bool partial = options.Contains(TLocateOption::loPartialKey);

    auto matches = [&](int position) {
        // Pointing displayPosition_ at the row makes each Value() read that stored record, not the
        // current one.
        displayPosition_ = position;
        bool all = true;
        for (size_t k = 0; k < keys.size() && all; ++k) {
            const Variant v = keys[k]->Value();
            const Variant& want = values[k];
            // Empty or Null matches only Empty or Null.
            if (v.IsClear() || want.IsClear()) {
                all = v.IsClear() && want.IsClear();
            } else if (v.IsString() || (partial || caseInsensitive)) {
                const std::string text = keys[k]->AsString();
                const std::string target = want.AsString();
                if (partial) {
                    const std::string_view head = std::string_view(text).substr(0, target.size());
                    all = caseInsensitive ? SameText(head, target) : head == target;
                } else {
                    all = caseInsensitive ? SameText(text, target) : text == target;
                }
            } else {
                // Otherwise Variant equality, where a number and numeric text compare by value.
                all = v == want;
            }
        }
        displayPosition_ = -1;
        return all;
    };
    for (int position = 0;; ++position) {
        // Fetches as the scan passes the loaded records; when the storage runs out the cursor has
        // not moved and false is returned.
        while (position >= InternalRecordCount())
            if (!InternalFetchMore()) return false;
        bool found;
        {
            // If a field read throws, displayPosition_ still goes back to -1 so later reads see
            // the current record.
            TScopeGuard undoOnError([&] { displayPosition_ = -1; });
            found = matches(position);
            undoOnError.Dismiss();
        }
        if (found) {
            // Scroll events fire only for a match.
            MoveTo(position);
            return true;
        }
    }
}

std::string TDataSet::ControlTypeOf(std::string_view fieldName, std::vector<std::string>* params) const {
    // Painting asks for every cell: only the matching line is split.
    for (int i = 0; i < controlType_->Count(); ++i) {
        // Lines read "field;type;param;...": the type is trimmed, params are not. " Price ; Spin
        // ;0;100" gives "Spin" with params "0" and "100".
        const std::string_view line = controlType_->Strings(i);
        const size_t nameEnd = line.find(';');
        // The name is trimmed before its case-insensitive comparison; a line without ';' is
        // skipped.
        if (nameEnd == std::string_view::npos || !SameText(TrimView(line.substr(0, nameEnd)), fieldName)) continue;
        auto parts = SplitString(line.substr(nameEnd + 1), ';');
        if (params) params->assign(parts.begin() + 1, parts.end());
        return Trim(parts[0]);
    }
    // No matching line gives an empty type and leaves params untouched.
    return {};
}
