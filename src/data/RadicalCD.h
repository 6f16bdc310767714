#pragma once
// `TdmRadical`: the root of every program's data module. It holds the two
// connections to the application server (`MIDAS` for "TessmarS.Class1",
// `scLookUpData` for the lookup server "PikvaloS.Class1"), the settings the
// window shares with its data (date order and separator, the broker, today's
// server date), the audit stamp and the saving of a dataset's changes, and the
// field format handlers that program data modules attach to their fields:
// edit masks, display (get-text), input (set-text) and validation handlers per
// kind of value, lookups on entry and checks of codes against the server.
//
// Storage forms the handlers read and write: dates "YYYYMMDD" (or date
// fields), year-months "YYYYMM", month-days "MMDD", years "YYYY", times "HHMM",
// durations as whole seconds, percentages as fractions. DateFormatType is the
// date order (1 year-month-day, 2 month-day-year, 3 day-month-year, 4 and 5
// years counted from 1912 with at least 2 or 3 digits); of DateSeparator only
// the first character counts.
//
// Ownership: the window creates the data module (owned by the window) and
// hands it its broker (`Brokers`, not owned) before ConnectServer. Everything
// runs on the window's thread; remote calls block.
//
// Failures: validation handlers show their message through the broker
// (kind "E") and raise the silent abort (EAbort); the handlers that parse
// texts fall back to the documented default; day, month and time checks let
// EConvertError through.
#include <string>

#include "platform/classes/DataModule.h"
#include "platform/core/Variant.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/SocketConnection.h"

class TBrokers;
class TCodeConverter;
class TDataSet;
class TField;

class TdmRadical : public TDataModule {
    VELMORA_CLASS(TdmRadical)
public:
    explicit TdmRadical(TComponent* owner);
    ~TdmRadical() override;

    // ---- components, in the order of the module's definition ----
    TSimpleObjectBroker* const SOB;         // never used: connecting sets no object broker
    TSocketConnection* const MIDAS;         // the application server; callbacks off
    TClientDataSet* const cdsSaveCondition; // saved query schemes, provider "pvdConSave", index "Index1"
    TSocketConnection* const scLookUpData;  // the lookup server "PikvaloS.Class1", callbacks off

    // ---- members, in order ----
    int DateFormatType = 1;         // the window copies its SYS001 here
    std::string DateSeparator;      // SYS002
    bool ConnectFlag = true;        // sent with Connect
    std::string Today;              // "YYYYMMDD", the server's date (RefreshToday)
    Variant AppServer;              // the server object of MIDAS once connected
    TBrokers* Brokers = nullptr;    // the window's broker, set before ConnectServer
    // A field whose text "2" makes the barcode entry look the text up as a
    // packing barcode first; none unless a program sets one.
    TField* BarCodeTypeField = nullptr;

    // ---- overridable operations, in slot order ----
    // Runs while a new record of the main dataset gets its values; empty here.
    virtual void NewRecordHook();
    // Stamps the audit fields of the dataset's current record (see the .cpp):
    // inserting: COMPANY, CREATOR, CREATE_DATE, USR_GROUP and FLAG "-1";
    // editing: MODIFIER, MODI_DATE and FLAG -((FLAG + 1) mod 1000). A record
    // whose FLAG is already negative was stamped and is left alone. Raises
    // EDatabaseError when the dataset has no FLAG field.
    virtual void StampAudit(TDataSet* dataSet);
    // Opens the main dataset; false here (TdmBase opens cdsMain).
    virtual bool OpenMainData();
    // Connects MIDAS to the configured server (in-process for the loopback
    // address, over the network otherwise), calls Connect with the broker's
    // session and SvrData, then ConnectLookupServer, OpenMainData and
    // OpenOtherDatasets. True when Connect answered 0; false without a
    // configured server address, when the server gives no automation object
    // or Connect refuses. Network errors propagate.
    virtual bool ConnectServer();
    // Connects scLookUpData to the address and port of MIDAS the same way.
    virtual void ConnectLookupServer();
    // Normalises the change counters, posts a pending change and applies the
    // dataset's changes with no error allowed; true when none was rejected.
    // An error raised by the apply is written to the alert log and raised again.
    // Raises EDatabaseError when the dataset has no FLAG field.
    virtual bool SaveData(TDataSet* dataSet);
    // Opens every closed client dataset of the module that names a provider.
    virtual void OpenOtherDatasets();

    // ---- audit ----
    // Makes every negative FLAG of the current record (and, with walkAll, of
    // every record of a nested dataset) positive, nested datasets first, with
    // the dataset events held back. Raises EDatabaseError without FLAG.
    void NormaliseFlags(TDataSet* dataSet, bool walkAll);
    // Today := the server's WhatIs("TODAY"), or the local date when the call
    // fails; nothing without a server object.
    void RefreshToday();
    // Gives the audit fields of the dataset their labels (language file of
    // "TdmRadical", else the built-in Chinese) and the two dates the
    // date-time display handler.
    void SetAuditLabels(TDataSet* dataSet);
    // True for COMPANY, CREATOR, USR_GROUP, CREATE_DATE, MODIFIER, MODI_DATE
    // and FLAG, compared without regard to case.
    static bool AuditFieldName(const std::string& name);

    // ---- edit masks and number formats (each fills the text given) ----
    void TimeFieldEditMask(std::string& mask) const;      // "99:99;1; "
    void DayFieldEditMask(std::string& mask) const;       // "99;1; "
    void MonthFieldEditMask(std::string& mask) const;     // "99;1; "
    void PercentFieldEditMask(std::string& mask) const;   // "###.##%;1; "
    void SecondFieldEditMask(std::string& mask) const;    // "9999:99:99;1; "
    void DateFieldEditMask(std::string& mask) const;
    void YMFieldEditMask(std::string& mask) const;
    void MDFieldEditMask(std::string& mask) const;
    void YearFieldEditMask(std::string& mask) const;
    // 0: "#,##0.#######"; 1..11 (more counts as 11): "#,##0." and that many
    // "0"; a negative count leaves the text unchanged.
    void NumberFieldDisplayFormat(std::string& format, int digits) const;
    void NumberFieldEditFormat(std::string& format) const;   // "##0.#######"

    // ---- display and input handlers (signatures of TField's events) ----
    void TimeFieldGetText(TField* sender, std::string& text, bool displayText);
    void TimeFieldSetText(TField* sender, const std::string& text);
    void DayFieldSetText(TField* sender, const std::string& text);
    void MonthFieldSetText(TField* sender, const std::string& text);
    void DateFieldGetText(TField* sender, std::string& text, bool displayText);
    void DateFieldSetText(TField* sender, const std::string& text);
    void DateTimeFieldGetText(TField* sender, std::string& text, bool displayText);
    void MDFieldGetText(TField* sender, std::string& text, bool displayText);
    void MDFieldSetText(TField* sender, const std::string& text);
    void YMFieldGetText(TField* sender, std::string& text, bool displayText);
    void YMFieldSetText(TField* sender, const std::string& text);
    void YearFieldGetText(TField* sender, std::string& text, bool displayText);
    void YearFieldSetText(TField* sender, const std::string& text);
    void PercentFieldGetText(TField* sender, std::string& text, bool displayText);
    void PercentFieldSetText(TField* sender, const std::string& text);
    void SecondFldGetText(TField* sender, std::string& text, bool displayText);
    void SecondFldSetText(TField* sender, const std::string& text);
    // Program text for display and back (the window's code converter).
    void DOGetText(TField* sender, std::string& text, bool displayText);
    void DOSetText(TField* sender, const std::string& text);

    // ---- validation handlers (only while the dataset edits or inserts) ----
    void TimeFieldValidate(TField* sender);    // "100187"
    void DayFieldValidate(TField* sender);     // "000005"
    void MonthFieldValidate(TField* sender);   // "100002"
    void DateFieldValidate(TField* sender);    // "000005"
    void MDFieldValidate(TField* sender);      // "000005"
    void YMFieldValidate(TField* sender);      // "200820" year, "100002" month

    // ---- lookups on entry ----
    void BarCodeFieldSetText(TField* sender, const std::string& text, const Variant& values = {},
                             const std::string& kind = "63", const std::string& table = "INVMB");
    void CustomerFieldSetText(TField* sender, const std::string& text);
    void ProviderFieldSetText(TField* sender, const std::string& text, const std::string& kind);
    void CostFieldSetText(TField* sender, const std::string& text, const Variant& values = {},
                          const std::string& kind = "66", const std::string& table = "ACTMA");

    // ---- value checks against tables ----
    // True when the field is empty or the validator finds its value; otherwise
    // by message kind: "E" shows E/000001 and aborts, "W" asks W/000004 and
    // aborts unless answered OK (then false), any other kind gives false.
    bool CheckFieldValue(TField* field, const std::string& table, const std::string& messageKind, Variant& result,
                         const Variant& values = {}, const std::string& kind = {});
    // CheckFieldValue, then while editing: an empty field clears the fields of
    // the comma list, a found row fills them in order.
    bool CheckFieldAndFill(TField* field, const std::string& table, const std::string& messageKind,
                           const Variant& values, const std::string& fieldList, const std::string& kind = {});
    bool CheckFieldSilently(TField* field, const std::string& table, Variant& result, const Variant& values = {},
                            const std::string& kind = {});
    // rows: element 0 the number n of returned elements, elements 1..n those elements.
    bool QueryFieldValues(TField* field, const std::string& table, Variant& rows, const Variant& values = {},
                          const std::string& kind = {});

    // Gives every text field of every client dataset of the module the code
    // conversion handlers (unless it has its own) and converts every display
    // label for the interface.
    void InstallTextConversion();

protected:
    // The window's code converter ("QvConverter" of the owner), or nullptr.
    TCodeConverter* Converter() const;
    std::string ProgramToUI(const std::string& text) const;
    std::string UIToProgram(const std::string& text) const;
    // Opens every closed client dataset of the module that names a provider,
    // but `skip`.
    void OpenClosedDataSets(const TDataSet* skip);
    // Shows the broker's message of kind "E" and raises the silent abort.
    [[noreturn]] void Reject(const std::string& code) const;

private:
    // The server object of a connection: created in-process for the loopback
    // address, else opened over the network.
    static void Attach(TSocketConnection* connection, const std::string& progId);
    // Stores the typed text (converted for the program) into the field.
    void StoreTyped(TField* field, const std::string& text);
    // Steps 3-5 of the lookups on entry.
    void LookupAndStore(TField* field, const std::string& text, const std::string& table, const std::string& kind,
                        Variant values);
};
