#pragma once
// `TComponentRef`: a reference to a component that becomes null when the component
// is destroyed (it asks for free notification). For code that runs model code
// which may free the very component it works on (a click handler that frees its
// form), and then needs to know whether the component is still there.
#include "platform/classes/Component.h"

class TComponentRef final : public TComponent {
    VELMORA_CLASS(TComponentRef)
public:
    explicit TComponentRef(TComponent* component = nullptr);
    ~TComponentRef() override;

    TComponent* Get() const noexcept { return component_; }
    explicit operator bool() const noexcept { return component_ != nullptr; }
    // Refers to another component (or none).
    void Reset(TComponent* component);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TComponent* component_ = nullptr;
};
