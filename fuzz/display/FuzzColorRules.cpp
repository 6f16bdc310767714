// Feeds arbitrary colour rule documents and colour style texts to a window with a
// grid over two records and two edits. The input is the rule document, then
// (each after a NUL) the style text of the grid's whole-row rule and the one of
// the edit, as the server would send them for the first record. Reading the
// rules may raise EColorManageError, nothing else does: painting cells, colouring
// the edits, the rule hint, the colour filter's WHERE text and the colour menu
// take whatever the texts hold. An edit's colours come back as they were when
// the saved colours are put back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Menus.h"
#include "src/controls/FDBGrid.h"
#include "src/display/libColormanage.h"

namespace {

constexpr const char* kKeys = "MB001,MB002";

struct TRulePage {
    TFormPtr<TForm> form{NewForm<TForm>(nullptr)};
    TClientDataSet* main = new TClientDataSet(form.get());
    TDataSource* src = new TDataSource(form.get());
    TFDBGrid* grid = new TFDBGrid(form.get());
    TEdit* edName = new TEdit(form.get());
    TClientDataSet* colors = new TClientDataSet(form.get());

    TRulePage() {
        form->SetName("frmRules");
        form->SetBounds(0, 0, 400, 300);
        for (TClientDataSet* d : {main, colors}) {
            d->FieldDefs().Add("MB001", TFieldType::ftString, 4);
            d->FieldDefs().Add("MB002", TFieldType::ftString, 6);
        }
        main->FieldDefs().Add("MB019", TFieldType::ftString, 10);
        for (const char* c : {"gdHead", "edName"}) colors->FieldDefs().Add(c, TFieldType::ftString, 4000);
        main->CreateDataSet();
        colors->CreateDataSet();
        for (const char* key : {"K501", "K'02"}) {
            main->Append();
            main->FieldByName("MB001")->SetAsString("K5");
            main->FieldByName("MB002")->SetAsString(key);
            main->Post();
        }
        src->SetDataSet(main);
        grid->SetName("gdHead");
        grid->SetParent(form.get());
        grid->SetBounds(0, 40, 400, 260);
        grid->SetDataSource(src);
        edName->SetName("edName");
        edName->SetParent(form.get());
        edName->SetColor(clYellow);
        main->First();
    }
    void SetColors(const std::string& head, const std::string& name) {
        colors->Append();
        colors->FieldByName("MB001")->SetAsString("K5");
        colors->FieldByName("MB002")->SetAsString("K501");
        colors->FieldByName("gdHead")->SetAsString(head);
        colors->FieldByName("edName")->SetAsString(name);
        colors->Post();
    }
};

std::vector<std::string> Parts(const std::string& text, size_t count) {
    std::vector<std::string> parts(1);
    for (char c : text)
        if (c == '\0' && parts.size() < count)
            parts.emplace_back();
        else
            parts.back().push_back(c);
    parts.resize(count);
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = Parts(std::string(reinterpret_cast<const char*>(data), size), 3);
    for (const std::string& style : {parts[1], parts[2]}) TColorComponents::TCellStyle::Read(style);

    TRulePage page;
    page.SetColors(parts[1], parts[2]);
    try {
        TColorComponents rules(page.form.get(), "head", parts[0]);
        rules.SaveColors();
        rules.ApplyRecord(*page.colors, *page.main, kKeys);
        TBrush brush;
        TFont font;
        rules.CellColors(*page.grid, *page.main->FieldByName("MB019"), brush, font, *page.colors, kKeys);
        rules.RecordMessage(*page.grid, *page.colors, {"K5", "K501"}, kKeys);
        rules.RestoreColors();
        if (page.edName->Color() != clYellow) __builtin_trap();

        for (int i = 0; i < rules.Count(); ++i) {
            TColorConditions& conditions = *rules.Items(i)->Conditions();
            for (int k = 0; k < conditions.Count(); ++k) conditions.Items(k)->Selected = true;
            ColorFilterWhere(conditions, "AJSMB.MB001 = 'K5'", "DEMO");
            TPopupMenu menu(page.form.get());
            BuildColorConditionMenu(menu, conditions, nullptr, [](int) {});
            TCanvas canvas;
            for (int k = 0; k < conditions.Count(); ++k)
                DrawColorConditionItem(canvas, TRect{0, 0, 120, 20}, k % 2 == 0, *conditions.Items(k),
                                       conditions.Items(k)->Caption);
        }
    } catch (const EColorManageError&) {
    }
    return 0;
}
