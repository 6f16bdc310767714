#pragma once
// `TQVForm`: the root of every window and dialog of the module. It fixes the
// window definition every window inherits: "宋体" at height -13, key preview on,
// centred on the screen, unscaled, hints shown. Every window owns the code-page
// converter "QvConverter" (client settings) and the language controller
// "LangController" (inactive until a package is applied).
//
// Creating the window (FormCreate) prepares its components: input-method names
// are cleared; under an English interface (code page "437") every font becomes
// "Tahoma" with character set 134; every single-image button glyph gets its
// disabled image (AddDisabledImage). Showing it translates it from the
// language files of its classes, most basic class first, so that a subclass's
// file overrides what its ancestors' files set.
//
// Handlers are bound by name in each window class's definition step: OnCreate
// runs FormCreate and OnShow FormShow. A subclass binds its own handlers,
// which call these first.
#include <cstdint>
#include <string>

#include "platform/core/Variant.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Form.h"

class TBitmap;
class TCodeConverter;
class TQvLangController;

// Makes a glyph of one image (with its transparent colour) a glyph of two: the
// image on the left and its disabled look on the right, twice as wide. The
// disabled look is the button face, with every dark pixel (red + green + blue
// below 384) and every outline pixel (one whose neighbour above, below, left
// or right, clamped at the border, is transparent) drawn in the button shadow
// colour, and in the button highlight colour one pixel right of and below it.
// An empty glyph is left as it is.
void AddDisabledImage(TBitmap& glyph);

class TQVForm : public TForm {
    VELMORA_CLASS(TQVForm)
public:
    // Raises the converter's ETranslatorError when the interface needs a conversion
    // library that cannot be loaded; no window is made then.
    explicit TQVForm(TComponent* owner);

    TCodeConverter* QvConverter() const noexcept { return qvConverter_; }
    TQvLangController* LangController() const noexcept { return langController_; }

    bool Converted = false;         // the texts have been converted for the code page
    bool TranslateOnShow = false;   // the show event translates the window

    // ---- overridable, in this order ----
    // Applies the language files of the object's classes, from the most basic
    // one below the plain window class up to the object's own class (with
    // `includeAncestors`; otherwise only its own). Classes without a file are
    // skipped.
    virtual void TranslateComponent(TComponent* object, bool includeAncestors);
    // The same for a data module, whose whole class chain is walked.
    virtual void TranslateModule(TComponent* dataModule, bool includeAncestors);

    // ---- handlers ----
    void FormCreate(TObject* sender);
    // Translates the window when TranslateOnShow is set.
    void FormShow(TObject* sender);

    // Converts the window's texts for the interface code page, once in its life.
    void ConvertFormOnce();
    // The message `key` of the package's language file, else `defaultText`
    // (first converted for display when `convertDefault`). Never raises.
    void GetLangText(const std::string& package, const std::string& key, std::string& text, bool convertDefault,
                     const std::string& defaultText) const;
    // A message dialog carrying the window's caption and the code page's font.
    int MsgDlg(const std::string& text, TMsgDlgType type, const TMsgDlgButtons& buttons);

    // The converter's code-page settings ("936", "950", "437"; the conversion
    // modes of TCodeConverter).
    std::string SysCodePage() const;
    std::string UICodePage() const;
    uint8_t UIConvertMode() const;
    uint8_t DBConvertMode() const;

protected:
    // Lets the component use whatever input method the user has active,
    // instead of the one named in the window's definition.
    static void ClearImeName(TComponent* component);

private:
    // Applies the language files of the classes from `object`'s class up to,
    // not including, the plain window class, or TQVForm too when `stopAtQVForm`.
    void TranslateClasses(TComponent* object, bool includeAncestors, bool stopAtQVForm);

    TCodeConverter* qvConverter_;
    TQvLangController* langController_;
};
