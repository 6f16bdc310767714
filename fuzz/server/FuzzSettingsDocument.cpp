// Feeds arbitrary settings documents to a window shaped like the program's (head
// and foot panels, a page control with two pages, an edit, two data-aware combo
// boxes and a grid over a dataset with a memo field). Loading may raise
// EXmlError and applying EConvertError (a value that is not an integer for an
// integer property), nothing else: whatever the document says, the window keeps
// a sound tree of controls (no control becomes its own parent or ancestor) and
// the grid's dataset keeps every field.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Exception.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/vcl/DBComboBox.h"
#include "platform/vcl/DBGrid.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/Panel.h"
#include "src/server/MT_Doc.h"
#include "tests/support/vcl/TestForm.h"

namespace {

struct TWindow {
    TFormPtr<TForm> form = MakeForm("frmTOVI58");
    TClientDataSet* data = nullptr;
    TwwDBGrid* grid = nullptr;

    TWindow() {
        MakeControl<TPanel>(form.get(), "pnlHead", form.get());
        MakeControl<TPanel>(form.get(), "pnlFoot", form.get());
        auto* pages = MakeControl<TPageControl>(form.get(), "pgHead", form.get());
        for (const char* name : {"tbsHead", "tbsMore"}) {
            auto* page = new TTabSheet(form.get());
            page->SetName(name);
            page->SetPageControl(pages);
        }
        pages->Pages(1)->SetCaption("更多");
        MakeControl<TEdit>(form.get(), "edMB003", pages->Pages(0));
        data = new TClientDataSet(form.get());
        data->SetName("cdsMain");
        data->FieldDefs().Add("MB001", TFieldType::ftString, 4);
        data->FieldDefs().Add("MB005", TFieldType::ftInteger);
        data->FieldDefs().Add("MB006", TFieldType::ftCurrency);
        data->FieldDefs().Add("MB019", TFieldType::ftMemo);
        data->FieldDefs().Add("MB034", TFieldType::ftString, 1);
        data->FieldDefs().Add("UDF01", TFieldType::ftString, 20);
        data->CreateDataSet();
        data->Append();
        auto* source = new TDataSource(form.get());
        source->SetName("dsMain");
        source->SetDataSet(data);
        for (const char* name : {"cboMB034", "cboUDF01"}) {
            auto* combo = MakeControl<TwwDBComboBox>(form.get(), name, pages->Pages(0));
            combo->SetDataSource(source);
            combo->SetLeft(10);
            combo->SetDataField(std::string(name).substr(3));
        }
        grid = MakeControl<TwwDBGrid>(form.get(), "gdHead", form.get());
        grid->SetDataSource(source);
    }
};

void CheckTree(const TForm& form) {
    for (int i = 0; i < form.ComponentCount(); ++i) {
        const auto* control = dynamic_cast<const TControl*>(form.Components(i));
        int depth = 0;
        for (const TControl* c = control; c; c = c->Parent())
            if (++depth > form.ComponentCount() + 1) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    std::unique_ptr<TMT_Doc> document;
    try {
        document = TMT_Doc::CreateFromText(text);
    } catch (const EXmlError&) {
        return 0;
    }
    TWindow window;
    for (auto apply : {&TMT_Doc::ApplyToComponents, &TMT_Doc::ApplyDefaultTexts}) {
        try {
            (document.get()->*apply)(window.form.get());
        } catch (const EConvertError&) {
        }
    }
    try {
        document->ApplyToGrid(window.grid, "gdHead");
    } catch (const EConvertError&) {
    }
    CheckTree(*window.form);
    if (window.data->FieldCount() != 6) __builtin_trap();
    document->SelectFieldList("Components/*[Required='-1']");
    document->GetComponentSetting("edMB003", "DataSource");
    document->GetFieldSetting("gdHead", "MB001", "DisplayLabel");
    return 0;
}
