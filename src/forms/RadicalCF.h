#pragma once
// `TfrmRadical`: the base class of every program window. It takes the session
// from the host controller (or makes up a development session when started
// without a host), derives its program id from the module file name, owns the
// broker, loads the client configuration, the system values and the user's
// rights, composes its caption, and handles the keys every program shares: F1
// help, the F2/F3/F4/F11 lookups, Enter as Tab and Ctrl+Alt+V for the module
// file's properties. It keeps what the controller hands over (condition, open
// mode and value, command flags) and the results it hands back.
//
// Lookups: F2, F3, F4 and F11 run LookupF2/F3/F4/F11 on the focused control;
// the private messages 1034 to 1037 (F2Button.h) run them on the control in
// their LParam once the current event is over. A lookup combo box of the
// extension package learns how its lookup opens through GetBaseClassParam
// (the broker captures the parameters, LookupState 1) and hands the chosen row
// back through SetReturn (the broker answers with it, LookupState 2).
//
// Handlers are bound by name in the definition step: OnCreate FormCreate,
// OnShow FormShow, OnClose FormClose, OnDestroy FormDestroy, OnKeyDown
// FormKeyDown, OnKeyPress FormKeyPress, OnPaint FormPaint, OnResize
// FormResize. A subclass creates its data module (DataModuleClass) in its own
// FormCreate and then calls this one.
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>

#include "src/forms/QVForm.h"
#include "src/server/Brokers.h"

class TDataModule;
class TDataSource;
class TField;
class TToolBar;

// The interaction parameter object of a lookup combo box: what
// GetBaseClassParam fills in for it.
struct TInteraParam {
    using TConvert = std::function<void(Variant& value)>;   // converts in place
    Variant LookupParams;            // the parameter array the lookup window would get
    int DateFormatType = 1;
    std::string DateSeparator;
    bool FirstGroupOpen = false;     // first guarded control group (rights 32 or 34)
    bool SecondGroupOpen = false;    // second guarded control group (rights 33 or 35)
    uint8_t LookupFlag = 0;
    TConvert ProgramToUI;            // program text for display
    TConvert DBToUI;                 // database text for display
    std::string Caption;             // the window's caption
    std::string UICodePage;
};

// What a lookup combo box hands back: the lookup's answer, an array of chosen
// rows (each an array of values), as the lookup window gives it.
struct TInteraResult {
    Variant Rows;
};

// The value-pick dialog (codes, descriptions; each an array or a single value)
// shown modally with `owner` as owner: true when the user confirmed, with
// `text` set to the cell the user ended on.
using TValuePickDialog =
    std::function<bool(TCustomForm* owner, const Variant& codes, const Variant& descriptions, std::string& text)>;
// Installs the dialog PickFromList shows; without one PickFromList shows nothing.
void SetValuePickDialog(TValuePickDialog dialog);

// Asked to repaint the host window at once (by its native handle) when a
// hosted window moves or is resized; the shell installs it.
using THostRepaint = std::function<void(intptr_t hostWindow)>;
void SetHostRepaint(THostRepaint repaint);

class TfrmRadical : public TQVForm, public IBrokersOwner {
    VELMORA_CLASS(TfrmRadical)
public:
    explicit TfrmRadical(TComponent* owner);
    ~TfrmRadical() override;

    // ---- members, in the order the framework declares them ----
    int DateFormatType = 1;        // SYS001; 1 when missing or not a number
    std::string DateSeparator;     // SYS002
    std::string ResultText;        // returned by the controller's GetFormText
private:
    std::bitset<64> rights_;       // the user's rights for this program (ParseRights)
public:
    uint16_t CommandFlags = 511;   // 9 bits: 1 add, 2 edit, 4 query, 8 delete, 16 print; the host only clears
    TDataModule* DataModule = nullptr;   // created by the subclass, owned by the window
    uint8_t SqlType = 0;           // the application server's SQL dialect
    Variant HostContext;
    std::string Condition;
    Variant ConditionParam;
    uint8_t OpenMode = 0;
    std::string ReportSection;     // the key of the per-user print settings
    intptr_t HostWindow = 0;       // the shell window's native handle
    std::string GroupList;         // server data GROUP_LIST
private:
    TBrokers* brokers_;
public:
    Variant OpenValue;
    Variant ReturnValue;
    int32_t ReturnCode = 0;
    std::string ProfilePath;       // the user's profile folder (client configuration)
    std::string ClientIniPath;     // the client configuration file
    std::string CreateGifBeforeSendEF;
private:
    std::string modulePath_;
public:
    std::string ControlRights;     // server data EX_POWER
private:
    uint8_t lookupState_ = 0;
public:
    uint8_t LookupFlag = 0;        // passed to lookup combo boxes
    bool CloseOnPaint = false;     // the start without a host failed: close on the first paint
private:
    Variant lookupParams_;
    Variant lookupReturn_;

public:
    // ---- overridable operations, in slot order ----
    // Move the focus to the control unless it is a grid, sits in one or cannot
    // take the focus. Record windows look the control's field up.
    virtual void LookupF2(uint16_t& key, TWinControl* control);
    virtual void LookupF3(uint16_t& key, TWinControl* control);
    virtual void LookupF4(uint16_t& key, TWinControl* control);
    virtual void LookupF11(uint16_t& key, TWinControl* control);
    // Runs at the end of FormShow; empty here (the record windows' show step).
    virtual void AfterShow();
    // Empty and called nowhere; keeps the place of later windows' operations.
    virtual void ReservedHook();
    // Runs near the end of OpenProgram; empty here.
    virtual void ApplyRights();
    // SYS001/SYS002, then the data module: broker handed over, ConnectServer;
    // once connected: user group, ParseRights, date settings, SqlType.
    virtual void LoadUserRights();
    // ProfilePath, ClientIniPath and CreateGifBeforeSendEF from the client
    // configuration, read once.
    virtual void LoadConfig();
    // Starts another program through the work center (options [0, 0, empty],
    // failures shown); the work center's code.
    virtual int RunProgram(const std::string& programId, const std::string& parameter);
    // The display name of a program (the broker's).
    virtual std::string GetProgramTitle(const std::string& programId);
    // Empty here; record windows read their required fields.
    virtual void LoadRequiredFields();
    // Empty and called nowhere here; the single-table window's slot.
    virtual void SingleTableHook();
    // Opens the program with the session parameter array [user, company,
    // database, host window, host context] in the 14 steps of the program
    // start (see the .cpp). True when it opened; errors of the steps reach the
    // caller. A hosted start with fewer than five elements shows E/000038 and
    // closes the window once the current event is over; missing or mistyped
    // elements read as empty.
    virtual bool OpenProgram(const Variant& params);
    // Refreshes the enabled commands after CommandFlags changed; empty here.
    virtual void ApplyCommandFlags();
    // The class of data module the subclass creates: the plain data module here.
    virtual const TClassInfo& DataModuleClass() const;

    // ---- session ----
    TBrokers* Brokers() const noexcept { return brokers_; }
    const std::string& ModulePath() const noexcept { return modulePath_; }
    void SetModulePath(const std::string& path) { modulePath_ = path; }
    // Hosted: ModulePath names a library (not ".exe"); without ModulePath, the running
    // executable's name contains "KESTRIN" (otherwise ModulePath becomes that name).
    bool IsHosted();
    // The module file name up to the last digit before its first ".", upper-cased:
    // "TOVI58.dll" and "TOVI58A.dll" give "TOVI58"; no digit gives "".
    std::string ProgramId() const;

    // ---- rights ----
    const std::bitset<64>& Rights() const noexcept { return rights_; }
    // The rights every window starts with: elements 0..14 and 22..59.
    static std::bitset<64> InitialRights();
    // Reads the user's rights from the server's power data (comma-separated
    // items; see the table in the .cpp) and keeps the group list and the
    // control rights. Empty power data gives {15..29} and message E/000004.
    void ParseRights(const std::string& powerData, const std::string& groupList, const std::string& controlRights);

    // ---- help ----
    // F1: the work center's help for the program's topic (nothing for a program
    // id whose 4th character is not I, Q, A or M).
    void ShowHelp();
    // topic + "0000", or the focused control's own help keyword, or topic +
    // "1" + the column number of the focused control's field of cdsMain
    // ("2" + column inside a grid).
    virtual std::string HelpTopic(const std::string& topic);

    // ---- lookups ----
    // Opens the lookup window for `field` (see the .cpp) and fills the fields of
    // `fieldList` (the field itself when empty) from the chosen rows; several rows
    // become several posted records and a new one. Errors are logged with
    // "Class RadicalCF-461" and raised again.
    void FillFromLookup(TField* field, const std::string& table, const std::string& kind, const Variant& parameter,
                        const std::string& fieldList);
    // The phrase the user picks for the field's text, put into the field.
    void LookupPhrase(TField* field);
    // Only while no lookup is captured or replayed: the value-pick dialog with
    // the two columns; `text` becomes the answer when the user confirms.
    void PickFromList(const Variant& codes, const Variant& descriptions, std::string& text);
    // Points every component whose "DataSource" names a data source of the
    // same name as `dataSource` at `dataSource`.
    void RebindDataSources(TDataSource* dataSource);
    // Places the tool bar's visible buttons left to right without gaps.
    void ArrangeToolButtons(TToolBar* toolBar);

    // ---- conversions, forwarded to QvConverter ----
    Variant ConvertValue(int direction, const Variant& value) const;
    Variant DBToUI(const Variant& value) const;
    Variant ProgramToUI(const Variant& value) const;
    Variant UIToProgram(const Variant& value) const;

    // ---- published: the lookup combo boxes' calls ----
    void GetBaseClassParam(TWinControl* control, TInteraParam& param);
    void SetReturn(TWinControl* control, const TInteraResult& result);

    // ---- handlers ----
    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void FormDestroy(TObject* sender);
    void FormKeyDown(TObject* sender, uint16_t& key, TShiftState shift);
    void FormKeyPress(TObject* sender, char32_t& key);
    void FormPaint(TObject* sender);
    void FormResize(TObject* sender);

    void WndProc(TMessage& message) override;
    void SetBounds(int left, int top, int width, int height) override;

    // ---- the broker's view of the window ----
    uint8_t LookupState() const override { return lookupState_; }
    void SetLookupState(uint8_t state) { lookupState_ = state; }
    const Variant& LookupParams() const noexcept { return lookupParams_; }
    void SetLookupParams(const Variant& params) override { lookupParams_ = params; }
    const Variant& LookupReturn() const override { return lookupReturn_; }
    void SetLookupReturn(const Variant& rows) { lookupReturn_ = rows; }
    bool HasRight(int element) const override;
    std::string UICodePage() const override { return TQVForm::UICodePage(); }
    std::string SysCodePage() const override { return TQVForm::SysCodePage(); }
    uint8_t UIConvertMode() const override { return TQVForm::UIConvertMode(); }
    std::string ProgramTextToUI(const std::string& text) const override;
    std::string WindowCaption() const override { return Caption(); }
    intptr_t WindowHandle() const override { return Handle(); }
    // Runs after every message the broker shows; nothing here.
    void AfterMessage() override {}

private:
    // The start without a host: work center, development session, OpenProgram.
    void StartStandAlone();
    // Ctrl+Alt+V: the properties of the module file.
    void ShowModuleProperties();
    void RepaintHost() const;
};
