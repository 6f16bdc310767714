/*
 * Connects a program window and its data module to a TQBEForm. The constructor builds the dialog's
 * context from the window's SQL dialect, date settings and combo boxes and the caller's scheme
 * events, then prepares the dialog with the main dataset. Run shows the dialog, RunScheme replays
 * a scheme stored in cdsSaveCondition without showing it, and SchemeNames reloads that dataset;
 * Run and RunScheme both pass the limit to the server through SendTopRow once a condition is
 * produced. The runner holds references to the window and the data module, so both must outlive
 * it.
 */
#include "src/query/QBERunner.h"

#include "platform/core/Automation.h"
#include "platform/core/Strings.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"
#include "platform/vcl/DBComboBox.h"
#include "src/data/BaseCD.h"
#include "src/forms/RadicalCF.h"
#include "src/language/CodeConverter.h"
#include "src/query/QvQBEForm.h"
#include "src/server/Brokers.h"

TQBERunner::TQBERunner(TfrmRadical& window, TdmBase& dataModule, TQBESchemeEvents events)
    : window_(window), dm_(dataModule) {
    TQBEContext context;
    context.OnSchemesChanged = std::move(events.Changed);
    context.OnSchemeRenamed = std::move(events.Renamed);
    context.DataModule = &dm_;
    context.SqlType = window_.SqlType;
    context.DateFormatType = window_.DateFormatType;
    context.DateSeparator = window_.DateSeparator;
    TfrmRadical* owner = &window_;
    // The pick list of a field is the items of the first data-aware combo box on the window whose
    // DataField matches the field name case-insensitively and has items; with none, the field gets
    // no pick list.
    context.HeadPickList = [owner](const TField& field) -> const TStrings* {
        for (int i = 0; i < owner->ComponentCount(); ++i)
            if (auto* combo = dynamic_cast<TwwDBCustomComboBox*>(owner->Components(i));
                combo && SameText(combo->DataField(), field.FieldName()) && combo->Items()->Count() > 0)
                return combo->Items();
        return nullptr;
    };
    // The window is the dialog's owner, so the dialog is freed with the window.
    dialog_ = NewForm<TQBEForm>(&window_, context);
    // The limit box is hidden for every dialect other than 0.
    dialog_->Prepare(dm_.cdsMain, dm_.MainTable, window_.SqlType != 0, dm_.ExtraColumns(), dm_.KeyFields());
}

void TQBERunner::SendTopRow() {
    // The limit reaches the server only in dialect 0 and only when the application server is a
    // dispatch interface.
    if (window_.SqlType == 0 && dm_.AppServer.IsDispatch()) dm_.AppServer.Call("SetTopRow", dialog_->GetTopRows());
}

TQBERun TQBERunner::Run() {
    TBrokers* brokers = window_.Brokers();
    // The system value is applied before each showing; a value that is not a plain count leaves
    // the current limit.
    if (brokers) dialog_->SetTopRowsFromSysValue(brokers->SysParams.Values("SYS151"));
    const TQBEModel::TResult result = dialog_->Execute();
    // A cancelled dialog answers not accepted, and SetTopRow is not called.
    if (!result.Accepted) return {};
    SendTopRow();
    return {true, result.Where, result.Order};
}

TQBERun TQBERunner::RunScheme(const std::string& caption) {
    TBrokers* brokers = window_.Brokers();
    TClientDataSet* schemes = dm_.cdsSaveCondition;
    // The scheme dataset is opened by SchemeNames; while it is closed, or without a broker, no
    // scheme is run.
    if (!brokers || !schemes->Active()) return {};
    // The menu caption is converted to the program's text so it matches the stored name; the
    // program ID is upper-cased as LoadTable receives it.
    const std::string name = window_.QvConverter()->UIToProgram(Variant(caption)).AsString();
    if (!schemes->Locate("NCONDITION;CREATOR;PROGRAMME",
                         Variant::ArrayOf({name, brokers->UserID, UpperCase(brokers->ProgramID)})))
        return {};
    const int page = static_cast<int>(schemes->FieldByName("ActivePage")->AsInteger());
    // The stored ActivePage chooses which page the scheme text is read into; text that cannot be
    // read gives not accepted.
    if (!dialog_->RestoreScheme(page, schemes->FieldByName("VCONDITION")->AsString())) return {};
    const TQBEModel::TResult result = dialog_->ApplyScheme();
    SendTopRow();
    return {true, result.Where, result.Order};
}

std::vector<std::string> TQBERunner::SchemeNames() {
    std::vector<std::string> names;
    TBrokers* brokers = window_.Brokers();
    if (!brokers || !dm_.AppServer.IsDispatch()) return names;
    // LoadTable asks the server for this user's and program's schemes; closing and reopening the
    // dataset then reads them.
    dm_.AppServer.Call("LoadTable", Variant::ArrayOf({brokers->UserID, UpperCase(brokers->ProgramID)}));
    TClientDataSet* schemes = dm_.cdsSaveCondition;
    schemes->Close();
    schemes->Open();
    for (schemes->First(); !schemes->Eof(); schemes->Next())
        names.push_back(window_.QvConverter()->DBToUI(schemes->FieldByName("NCONDITION")->AsVariant()).AsString());
    return names;
}
