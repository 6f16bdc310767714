// The single-table window's print commands: print and preview (the program
// window's PrintRecord does the printing), the voucher-format menus with this
// machine's default format per document type and record key ("UserDef.ini"),
// and batch print over the rows picked in the selection column.
#include "platform/core/ScopeGuard.h"
#include "platform/core/Strings.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/ToolBar.h"
#include "src/controls/ExtPage.h"
#include "src/controls/FDBGrid.h"
#include "src/data/SingleCD.h"
#include "src/forms/SingleCF.h"
#include "src/lib/LibRTTI.h"
#include "src/lib/LibStrs.h"
#include "src/lib/SqlLiteral.h"
#include "src/server/UserDefINI.h"

void TfrmSingle::miPrintClick(TObject*) {
    // Cleared here so that a flag left set does not turn a plain print into a preview.
    PrintPreview = false;
    PrintRecord();
}

void TfrmSingle::miPreviewClick(TObject*) {
    PrintPreview = true;
    // The guard clears the flag even when PrintRecord throws, so later prints are not previewed.
    const TScopeGuard back([this] { PrintPreview = false; });
    PrintRecord();
}

// With rebuild false, the menu is filled only while empty; later openings only re-tick the
// default.
void TfrmSingle::MenuItem1Click(TObject*) { BuildVoucherFormats(miVoucherFormats, false); }

void TfrmSingle::popPrintPopup(TObject*) { BuildVoucherFormats(miVoucherFormatsPrint, false); }

// Returns the value of the first key field in the current main record, e.g. "MB001" from "MB001,
// MB002". It is empty when there is no data module, the dataset is closed or the field is missing.
std::string TfrmSingle::VoucherFormatKey() {
    const TdmBase* dm = BaseData();
    if (!dm || !dm->cdsMain->Active()) return {};
    const TField* field = dm->cdsMain->FindField(Trim(GetField(dm->KeyFields(), ",", 1)));
    return field ? field->Text() : std::string();
}

void TfrmSingle::BuildVoucherFormats(TMenuItem* menu, bool rebuild) {
    if (!menu) return;
    const std::string section = UpperCase(ReportSection);
    if (rebuild || menu->Count() == 0) {
        menu->Clear();
        // The upper-cased section is matched against UPPER(NT001), so any format whose NT001 holds
        // the section matches, whatever its case. The first element of each answer row becomes the
        // caption.
        const Variant answer = Brokers()->CallCounter(
            "SimpleSQL", Variant::ArrayOf({Variant("select NT001,NT002 from WARRANT where UPPER(NT001) like " +
                                                   QuotedStr("%" + section + "%") + " order by NT002"),
                                           Variant("NT002"), Variant(Brokers()->DatabaseName), Variant("N")}));
        // Only a one-dimensional array answer is read; any other answer leaves the menu to the
        // placeholder below.
        if (answer.IsArray() && answer.DimCount() == 1)
            for (const Variant& row : answer.Elements()) {
                if (!row.IsArray() || row.Count() == 0) continue;
                auto* item = new TMenuItem(this);
                item->SetRadioItem(true);
                item->SetCaption(DBToUI(row[row.LowBound()]).AsString());
                // Falls back to the captured item when no sender is passed, so the click handler
                // always gets a menu item.
                item->OnClick = [this, item](TObject* sender) { MenuItemVoucherFormatClick(sender ? sender : item); };
                menu->Add(item);
            }
        // The placeholder is disabled and not a radio item, so the ticking loops below pass over
        // it.
        if (menu->Count() == 0) {
            auto* none = new TMenuItem(this);
            // "sQuery" also names the lookup-hint format of user-defined
            // fields: a language file that tells the two apart gives this
            // item its own "sNoFormat".
            std::string caption, shared;
            // The shared "sQuery" text, or its default, becomes the fallback for "sNoFormat".
            GetLangText("TfrmSingle", "sQuery", shared, true, "<无格式>");
            GetLangText("TfrmSingle", "sNoFormat", caption, false, shared);
            none->SetCaption(caption);
            none->SetEnabled(false);
            menu->Add(none);
        }
    }
    // All radio items are unticked first; then the first caption equal to the stored name is
    // ticked. "<New>" or a name with no match leaves none ticked.
    const std::string chosen = TUserDefIni().GetFormatName(section, VoucherFormatKey());
    for (int i = 0; i < menu->Count(); ++i) {
        TMenuItem* item = menu->Items(i);
        if (item->RadioItem()) item->SetChecked(false);
    }
    if (chosen == "<New>") return;
    for (int i = 0; i < menu->Count(); ++i)
        if (TMenuItem* item = menu->Items(i); item->RadioItem() && item->Caption() == chosen) {
            item->SetChecked(true);
            break;
        }
}

void TfrmSingle::MenuItemVoucherFormatClick(TObject* sender) {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (!item) return;
    std::string question;
    // A ticked item asks to cancel the default; an unticked one asks to set its caption as the
    // default.
    if (item->Checked())
        GetLangText("TfrmSingle", "sCancelDefaultFormat", question, true, "是否要取消本机默认格式?");
    else
        GetLangText("TfrmSingle", "sSetDefaultFormat", question, true, "将格式[%s]设为本机默认格式?");
    question = FormatMessage(question, {Variant(item->Caption())});
    // Any answer other than mrOk leaves both the tick and the file unchanged.
    if (Brokers()->ShowMessageByCode("W", "100079", {Variant(question)}, false) != mrOk) return;
    const bool ticked = !item->Checked();
    // The tick changes before the file is written, so the catch below must undo it.
    item->SetChecked(ticked);
    const std::string section = UpperCase(ReportSection);
    try {
        TUserDefIni defaults;
        if (ticked)
            defaults.SetFormatName(section, VoucherFormatKey(), item->Caption());
        else
            defaults.DeleteFormatName(section, VoucherFormatKey());
    } catch (const std::exception&) {
        // The tick shows what the file holds: put it back.
        if (ticked)
            BuildVoucherFormats(item->Parent(), false);
        else
            item->SetChecked(true);
        std::string text;
        GetLangText("TfrmSingle", "sUpdError", text, true, "更新失败!");
        Brokers()->ShowMessageByCode("E", "000032", {Variant(text)});
    }
}

// ---- batch print ----

void TfrmSingle::P1Click(TObject*) { UpdateBatchMenu(); }

void TfrmSingle::UpdateBatchMenu() {
    // Batch print needs direct print and the print button enabled and a report section. Selecting
    // also needs EditState 0, and the grid's selection column is shown under the same condition.
    miBBPrint->SetEnabled(miDirectPrint->Enabled() && btnPrint->Enabled() && !ReportSection.empty());
    const bool selecting = EditState() == 0 && miBBPrint->Enabled();
    miBBSelectAll->SetEnabled(selecting);
    miBBUnSelectAll->SetEnabled(selecting);
    if (TdmSingle* dm = SingleData()) dm->SetShowSelect(selecting);
}

void TfrmSingle::miBBSelectAllClick(TObject*) {
    TdmSingle* dm = SingleData();
    if (!dm) return;
    // Shows the browse page filling the client area before selecting. The dataset's events are
    // cleared while SelectAll walks the rows, so its handlers do not fire for each row. The guard
    // restores them even if SelectAll throws.
    pgHead->SetActivePage(tbsBrowse);
    pgHead->SetAlign(TAlign::alClient);
    const std::vector<TSavedEvent> scroll = SaveAndClearDataSetEvents(dm->cdsMain);
    const TScopeGuard restore([&] { RestoreDataSetEvents(dm->cdsMain, scroll); });
    gdHead->SelectAll();
}

void TfrmSingle::miBBUnSelectAllClick(TObject*) {
    gdHead->UnselectAll();
    gdHead->Invalidate();
}

void TfrmSingle::miBBPrintClick(TObject*) {
    TdmSingle* dm = SingleData();
    // With nothing picked, nothing prints.
    if (!dm || gdHead->SelectedList().empty()) return;
    TClientDataSet* main = dm->cdsMain;
    main->DisableControls();
    // The guard clears the selection and re-enables controls even when a PrintRecord call throws.
    const TScopeGuard resume([&] {
        gdHead->UnselectAll();
        main->EnableControls();
    });
    // The bookmarks are copied before the loop. Rows whose bookmarks are no longer valid are
    // skipped, and each print uses whatever PrintPreview holds.
    const std::vector<TBookmark> rows = gdHead->SelectedList();
    for (const TBookmark row : rows) {
        if (!main->BookmarkValid(row)) continue;
        main->GotoBookmark(row);
        PrintRecord();
    }
}

void TfrmSingle::ToggleCurrentSelection() {
    if (gdHead->IsSelected())
        gdHead->UnselectRecord();
    else
        gdHead->SelectRecord();
    // Repaints so the changed tick in the selection column shows at once.
    gdHead->Invalidate();
}
