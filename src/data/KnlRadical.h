#pragma once
// Scope guards for the bulk dataset work of the data modules and windows:
// while one lives, a dataset's events are held back or its controls are not
// repainted; whatever way the scope is left (an error included), the events
// come back and the controls are enabled again.
//
// `THeldDataSetEvents` holds the ten events AfterEdit, AfterInsert, AfterOpen,
// AfterPost, BeforeEdit, BeforeInsert, BeforeOpen, BeforePost, BeforeScroll
// and AfterScroll (SaveAndClearDataSetEvents); `THeldEvents` any named list
// (SaveAndClearEvents), such as the four delete and scroll events of
// DeleteWithDetails. A null object is allowed and holds nothing.
#include <string>
#include <vector>

#include "platform/classes/PropertyAccess.h"

class TDataSet;
class TObject;

class THeldDataSetEvents {
public:
    explicit THeldDataSetEvents(TDataSet* dataSet);
    ~THeldDataSetEvents();
    THeldDataSetEvents(const THeldDataSetEvents&) = delete;
    THeldDataSetEvents& operator=(const THeldDataSetEvents&) = delete;

private:
    TDataSet* dataSet_;
    std::vector<TSavedEvent> saved_;
};

class THeldEvents {
public:
    THeldEvents(TObject* object, const std::vector<std::string>& names);
    ~THeldEvents();
    THeldEvents(const THeldEvents&) = delete;
    THeldEvents& operator=(const THeldEvents&) = delete;

private:
    TObject* object_;
    std::vector<TSavedEvent> saved_;
};

// DisableControls for the scope, EnableControls at its end.
class TDisabledControls {
public:
    explicit TDisabledControls(TDataSet* dataSet);
    ~TDisabledControls();
    TDisabledControls(const TDisabledControls&) = delete;
    TDisabledControls& operator=(const TDisabledControls&) = delete;

private:
    TDataSet* dataSet_;
};

// The four events DeleteWithDetails holds back.
const std::vector<std::string>& DeleteAndScrollEventNames();
