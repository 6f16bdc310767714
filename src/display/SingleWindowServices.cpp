/*
 * Connects the single-table window's seams to the dialogs above its library. Query dialogs are
 * made per window and tracked in a static list of component references, so that a scheme restore
 * can find the dialog whose model it was given. Colour management is made on demand as a component
 * of the window and found again by the name "ColorRules" in each colour seam call. Install sets
 * all four seams, and Uninstall empties them and the dialog list.
 */
#include "src/display/SingleWindowServices.h"

#include <memory>
#include <vector>

#include "platform/classes/ComponentRef.h"
#include "platform/core/Exception.h"
#include "platform/core/ScopeGuard.h"
#include "platform/db/ClientDataSet.h"
#include "src/controls/FDBGrid.h"
#include "src/display/OptionsCF.h"
#include "src/display/QvColorQBE.h"
#include "src/display/libColormanage.h"
#include "src/forms/SingleCF.h"
#include "src/lib/LibSys.h"
#include "src/query/QBERunner.h"
#include "src/query/QvQBEForm.h"
#include "src/server/Brokers.h"

namespace {

// The query dialogs made for windows, so that a scheme given with a model
// reaches the dialog around it. A dialog freed with its window leaves an empty
// reference, dropped at the next look-up.
std::vector<std::unique_ptr<TComponentRef>>& QueryDialogs() {
    // A function-local static, so the list exists on first use.
    static std::vector<std::unique_ptr<TComponentRef>> dialogs;
    return dialogs;
}

void DropFreedDialogs() {
    // A reference whose dialog was freed tests false. Removing these first keeps the static_cast
    // in the look-up from reaching a freed dialog.
    std::erase_if(QueryDialogs(), [](const std::unique_ptr<TComponentRef>& ref) { return !*ref; });
}

TQBEForm* DialogOfModel(const TQBEModel& model) {
    DropFreedDialogs();
    for (const auto& ref : QueryDialogs())
        if (auto* dialog = static_cast<TQBEForm*>(ref->Get()); &dialog->Model() == &model) return dialog;
    return nullptr;
}

TCustomForm* CreateQueryDialog(TfrmSingle& window, TQBEModel*& model) {
    TdmBase* dm = window.BaseData();
    // Without a data module, no dialog is made and the caller gets null with `model` untouched.
    if (!dm) return nullptr;
    TQBESchemeEvents events;
    // Saving or deleting a scheme (Changed) and renaming one (Renamed) both rebuild the window's
    // scheme menu. The window is captured by reference.
    events.Changed = [&window] { window.BuildSchemeMenu(); };
    events.Renamed = [&window](const std::string&, const std::string&) { window.BuildSchemeMenu(); };
    // The runner is local; only the dialog it prepares is kept, through the reference pushed
    // below.
    const TQBERunner runner(window, *dm, std::move(events));
    TQBEForm& dialog = runner.Dialog();
    DropFreedDialogs();
    QueryDialogs().push_back(std::make_unique<TComponentRef>(&dialog));
    // An out parameter: the caller receives the dialog's model along with the dialog.
    model = &dialog.Model();
    return &dialog;
}

void RestoreScheme(TQBEModel& model, int activePage, const std::string& schemeText) {
    TQBEForm* dialog = DialogOfModel(model);
    if (!dialog) return;
    // An unreadable scheme text shows the dialog's error line, and the EAbort stops the current
    // command.
    if (!dialog->RestoreScheme(activePage, schemeText)) {
        dialog->MsgDlg(dialog->MessageLine(kQBEOpenFailed), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        throw EAbort("");
    }
    // The window applies the scheme through the model: the dialog's pages go
    // into it first.
    dialog->DoCondition();
}

// ---- colour management ----

TColorManagement* ColorsOf(const TfrmSingle& window) {
    // Null when the window has no component by that name, or when that component is not a
    // TColorManagement.
    return dynamic_cast<TColorManagement*>(window.FindComponent("ColorRules"));
}

TColorManagement* CreateColors(TfrmSingle& window) {
    // Made once per window: a later call returns the existing component.
    if (TColorManagement* colors = ColorsOf(window)) return colors;
    TdmBase* dm = window.BaseData();
    TBrokers* brokers = window.Brokers();
    // Without a data module or brokers, no colour management is made and Load reports false.
    if (!dm || !brokers) return nullptr;
    TColorManagement::TEnvironment environment;
    environment.Brokers = brokers;
    environment.ProgramId = brokers->ProgramID;
    environment.Converter = window.QvConverter();
    environment.MainData = dm->cdsMain;
    environment.ColorData = dm->cdsMainColor;
    environment.KeyList = dm->KeyFields();
    environment.Reload = [&window, dm](const std::string& where) {
        // For SqlType 0 with a dispatch server, the row limit is sent first: the query model's top
        // rows, or 500 when there is no model.
        if (window.SqlType == 0 && dm->AppServer.IsDispatch())
            dm->AppServer.Call("SetTopRow", Variant(window.QueryModel ? window.QueryModel->GetTopRows() : 500));
        // The filter narrows the last query, not the last filter: the query's
        // condition stays the window's current one.
        const TScopeGuard keepQuery([&window, query = window.CurrentWhere] { window.CurrentWhere = query; });
        // OpenMain may change CurrentWhere. The guard puts back the value captured above when the
        // lambda leaves, also when leaving by exception.
        window.OpenMain(dm->cdsMain, where, window.CurrentOrder);
    };
    environment.LastWhere = [&window] { return window.CurrentWhere; };
    // Created with the window as its owner, with the environment moved in.
    return new TColorManagement(&window, std::move(environment));
}

bool LoadColors(TfrmSingle& window, TPopupMenu* menu) {
    TColorManagement* colors = CreateColors(window);
    if (!colors || !menu) return false;
    try {
        // Load fills the given popup menu from the rules. A rule document that cannot be read
        // comes back as EColorManageError.
        return colors->Load(*menu);
    } catch (const EColorManageError& e) {
        // A broken rule document costs the colours, never the window.
        WriteAlertLog("SingleWindowServices-Colors", e.what(), "D");
        return false;
    }
}


TColorFilter MakeColorFilter() {
    TColorFilter filter;
    filter.Load = LoadColors;
    filter.Run = [](TfrmSingle& window) {
        TColorManagement* colors = ColorsOf(window);
        // Without colour management, the dialog counts as cancelled.
        return colors ? colors->RunDialog() : TColorDialogEnd::Cancelled;
    };
    filter.Filter = [](TfrmSingle& window) {
        if (TColorManagement* colors = ColorsOf(window)) colors->Filter();
    };
    filter.CellColors = [](TfrmSingle& window, TField* field, TFont* font, TBrush* brush) {
        if (TColorManagement* colors = ColorsOf(window); colors && field && font && brush)
            colors->CellColors(*field, *font, *brush);
    };
    filter.RowMessage = [](TfrmSingle& window, int x, int y) {
        TColorManagement* colors = ColorsOf(window);
        // No colour management gives an empty hint.
        return colors ? colors->HintAt(x, y) : std::string();
    };
    filter.Reset = [](TfrmSingle& window) {
        if (TColorManagement* colors = ColorsOf(window)) colors->Reset();
    };
    // Clearing the record resets the colours in the same way as Reset.
    filter.ClearRecord = filter.Reset;
    filter.TakeRecord = [](TfrmSingle& window, TDataSet*) {
        if (TColorManagement* colors = ColorsOf(window)) colors->ApplyRecord();
    };
    return filter;
}

}  // namespace

void InstallSingleWindowServices() {
    SetQueryDialogFactory(CreateQueryDialog);
    SetSchemeRestorer(RestoreScheme);
    SetOptionsDialog([](TfrmSingle& window, TUserOptions& options) { return ExecuteOptions(window, options); });
    // A fresh set of colour callbacks; each one looks up the window's colour management on every
    // call, so a window without it gets no colours.
    SetColorFilter(MakeColorFilter());
}

void UninstallSingleWindowServices() {
    SetQueryDialogFactory(nullptr);
    SetSchemeRestorer(nullptr);
    SetOptionsDialog(nullptr);
    SetColorFilter({});
    // Only the references are dropped; the dialogs themselves are not freed here.
    QueryDialogs().clear();
}
