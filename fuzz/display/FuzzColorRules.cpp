// Feeds arbitrary colour rule documents and colour style texts to the colour
// rules' test window (a grid over two records and two edits). The input is the
// rule document, then (each after a NUL) the style texts of the grid's whole-row
// rule and of the edit edName, as the server would send them for the first record. Reading the
// rules may raise EColorManageError, nothing else does: painting cells, colouring
// the edits, the rule hint, the colour filter's WHERE text and the colour menu
// take whatever the texts hold. An edit's colours come back as they were when
// the saved colours are put back (edNote starts yellow).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/Parts.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Menus.h"
#include "src/display/libColormanage.h"
#include "tests/src/display/RulePage.h"

namespace {

constexpr const char* kKeys = "MB001,MB002";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> parts = SplitAtNul(std::string_view(reinterpret_cast<const char*>(data), size), 3);
    parts.resize(3);
    for (const std::string& style : {parts[1], parts[2]}) TColorComponents::TCellStyle::Read(style);

    TRulePage page;
    page.edName->SetColor(clWhite);
    page.SetColors("K501", parts[1], parts[2]);
    try {
        TColorComponents rules(page.form.get(), "head", parts[0]);
        rules.SaveColors();
        rules.ApplyRecord(*page.colors, *page.main, kKeys);
        TBrush brush;
        TFont font;
        rules.CellColors(*page.grid, *page.main->FieldByName("MB019"), brush, font, *page.colors, kKeys);
        rules.RecordMessage(*page.grid, *page.colors, {"K5", "K501"}, kKeys);
        rules.RestoreColors();
        if (page.edName->Color() != clWhite || page.edNote->Color() != clYellow) __builtin_trap();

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
