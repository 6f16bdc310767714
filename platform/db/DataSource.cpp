/*
 * Connects one dataset to any number of data-aware links. TDataSource registers with a TDataSet
 * and derives an effective state from it and its Enabled flag. It then passes dataset events on to
 * its attached TDataLink objects and to its own handlers. Each TDataLink tracks whether that state
 * is active or editing, keeps a window of bufferCount_ rows around the current record, and turns
 * events into virtual hooks. TFieldDataLink binds a link to one named field for a single control
 * and tracks whether the control holds a change it has not written yet. Links attach through
 * TDataLink::SetDataSource, which calls AddLink and RemoveLink.
 */
#include "platform/db/DataSource.h"

#include <algorithm>

#include "platform/core/ScopeGuard.h"
#include "platform/core/Strings.h"
#include "platform/db/DataLink.h"

// ---------------------------------------------------------------- TDataSource

const TClassInfo& TDataSource::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TDataSource", &TComponent::StaticClass(),
                     [](TComponent* owner) -> TComponent* { return new TDataSource(owner); });
        c.Add(ObjectProperty("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet));
        c.Add(Property("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled));
        c.Add(Property("AutoEdit", &TDataSource::AutoEdit, &TDataSource::SetAutoEdit));
        c.Add(EventProperty("OnDataChange", &TDataSource::OnDataChange));
        c.Add(EventProperty("OnStateChange", &TDataSource::OnStateChange));
        c.Add(EventProperty("OnUpdateData", &TDataSource::OnUpdateData));
        return c;
    }();
    return info;
}

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

// Detaching the dataset first makes every link see dsInactive. Each SetDataSource(nullptr) then
// removes that link from links_ through RemoveLink, which shrinks the vector and ends the loop.
TDataSource::~TDataSource() {
    SetDataSet(nullptr);
    while (!links_.empty()) links_.back()->SetDataSource(nullptr);
}

// The old dataset is unregistered and its free notification dropped before the new one is
// registered. Links are refreshed last, so they see the new state.
void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet == dataSet_) return;
    if (dataSet_) {
        dataSet_->RemoveDataSource(this);
        RemoveFreeNotification(dataSet_);
    }
    dataSet_ = dataSet;
    if (dataSet_) {
        dataSet_->AddDataSource(this);
        FreeNotification(dataSet_);
    }
    NotifyActiveChanged();
}

void TDataSource::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    NotifyActiveChanged();
}

TDataSetState TDataSource::State() const noexcept {
    return (enabled_ && dataSet_) ? dataSet_->State() : TDataSetState::dsInactive;
}

// Switches the dataset to edit only when AutoEdit is on and the effective state is dsBrowse. A
// disabled source reports dsInactive, so it never starts editing.
void TDataSource::Edit() {
    if (autoEdit_ && State() == TDataSetState::dsBrowse) dataSet_->Edit();
}

void TDataSource::Notification(TComponent* component, TOperation operation) {
    // The destroyed dataset is dropped without RemoveDataSource, and links then see dsInactive.
    if (operation == TOperation::opRemove && component == dataSet_) {
        dataSet_ = nullptr;
        NotifyActiveChanged();
    }
    TComponent::Notification(component, operation);
}

void TDataSource::NotifyActiveChanged() {
    // Iterates a copy because a link's UpdateState runs ActiveChanged and EditingChanged hooks
    // that may attach or detach links.
    const std::vector<TDataLink*> links = links_;
    for (TDataLink* l : links) l->UpdateState();
    // OnStateChange fires only when the effective state differs from the last one reported, for
    // example dsBrowse to dsEdit.
    if (State() != lastState_) {
        lastState_ = State();
        if (OnStateChange) OnStateChange(this);
    }
}

void TDataSource::DataEvent(TDataEvent event, TField* field) {
    // A disabled source drops every event, deUpdateState included; SetEnabled refreshes the links
    // itself.
    if (!enabled_) return;
    // State updates go through NotifyActiveChanged so that OnStateChange is raised; links get
    // UpdateState from there rather than from the loop below.
    if (event == TDataEvent::deUpdateState) {
        NotifyActiveChanged();
        return;
    }
    if (event == TDataEvent::deUpdateRecord && OnUpdateData) OnUpdateData(this);
    const std::vector<TDataLink*> links = links_;   // a handler may detach a link
    for (TDataLink* l : links)
        if (std::find(links_.begin(), links_.end(), l) != links_.end()) l->DataEvent(event, field);
    // OnDataChange gets the field only for deFieldChange, and nullptr for the other four data
    // events.
    if (OnDataChange && (event == TDataEvent::deFieldChange || event == TDataEvent::deRecordChange ||
                         event == TDataEvent::deDataSetChange || event == TDataEvent::deDataSetScroll ||
                         event == TDataEvent::deLayoutChange))
        OnDataChange(this, event == TDataEvent::deFieldChange ? field : nullptr);
}

void TDataSource::AddLink(TDataLink* link) {
    if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}

void TDataSource::RemoveLink(TDataLink* link) { links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end()); }

// ---------------------------------------------------------------- TDataLink

TDataLink::~TDataLink() {
    if (dataSource_) dataSource_->RemoveLink(this);
}

// Moves the link between sources and recomputes its state from the new one, or as dsInactive when
// source is null.
void TDataLink::SetDataSource(TDataSource* source) {
    if (source == dataSource_) return;
    if (dataSource_) dataSource_->RemoveLink(this);
    dataSource_ = source;
    if (dataSource_) dataSource_->AddLink(this);
    UpdateState();
}

void TDataLink::SetReadOnly(bool readOnly) {
    if (readOnly_ == readOnly) return;
    readOnly_ = readOnly;
    UpdateState();
}

void TDataLink::UpdateState() {
    const TDataSetState state = dataSource_ ? dataSource_->State() : TDataSetState::dsInactive;
    const bool active = state != TDataSetState::dsInactive;
    // Becoming active or inactive restarts the window at row 0. The window is fitted around the
    // current record before ActiveChanged runs, so hooks see a valid window.
    if (active != active_) {
        active_ = active;
        first_ = 0;
        if (active_) UpdateWindow();
        ActiveChanged();
    }
    // Editing needs an active, writable link and a dataset in dsEdit or dsInsert. When both flags
    // change, EditingChanged runs after ActiveChanged.
    const bool editing = active && !readOnly_ &&
                         (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert);
    if (editing != editing_) {
        editing_ = editing;
        EditingChanged();
    }
}

bool TDataLink::Edit() {
    if (!readOnly_ && dataSource_) dataSource_->Edit();
    // Returns editing_ as UpdateState last set it, so the result is true only once the request has
    // reached this link as a state update.
    return editing_;
}

void TDataLink::UpdateRecord() {
    if (TDataSet* ds = DataSet()) ds->UpdateRecord();
}

void TDataLink::SetBufferCount(int count) {
    // Counts below 1 become 1, so the window always has at least one row.
    bufferCount_ = std::max(count, 1);
    UpdateWindow();
}

namespace {
// Window positions count the record being inserted as a row at its insert position.
bool Inserting(const TDataSet& ds) noexcept { return ds.InsertPosition() >= 0; }
// Inserting adds one row: 10 records while inserting give 11 rows. The current row is then the
// insert position; otherwise it is CurrentPosition, raised to 0 when negative.
int WindowRows(const TDataSet& ds) noexcept { return ds.RecordCount() + (Inserting(ds) ? 1 : 0); }
int WindowCurrent(const TDataSet& ds) noexcept {
    return Inserting(ds) ? ds.InsertPosition() : std::max(ds.CurrentPosition(), 0);
}
}  // namespace

void TDataLink::UpdateWindow() {
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return;
    const int count = WindowRows(*ds);
    const int current = WindowCurrent(*ds);
    // Example: count 10, bufferCount_ 4, first_ 0, current 6. The clamp keeps first_ within 0..6,
    // and 6 is past the last visible row 3, so first_ becomes 3 and rows 3 to 6 show with the
    // current record last.
    first_ = std::clamp(first_, 0, std::max(count - bufferCount_, 0));
    if (current < first_) first_ = current;
    if (current >= first_ + bufferCount_) first_ = current - bufferCount_ + 1;
}

int TDataLink::ActiveRecord() const noexcept {
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return 0;
    return WindowCurrent(*ds) - first_;
}

void TDataLink::SetActiveRecord(int row) const {
    TDataSet* ds = DataSet();
    if (!ds) return;
    // A negative row or the current row passes -1; any other row maps to a dataset position.
    if (row < 0 || row == ActiveRecord()) {
        ds->SetDisplayPosition(-1);
        return;
    }
    int position = first_ + row;
    // The insert row is not a dataset record, so rows below it shift up by one. With first_ 2,
    // insert position 4 and row 3, position 5 becomes 4.
    if (Inserting(*ds) && position > WindowCurrent(*ds)) --position;
    ds->SetDisplayPosition(position);
}

int TDataLink::RecordCount() const noexcept {
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return 0;
    // Filled rows only: 10 rows with first_ 8 and bufferCount_ 4 give 2, and the result is never
    // negative.
    return std::clamp(WindowRows(*ds) - first_, 0, bufferCount_);
}

void TDataLink::DataEvent(TDataEvent event, TField* field) {
    if (!active_) return;
    switch (event) {
        case TDataEvent::deFieldChange:
        case TDataEvent::deRecordChange:
            // Suppressed while this link writes its own value in UpdateData.
            if (!updating_) RecordChanged(field);
            break;
        case TDataEvent::deDataSetChange:
            UpdateWindow();
            DataSetChanged();
            break;
        case TDataEvent::deDataSetScroll: {
            const int before = first_;
            UpdateWindow();
            // Passes how far the window moved: first_ going from 3 to 5 passes 2.
            DataSetScrolled(first_ - before);
            break;
        }
        case TDataEvent::deLayoutChange:
            LayoutChanged();
            break;
        case TDataEvent::deUpdateRecord:
            // The control writes its value; the field change it causes is its own.
            updating_ = true;
            {
                // Clears the flag even if UpdateData throws, so later field changes still reach
                // RecordChanged.
                const TScopeGuard restore([&] { updating_ = false; });
                UpdateData();
            }
            break;
        case TDataEvent::deCheckBrowseMode:
            CheckBrowseMode();
            break;
        case TDataEvent::deFocusControl:
            FocusControl(field);
            break;
        case TDataEvent::deUpdateState:
            UpdateState();
            break;
    }
}

// ---------------------------------------------------------------- TFieldDataLink

void TFieldDataLink::SetFieldName(const std::string& name) {
    if (name == fieldName_) return;
    fieldName_ = name;
    UpdateField();
}

void TFieldDataLink::UpdateField() {
    TDataSet* ds = DataSet();
    // The field is looked up only while the link is active; an empty name or an unknown field
    // leaves field_ null. Any pending change is discarded and the control is told to reload.
    field_ = (Active() && ds && !fieldName_.empty()) ? ds->FindField(fieldName_) : nullptr;
    modified_ = false;
    if (OnDataChange) OnDataChange(control_);
}

bool TFieldDataLink::CanModify() const { return !ReadOnly() && field_ && field_->CanModify(); }

bool TFieldDataLink::Edit() {
    // Does not ask the source to edit when the field cannot be modified, but still reports the
    // current editing flag.
    if (CanModify()) TDataLink::Edit();
    return Editing();
}

void TFieldDataLink::Reset() {
    modified_ = false;
    if (OnDataChange) OnDataChange(control_);
}

void TFieldDataLink::ActiveChanged() {
    UpdateField();
    if (OnActiveChange) OnActiveChange(control_);
}

void TFieldDataLink::EditingChanged() {
    if (OnEditingChange) OnEditingChange(control_);
}

void TFieldDataLink::FocusControl(TField* field) {
    if (field && field == field_ && OnFocusRequest) OnFocusRequest(control_, field);
}

void TFieldDataLink::LayoutChanged() {
    // Another field's layout (a label, a read-only flag lifted for a moment)
    // must not throw away what the user chose in this control but has not
    // written yet: only a field that is gone or replaced resets the control.
    const TDataSet* ds = DataSet();
    if (modified_ && field_ && Active() && ds && ds->FindField(fieldName_) == field_) return;
    UpdateField();
}

void TFieldDataLink::RecordChanged(TField* field) {
    // A null field means the whole record changed. A change to another field leaves this control
    // alone.
    if (field && field != field_) return;
    modified_ = false;
    if (OnDataChange) OnDataChange(control_);
}

void TFieldDataLink::UpdateData() {
    // modified_ is cleared only after the handler returns, so a handler that throws leaves the
    // change pending.
    if (!modified_ || !field_) return;
    if (OnUpdateData) OnUpdateData(control_);
    modified_ = false;
}
