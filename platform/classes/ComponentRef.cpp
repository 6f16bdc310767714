/*
 * Holds a pointer to one component and registers for that component's free notification, so the
 * pointer is cleared when the component is removed.
 */
#include "platform/classes/ComponentRef.h"

const TClassInfo& TComponentRef::StaticClass() {
    static const TClassInfo info("TComponentRef", &TComponent::StaticClass());
    return info;
}

TComponentRef::TComponentRef(TComponent* component) : TComponent(nullptr) { Reset(component); }

TComponentRef::~TComponentRef() { Reset(nullptr); }

void TComponentRef::Reset(TComponent* component) {
    if (component_) RemoveFreeNotification(component_);
    component_ = component;
    if (component_) FreeNotification(component_);
}

void TComponentRef::Notification(TComponent* component, TOperation operation) {
    // Only removal of the held component clears the pointer; notices about other components go on
    // to the base class unchanged.
    if (operation == TOperation::opRemove && component == component_) component_ = nullptr;
    TComponent::Notification(component, operation);
}
