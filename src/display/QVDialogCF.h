#pragma once
// `TfrmQVDialog`: the base of the framework's small modal dialogs. A dialog
// belongs to a program window (its owner) and works with that window's session:
// it takes the window's broker, date-format setting (SYS001) and date
// separator (SYS002) and, at first, its caption. Its texts are converted for
// the interface's code page once, when it is created.
//
// Keys (key preview): Enter moves to the next control, except in a memo or a
// grid; F2, F3 and F4 run LookupF2/F3/F4 on the active control. The private
// messages 1034, 1035 and 1036 (F2Button.h) run the same operations on the
// control in their LParam, so that a control (the range panel's open buttons)
// can ask its dialog for the lookup.
//
// Showing: after the base window's show, when either conversion mode is not
// 0, every data-bound combo box among the dialog's components after the first
// whose data source has a dataset, whose data field is set and which has a
// selected item shows the display part (before the tab) of that item.
//
// Handlers bound in the definition: OnCreate FormCreate, OnShow FormShow,
// OnKeyDown FormKeyDown, OnKeyPress FormKeyPress.
#include <cstdint>
#include <string>

#include "src/forms/QVForm.h"

class TBrokers;

class TfrmQVDialog : public TQVForm {
    VELMORA_CLASS(TfrmQVDialog)
public:
    // Raises EInvalidOperation when `owner` is not a program window (TfrmRadical).
    explicit TfrmQVDialog(TComponent* owner);

    // The owner window's broker (owned by that window).
    TBrokers* Brokers() const noexcept { return brokers_; }
    int DateFormatType() const noexcept { return dateFormatType_; }
    const std::string& DateSeparator() const noexcept { return dateSeparator_; }

    // ---- overridable: the lookups of a descendant ----
    // Each gives the control the focus again when it can take it.
    virtual void LookupF2(uint16_t& key, TWinControl* control);
    virtual void LookupF3(uint16_t& key, TWinControl* control);
    virtual void LookupF4(uint16_t& key, TWinControl* control);

    // ---- handlers ----
    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
    void FormKeyDown(TObject* sender, uint16_t& key, TShiftState shift);
    void FormKeyPress(TObject* sender, char32_t& key);

    void WndProc(TMessage& message) override;

private:
    // Enter goes to the next control here (not in a memo or a grid).
    bool EnterMovesOn() const;
    // F2, F3 or F4 for the control; other keys do nothing.
    void RunLookup(uint16_t& key, TWinControl* control);

    TBrokers* brokers_ = nullptr;
    int dateFormatType_ = 1;
    std::string dateSeparator_;
};
