/*
 * Reads the interface and database conversion modes once on construction. Own converts the work
 * center's own texts by the interface mode, Data converts database texts by the database mode, and
 * Fit rewrites a window's captions, hints, column titles and fonts through Own.
 */
#include "services/workcenter/InterfaceTexts.h"

#include "platform/text/ScriptConverter.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/ListView.h"
#include "src/server/VelmoraINI.h"

namespace {

// Direction 2: Simplified to Traditional; 1: Traditional to Simplified; else none.
std::string Convert(int direction, std::string_view text) {
    // Empty text is returned as is, without fetching a shared converter.
    if (text.empty()) return std::string(text);
    if (direction == 2) return TScriptConverter::Shared(SimplifiedToTraditionalConfig)->Convert(text);
    if (direction == 1) return TScriptConverter::Shared(TraditionalToSimplifiedConfig)->Convert(text);
    return std::string(text);
}

}  // namespace

TInterfaceTexts::TInterfaceTexts() {
    const TVelmoraIniC config;
    uiConvertMode_ = config.UIConvertMode();
    dbConvertMode_ = config.DBConvertMode();
}

std::string TInterfaceTexts::Own(std::string_view text) const { return Convert(uiConvertMode_, text); }

std::string TInterfaceTexts::Data(std::string_view text) const { return Convert(dbConvertMode_, text); }

void TInterfaceTexts::Fit(TForm& window) const {
    // Mode 0 leaves captions and fonts untouched; mode 2 picks the Big5 character set, and any
    // other nonzero mode picks GB2312.
    if (uiConvertMode_ == 0) return;
    const TFontCharset charset = uiConvertMode_ == 2 ? CHINESEBIG5_CHARSET : GB2312_CHARSET;
    auto fit = [this, charset](TControl& control) {
        // An edit's text is the user's, not the window's.
        if (!dynamic_cast<TCustomEdit*>(&control)) control.SetCaption(Own(control.Caption()));
        control.SetHint(Own(control.Hint()));
        control.Font()->SetName("SimSun");
        control.Font()->SetCharset(charset);
    };
    fit(window);
    // Only the window's components are visited. List-view column titles are not controls, so they
    // are converted separately below.
    for (int i = 0; i < window.ComponentCount(); ++i) {
        auto* control = dynamic_cast<TControl*>(window.Components(i));
        if (!control) continue;
        fit(*control);
        if (auto* list = dynamic_cast<TListView*>(control))
            for (int c = 0; c < list->Columns()->Count(); ++c)
                list->Columns()->Items(c)->SetCaption(Own(list->Columns()->Items(c)->Caption()));
    }
}
