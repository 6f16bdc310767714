/*
 * Implements the base window. The constructor creates the code converter and an inactive language
 * controller and binds OnCreate and OnShow. FormCreate walks the owned components to clear
 * input-method names, switch fonts under the English code page and give glyph buttons a disabled
 * image. FormShow translates through the language files of the class chain. ConvertFormOnce,
 * GetLangText, MsgDlg and the code-page getters all delegate to the converter, which the
 * constructor creates before anything else can run.
 */
#include "src/forms/QVForm.h"

#include <filesystem>
#include <vector>

#include "platform/classes/PropertyAccess.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/SpeedButton.h"
#include "src/language/CodeConverter.h"
#include "src/language/LanguageController.h"

const TClassInfo& TQVForm::StaticClass() {
    static const TClassInfo info("TQVForm", &TForm::StaticClass(),
                                 [](TComponent* owner) -> TComponent* { return NewForm<TQVForm>(owner); });
    return info;
}

// ---- disabled glyph images ----

void AddDisabledImage(TBitmap& glyph) {
    const int w = glyph.Width(), h = glyph.Height();
    // An empty glyph has nothing to mask and must not be doubled in width.
    if (w == 0 || h == 0) return;
    const TColor transparent = glyph.TransparentColor();
    // Clamping makes a border pixel stand in for its missing neighbour. Since this is only asked
    // for non-transparent pixels, the bitmap's edge alone never makes a pixel count as outline.
    auto isTransparent = [&](int x, int y) {
        x = x < 0 ? 0 : (x >= w ? w - 1 : x);
        y = y < 0 ? 0 : (y >= h ? h - 1 : y);
        return glyph.Pixels(x, y) == transparent;
    };
    // The mask: dark pixels and the outline of the image.
    std::vector<bool> marked(static_cast<size_t>(w) * h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const TColor c = glyph.Pixels(x, y);
            if (c == transparent) continue;
            // The three 8-bit channels sum to 0..765; below 384 counts as dark. For example, grey
            // 127,127,127 sums to 381 and is marked, while 128,128,128 sums to 384 and is not.
            const int sum = (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF);
            marked[static_cast<size_t>(y) * w + x] = sum < 384 || isTransparent(x, y - 1) || isTransparent(x, y + 1) ||
                                                     isTransparent(x - 1, y) || isTransparent(x + 1, y);
        }
    auto isMarked = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && marked[static_cast<size_t>(y) * w + x];
    };
    // The mask in the highlight colour one pixel right and down, then in the
    // shadow colour in place, on the button face; beside the image.
    const TColor face = ColorToRGB(clBtnFace), highlight = ColorToRGB(clBtnHighlight),
                 shadow = ColorToRGB(clBtnShadow);
    // The doubled width leaves columns 0..w-1 to the original image; the loop writes only columns
    // w..2w-1, the disabled half.
    glyph.SetSize(2 * w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            glyph.SetPixels(w + x, y, isMarked(x, y) ? shadow : isMarked(x - 1, y - 1) ? highlight : face);
}

namespace {

template <typename Button>
void GiveDisabledImage(Button& button) {
    // Glyphs that already hold two images, and empty ones, are skipped, so running this again
    // never doubles a glyph a second time.
    if (button.NumGlyphs() >= 2 || button.Glyph()->Empty()) return;
    AddDisabledImage(*button.Glyph());
    button.SetNumGlyphs(2);
}

// The glyph buttons of a component: itself when it is a speed or bit-map
// button, or the buttons it owns when it is a lookup edit, a lookup combo box
// or a range panel.
void GiveDisabledImages(TComponent* component) {
    if (auto* speed = dynamic_cast<TSpeedButton*>(component)) return GiveDisabledImage(*speed);
    if (auto* bitmapButton = dynamic_cast<TBitBtn*>(component)) return GiveDisabledImage(*bitmapButton);
    const TClassInfo& cls = component->ClassType();
    // Composite lookup controls are recognised by class name so that their owned buttons get
    // disabled images; any other component is left alone.
    if (!cls.InheritsFrom("TQvBtnDBEdit") && !cls.InheritsFrom("TQvBtnDBCombo") && !cls.InheritsFrom("TSelectPanel"))
        return;
    for (int i = 0; i < component->ComponentCount(); ++i) {
        TComponent* owned = component->Components(i);
        if (dynamic_cast<TSpeedButton*>(owned) || dynamic_cast<TBitBtn*>(owned)) GiveDisabledImages(owned);
    }
}

}  // namespace

// ---- the window ----

TQVForm::TQVForm(TComponent* owner)
    : TForm(owner), qvConverter_(new TCodeConverter(this)), langController_(new TQvLangController(this)) {
    qvConverter_->SetName("QvConverter");
    qvConverter_->SetDesignType(TDesignType::dtClient);
    langController_->SetName("LangController");
    langController_->SetActive(false);
    SetBounds(0, 0, 400, 191);
    Font()->SetName("宋体");
    Font()->SetHeight(-13);
    SetKeyPreview(true);
    SetPosition(TPosition::poScreenCenter);
    SetScaled(false);
    SetShowHint(true);
    OnCreate = [this](TObject* sender) { FormCreate(sender); };
    OnShow = [this](TObject* sender) { FormShow(sender); };
}

void TQVForm::FormCreate(TObject*) {
    Converted = false;
    TranslateOnShow = true;
    // UICodePage() is read once, before the loop, and the same answer applies to every component.
    const bool english = UICodePage() == "437";
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent* c = Components(i);
        ClearImeName(c);
        if (english && HasProperty(c, "Font")) {
            SetPropValueByPath(c, "Font.Charset", 134);
            SetPropValueByPath(c, "Font.Name", "Tahoma");
        }
        GiveDisabledImages(c);
    }
}

void TQVForm::ClearImeName(TComponent* component) {
    if (HasProperty(component, "ImeName")) SetPropValue(component, "ImeName", "");
}

void TQVForm::FormShow(TObject*) {
    // TfrmRadical clears TranslateOnShow during creation because it translates while opening the
    // program instead.
    if (TranslateOnShow) TranslateComponent(this, true);
}

void TQVForm::ConvertFormOnce() {
    // The flag keeps a second call from converting texts that are already converted.
    if (Converted) return;
    qvConverter_->ConvertForm(this, false, true);
    Converted = true;
}

void TQVForm::TranslateClasses(TComponent* object, bool includeAncestors, bool stopAtQVForm) {
    if (!object) return;
    std::vector<const TClassInfo*> chain;   // the most basic class first
    for (const TClassInfo* c = &object->ClassType(); c; c = c->Parent()) {
        // Walking up the parents and inserting each at the front puts the most basic class first,
        // so a later file overrides an earlier one. Without includeAncestors, only the object's
        // own class is kept.
        if (c == &TForm::StaticClass() || (stopAtQVForm && c == &TQVForm::StaticClass())) break;
        chain.insert(chain.begin(), c);
        if (!includeAncestors) break;
    }
    for (const TClassInfo* c : chain) {
        langController_->SetLangPackageName(c->Name());
        std::error_code ec;
        // The controller is activated only once a package file exists; classes without a file add
        // nothing.
        if (!std::filesystem::is_regular_file(langController_->FileName(), ec)) continue;
        langController_->SetActive(true);
        langController_->Reader()->ReadComponent(object);
    }
}

void TQVForm::TranslateComponent(TComponent* object, bool includeAncestors) {
    TranslateClasses(object, includeAncestors, false);
}

void TQVForm::TranslateModule(TComponent* dataModule, bool includeAncestors) {
    TranslateClasses(dataModule, includeAncestors, true);
}

void TQVForm::GetLangText(const std::string& package, const std::string& key, std::string& text, bool convertDefault,
                          const std::string& defaultText) const {
    // The fallback text is converted only when asked to; the language file's own text is returned
    // as ReadLangMessage gives it.
    const std::string shownDefault =
        convertDefault ? qvConverter_->ProgramToUI(Variant(defaultText)).AsString() : defaultText;
    text = ReadLangMessage(langController_->DesignType(), package, key, shownDefault);
}

int TQVForm::MsgDlg(const std::string& text, TMsgDlgType type, const TMsgDlgButtons& buttons) {
    return qvConverter_->ShowMessageDlg(text, type, buttons);
}

std::string TQVForm::SysCodePage() const { return qvConverter_->SysCodePage(); }

std::string TQVForm::UICodePage() const { return qvConverter_->UICodePage(); }

uint8_t TQVForm::UIConvertMode() const { return qvConverter_->UIConvertMode(); }

uint8_t TQVForm::DBConvertMode() const { return qvConverter_->DBConvertMode(); }
