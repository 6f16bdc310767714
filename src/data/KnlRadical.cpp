#include "src/data/KnlRadical.h"

#include "platform/db/DataSet.h"
#include "src/lib/LibRTTI.h"

THeldDataSetEvents::THeldDataSetEvents(TDataSet* dataSet)
    : dataSet_(dataSet), saved_(SaveAndClearDataSetEvents(dataSet)) {}

THeldDataSetEvents::~THeldDataSetEvents() { RestoreDataSetEvents(dataSet_, saved_); }

THeldEvents::THeldEvents(TObject* object, const std::vector<std::string>& names)
    : object_(object), saved_(SaveAndClearEvents(object, names)) {}

THeldEvents::~THeldEvents() { RestoreEvents(object_, saved_); }

TDisabledControls::TDisabledControls(TDataSet* dataSet) : dataSet_(dataSet) {
    if (dataSet_) dataSet_->DisableControls();
}

TDisabledControls::~TDisabledControls() {
    if (!dataSet_) return;
    // The controls repaint here; a control failing to repaint must not turn
    // into a second error while the first one leaves the scope.
    try {
        dataSet_->EnableControls();
    } catch (const std::exception&) {
    }
}

const std::vector<std::string>& DeleteAndScrollEventNames() {
    static const std::vector<std::string> names{"AfterDelete", "AfterScroll", "BeforeDelete", "BeforeScroll"};
    return names;
}
