// The whole program with a Traditional interface (code page 950 on a Big5
// system), in an installation as the run script makes it: every window, dialog,
// pick window and message the program shows, walked as a user meets them. No
// text may keep a character that only Simplified script writes (one the
// program's own conversion changes), every window of the program is converted
// exactly once, and every control draws with "SimSun" in the Big5 character set.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/classes/ComponentRef.h"
#include "src/forms/QVForm.h"
#include "src/language/CodeConverter.h"
#include "src/language/TranslatorU.h"
#include "tests/support/WindowTexts.h"

namespace {

// The characters of a UTF-8 text, one string each.
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> chars;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        chars.push_back(text.substr(i, length));
        i += length;
    }
    return chars;
}

// The characters of `text` that the conversion to Traditional script changes.
std::string SimplifiedOnly(const TTranslator& translator, const std::string& text) {
    std::string found;
    for (const std::string& c : Characters(text))
        if (c.size() > 1 && translator.GBtoBIG5(c) != c) found += c;
    return found;
}

// Whether the font belongs to a component that shows texts, itself or through
// what it owns (a bevel or a gauge shows none; the window's own font is only
// its controls' default).
bool DrawsText(const TWindowFont& font, const std::vector<TWindowText>& texts) {
    const size_t dot = font.Path.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string owner = font.Path.substr(0, dot + 1);
    for (const TWindowText& t : texts)
        if (t.Path.starts_with(owner)) return true;
    return false;
}

// How often each window was converted, for as long as it lives.
class TConversionCount {
public:
    TConversionCount()
        : previous_(TCodeConverter::SetFormObserver([this](const TCustomForm& form) { ++Entry(form).Count; })) {}
    ~TConversionCount() { TCodeConverter::SetFormObserver(std::move(previous_)); }
    TConversionCount(const TConversionCount&) = delete;
    TConversionCount& operator=(const TConversionCount&) = delete;

    int Of(const TComponent& form) {
        for (const auto& e : entries_)
            if (e->Form.Get() == &form) return e->Count;
        return 0;
    }

private:
    struct TEntry {
        TComponentRef Form;
        int Count = 0;
    };
    TEntry& Entry(const TCustomForm& form) {
        auto* component = const_cast<TCustomForm*>(&form);
        for (const auto& e : entries_)
            if (e->Form.Get() == component) return *e;
        entries_.push_back(std::make_unique<TEntry>());
        entries_.back()->Form.Reset(component);
        return *entries_.back();
    }
    std::vector<std::unique_ptr<TEntry>> entries_;
    TCodeConverter::TFormObserver previous_;
};

TInstallation TraditionalInstallation() {
    TInstallation installation;
    installation.UICodePage = "950";
    installation.SysCodePage = "950";
    installation.DBCodePage = "936";
    installation.LanguageFolder = VELMORA_SOURCE_DIR "/data/MultiLanguage";
    installation.TableFile = VELMORA_SOURCE_DIR "/data/Language";
    return installation;
}

}  // namespace

TEST(ChtInterface, EveryWindowShowsTraditionalTextsInTheBig5Font) {
    const TTranslator translator;
    TConversionCount conversions;
    std::set<std::string> visited;
    OpenEveryWindow(TraditionalInstallation(), [&](const std::string& state, TComponent& window) {
        visited.insert(state);
        const std::vector<TWindowText> texts = VisibleTexts(window);
        if (state.ends_with(" hint"))
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const TWindowText& t) { return t.Path == "gdHead.Hint"; }))
                << state << ": the grid shows no hint";
        for (const TWindowText& t : texts) {
            const std::string simplified = SimplifiedOnly(translator, t.Text);
            EXPECT_EQ(simplified, "") << state << ": " << t.Path << " = " << t.Text;
        }
        for (const TWindowFont& f : WindowFonts(window))
            if (DrawsText(f, texts))
                EXPECT_TRUE(f.Name == "SimSun" && f.Charset == 136)
                    << state << ": " << f.Path << " is " << f.Name << " " << f.Charset;
        // The progress window converts its one text itself when it starts.
        if (dynamic_cast<TQVForm*>(&window) && state != "TfrmShowStatus")
            EXPECT_EQ(conversions.Of(window), 1) << state;
    });
    // The walk raises when it cannot reach a window; these name what it saw.
    for (const char* state : {"TfrmTOVI58 browse", "TfrmTOVI58 link hint", "TfrmTOVI58 colour hint", "TfrmTOVI58 adding", "TfrmTOVI58 editing", "TdmTOVI58",
                              "TQBEForm", "TfrmDocuCondition", "TfrmOptions", "TfrmSearchDlg", "TfrmFileProperties",
                              "TfrmShowStatus", "TColorQBEForm", "TfrmLogin", "pick summary source", "pick phrase",
                              "account tree", "message: cancel the change", "message: duplicate record",
                              "message: nothing to find", "message: not found", "TQBEForm again",
                              "TfrmFileProperties again"})
        EXPECT_TRUE(visited.count(state)) << state;
}
