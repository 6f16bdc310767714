// The base window: what creation prepares (input methods, English fonts,
// disabled glyph images), translation along the class chain, message texts,
// the message dialog and the one-time conversion.
#include "src/forms/QVForm.h"

#include <gtest/gtest.h>

#include "platform/classes/DataModule.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/SpeedButton.h"
#include "src/controls/GSpdBtn.h"
#include "src/controls/QvnEdit.h"
#include "src/language/CodeConverter.h"
#include "src/language/LanguageController.h"
#include "tests/support/TempDir.h"
#include "tests/support/vcl/DialogAnswerer.h"
#include "tests/support/vcl/TestForm.h"
#include "tests/support/vcl/UserInput.h"

namespace {

// A client installation with the given interface code page.
class QVFormTest : public ::testing::Test {
protected:
    // Each test points the registry variable at registry.ini inside its own temporary folder, so
    // what Install writes is what the form reads. Under the LC_ALL set here, the form reports
    // system code page 936.
    TempDir dir;
    ScopedEnv registry{"VELMORA_REGISTRY", dir.File("registry.ini").c_str()};
    ScopedEnv lcAll{"LC_ALL", "zh_CN.UTF-8"};

    // Each call rewrites both files, so a test may call it again within a loop to switch the
    // interface code page for the next form.
    void Install(const std::string& uiCodePage) {
        WriteBytes(dir.File("registry.ini"), "[Software\\QVN\\Velmora]\nClientPath=" + dir.File("client") + "\n");
        WriteBytes(dir.File("client/VelmoraC.ini"), "[CodePage]\nUICodePage=" + uiCodePage + "\n");
    }
    // A language file of the interface code page 936.
    void Language(const std::string& package, const std::string& xml) {
        WriteBytes(dir.File("client/MultiLanguage/CHS/" + package + ".Lng"),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + xml);
    }
};

// A window whose definition holds the components creation prepares.
class TPreparedWindow : public TQVForm {
    VELMORA_CLASS(TPreparedWindow)
public:
    // btnTwo gets a 12-pixel glyph with NumGlyphs 2 so it already counts as holding two images;
    // btnEmpty has no glyph; the IME name is set so its clearing during creation can be observed.
    explicit TPreparedWindow(TComponent* owner) : TQVForm(owner) {
        edMB002->SetName("edMB002");
        edMB002->SetParent(this);
        edMB002->SetImeName("微软拼音输入法");
        lblMB002->SetName("lblMB002");
        lblMB002->SetParent(this);
        lblMB002->SetCaption("单别");
        btnOne->SetName("btnOne");
        btnOne->Glyph()->Assign(&Fixture());
        btnTwo->SetName("btnTwo");
        btnTwo->Glyph()->Assign(&Fixture());
        btnTwo->Glyph()->SetWidth(12);
        btnTwo->SetNumGlyphs(2);
        btnEmpty->SetName("btnEmpty");
        btnBitmap->SetName("btnBitmap");
        btnBitmap->Glyph()->Assign(&Fixture());
        btnNumbered->SetName("btnNumbered");
        btnNumbered->SetGlyphIndex(8);
        edLookup->SetName("edLookup");
        edLookup->SetParent(this);
    }
    // A 6 x 6 glyph: a white square with a black pixel on a fuchsia background.
    static const TBitmap& Fixture() {
        // Built once on first call and never freed, so every window and test shares the same
        // pattern.
        static const TBitmap& fixture = *[] {
            auto* b = new TBitmap(6, 6);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 6; ++x) b->SetPixels(x, y, x >= 1 && x <= 4 && y >= 1 && y <= 4 ? clWhite : clFuchsia);
            b->SetPixels(2, 2, clBlack);
            b->SetTransparentColor(clFuchsia);
            return b;
        }();
        return fixture;
    }
    TEdit* edMB002 = new TEdit(this);
    TLabel* lblMB002 = new TLabel(this);
    TSpeedButton* btnOne = new TSpeedButton(this);
    TSpeedButton* btnTwo = new TSpeedButton(this);
    TSpeedButton* btnEmpty = new TSpeedButton(this);
    TBitBtn* btnBitmap = new TBitBtn(this);
    TGSpeedButton* btnNumbered = new TGSpeedButton(this);
    TQvBtnDBEdit* edLookup = new TQvBtnDBEdit(this);
};

const TClassInfo& TPreparedWindow::StaticClass() {
    static const TClassInfo info("TPreparedWindow", &TQVForm::StaticClass());
    return info;
}

// Two layers of program windows, named as the real ones so that their language
// files are the real names.
class TSingleLayer : public TQVForm {
    VELMORA_CLASS(TSingleLayer)
public:
    explicit TSingleLayer(TComponent* owner) : TQVForm(owner) {
        lblName->SetName("lblName");
        lblName->SetParent(this);
        btnOK->SetName("btnOK");
        btnOK->SetParent(this);
    }
    TLabel* lblName = new TLabel(this);
    TButton* btnOK = new TButton(this);
};

const TClassInfo& TSingleLayer::StaticClass() {
    // Registered as "TfrmSingle" rather than by its C++ name, so translation reads TfrmSingle.Lng.
    // TProgramLayer registers as "TfrmTOVI58", which makes the chain TQVForm, TfrmSingle,
    // TfrmTOVI58.
    static const TClassInfo info("TfrmSingle", &TQVForm::StaticClass());
    return info;
}

class TProgramLayer : public TSingleLayer {
    VELMORA_CLASS(TProgramLayer)
public:
    using TSingleLayer::TSingleLayer;
};

const TClassInfo& TProgramLayer::StaticClass() {
    static const TClassInfo info("TfrmTOVI58", &TSingleLayer::StaticClass());
    return info;
}

class TTestModule : public TDataModule {
    VELMORA_CLASS(TTestModule)
public:
    explicit TTestModule(TComponent* owner) : TDataModule(owner) { lblNote->SetName("lblNote"); }
    TLabel* lblNote = new TLabel(this);
};

const TClassInfo& TTestModule::StaticClass() {
    // Its parent is TDataModule, so its chain contains no window class; the translation test
    // relies on this.
    static const TClassInfo info("TdmTest", &TDataModule::StaticClass());
    return info;
}

TEST_F(QVFormTest, OwnsItsConverterAndLanguageController) {
    Install("950");
    TFormPtr<TQVForm> form(NewForm<TQVForm>(nullptr));
    auto* converter = dynamic_cast<TCodeConverter*>(form->FindComponent("QvConverter"));
    auto* controller = dynamic_cast<TQvLangController*>(form->FindComponent("LangController"));
    ASSERT_NE(converter, nullptr);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(form->QvConverter(), converter);
    EXPECT_EQ(form->LangController(), controller);
    EXPECT_EQ(converter->DesignType(), TDesignType::dtClient);
    EXPECT_EQ(form->UIConvertMode(), 2);
    EXPECT_EQ(form->UICodePage(), "950");
    EXPECT_EQ(form->SysCodePage(), "936");
    EXPECT_EQ(form->DBConvertMode(), 2);
    // The controller stays inactive until a translation runs; the translation test sees it active
    // after Show.
    EXPECT_FALSE(controller->Active());
    EXPECT_FALSE(form->Converted);
    EXPECT_TRUE(form->TranslateOnShow);
}

TEST_F(QVFormTest, CreationClearsInputMethodsAndGivesEnglishInterfacesTahoma) {
    for (const char* codePage : {"936", "437"}) {
        SCOPED_TRACE(codePage);
        Install(codePage);
        auto form = MakeForm<TPreparedWindow>("frmPrepared");
        EXPECT_EQ(form->edMB002->ImeName(), "");
        const bool english = std::string(codePage) == "437";
        for (TControl* c : std::initializer_list<TControl*>{form->edMB002, form->lblMB002}) {
            SCOPED_TRACE(c->Name());
            EXPECT_EQ(c->Font()->Name(), english ? "Tahoma" : "宋体");
            // The English interface gets Tahoma with charset 134, while the 936 interface keeps 宋体
            // with DEFAULT_CHARSET; only the child controls change, not the window.
            EXPECT_EQ(c->Font()->Charset(), english ? 134 : DEFAULT_CHARSET);
        }
        EXPECT_EQ(form->Font()->Name(), "宋体") << "the window's own font is left";
    }
}

TEST_F(QVFormTest, SingleImageGlyphsGetTheirDisabledImage) {
    Install("936");
    auto form = MakeForm<TPreparedWindow>("frmPrepared");
    // Width 12 is the 6-pixel fixture doubled; the numbered glyph and the edit's lookup button are
    // not the fixture and end at 32.
    const struct {
        const char* name;
        const TBitmap* glyph;
        int numGlyphs;
        int width;
    } cases[] = {
        {"speed button", form->btnOne->Glyph(), form->btnOne->NumGlyphs(), 12},
        {"two images already", form->btnTwo->Glyph(), form->btnTwo->NumGlyphs(), 12},
        {"bit-map button", form->btnBitmap->Glyph(), form->btnBitmap->NumGlyphs(), 12},
        {"numbered glyph", form->btnNumbered->Glyph(), form->btnNumbered->NumGlyphs(), 32},
        {"lookup button of an edit", form->edLookup->F2Button()->Glyph(), form->edLookup->F2Button()->NumGlyphs(), 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.numGlyphs, 2);
        EXPECT_EQ(c.glyph->Width(), c.width);
    }
    // The two-image glyph was left as it was: its right half is still the white
    // of the widened bitmap, not an embossed image.
    EXPECT_EQ(form->btnTwo->Glyph()->Pixels(8, 2), clWhite);
    EXPECT_TRUE(form->btnEmpty->Glyph()->Empty());
    EXPECT_EQ(form->btnEmpty->NumGlyphs(), 1);
}

TEST(DisabledImage, DarkAndOutlinePixelsAreEmbossedInnerLightOnesAreNot) {
    TBitmap glyph;
    glyph.Assign(&TPreparedWindow::Fixture());
    // The width doubles; the original stays in columns 0 to 5 and the disabled image is drawn at x
    // + 6.
    AddDisabledImage(glyph);
    ASSERT_EQ(glyph.Width(), 12);
    ASSERT_EQ(glyph.Height(), 6);
    // S shadow: dark or outline pixel; H highlight: one right of and below such
    // a pixel; F button face. The white pixel at (3, 3) touches no background.
    const char* expected[] = {"FFFFFF", "FSSSSF", "FSSHSH", "FSHHSH", "FSSSSH", "FFHHHH"};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            SCOPED_TRACE("x " + std::to_string(x) + " y " + std::to_string(y));
            const char kind = expected[y][x];
            const TColor want = ColorToRGB(kind == 'S' ? clBtnShadow : kind == 'H' ? clBtnHighlight : clBtnFace);
            EXPECT_EQ(glyph.Pixels(6 + x, y), want);
            EXPECT_EQ(glyph.Pixels(x, y), TPreparedWindow::Fixture().Pixels(x, y)) << "the image stays on the left";
        }
}

TEST(DisabledImage, TheBorderOfAnImageWithoutBackgroundIsNoOutline) {
    // With no transparent pixel, the edge pixels do not count as touching the background, and
    // white is not dark, so the whole right half is button face.
    TBitmap glyph(3, 3);   // all white; the transparent colour appears nowhere
    glyph.SetTransparentColor(clFuchsia);
    AddDisabledImage(glyph);
    for (int y = 0; y < 3; ++y)
        for (int x = 3; x < 6; ++x) EXPECT_EQ(glyph.Pixels(x, y), ColorToRGB(clBtnFace));
    TBitmap empty;
    // An empty bitmap stays empty instead of gaining width.
    AddDisabledImage(empty);
    EXPECT_TRUE(empty.Empty());
}

TEST_F(QVFormTest, TranslationRunsFromTheBaseClassToTheWindowsOwnClass) {
    Install("936");
    Language("TQVForm", "<TQVForm Caption=\"基础窗口\"><btnOK Caption=\"好\"/><lblNote Caption=\"窗口\"/></TQVForm>");
    Language("TfrmSingle", "<TfrmSingle><lblName Caption=\"单别\"/><btnOK Caption=\"确认\"/></TfrmSingle>");
    Language("TfrmTOVI58", "<TfrmTOVI58 Caption=\"设置分录性质\"><lblName Caption=\"单据性质\"/></TfrmTOVI58>");
    Language("TdmTest", "<TdmTest><lblNote Hint=\"模块\"/></TdmTest>");

    // The texts are applied on Show, not at creation, while TranslateOnShow is true.
    auto form = MakeForm<TProgramLayer>("frmTOVI58");
    form->Show();
    EXPECT_EQ(form->lblName->Caption(), "单据性质") << "the program's own file wins";
    EXPECT_EQ(form->btnOK->Caption(), "确认") << "the middle class overrides the base";
    EXPECT_EQ(form->Caption(), "设置分录性质");
    EXPECT_TRUE(form->LangController()->Active());

    // Without TranslateOnShow a show leaves the texts.
    form->Hide();
    form->lblName->SetCaption("x");
    form->TranslateOnShow = false;
    form->Show();
    EXPECT_EQ(form->lblName->Caption(), "x");

    // Only the object's own class without the ancestors.
    auto single = MakeForm<TProgramLayer>("frmOther");
    single->btnOK->SetCaption("x");
    // With false, only TfrmTOVI58.Lng applies: lblName changes, and btnOK keeps "x" because only
    // the two ancestor files name it. The class, not the form name, picks the file.
    single->TranslateComponent(single.get(), false);
    EXPECT_EQ(single->lblName->Caption(), "单据性质");
    EXPECT_EQ(single->btnOK->Caption(), "x");

    // A data module's chain never reaches the window classes.
    TTestModule* module = NewDataModule<TTestModule>(form.get());
    // The module's chain is TdmTest and TDataModule: the Hint arrives, but lblNote's Caption from
    // the TQVForm file does not.
    form->TranslateModule(module, true);
    EXPECT_EQ(module->lblNote->Hint(), "模块");
    EXPECT_EQ(module->lblNote->Caption(), "");
}

TEST_F(QVFormTest, LanguageTextsFallBackToTheDefaultShownInTheInterfacesScript) {
    const struct {
        const char* codePage;
        const char* folder;
        bool convert;
        const char* key;
        const char* expected;
    } cases[] = {
        {"936", "CHS", true, "sSaved", "已保存"},
        {"936", "CHS", true, "sMissing", "保存失败"},
        {"950", "CHT", true, "sMissing", "保存失敗"},
        {"950", "CHT", false, "sMissing", "保存失败"},
        {"950", "CHT", true, "sSaved", "已存檔"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.codePage) + " " + c.key);
        Install(c.codePage);
        // Each case writes only sSaved, so sMissing always falls back to the default passed to
        // GetLangText. With conversion on under 950, that default is turned into the interface's
        // script; with it off, it comes back as given.
        WriteBytes(dir.File(std::string("client/MultiLanguage/") + c.folder + "/TfrmRadical.Lng"),
                   std::string("<TfrmRadical><sSaved Msg=\"") + (std::string(c.folder) == "CHS" ? "已保存" : "已存檔") +
                       "\"/></TfrmRadical>");
        TFormPtr<TQVForm> form(NewForm<TQVForm>(nullptr));
        // The "unchanged" start shows that every case overwrites the text, including the fallback
        // cases.
        std::string text = "unchanged";
        form->GetLangText("TfrmRadical", c.key, text, c.convert, "保存失败");
        EXPECT_EQ(text, c.expected);
    }
}

TEST_F(QVFormTest, MessagesCarryTheWindowsCaption) {
    Install("936");
    TFormPtr<TQVForm> form(NewForm<TQVForm>(nullptr));
    form->SetCaption("设置分录性质-费用调整单[演示]");
    TDialogAnswerer answerer;
    answerer.Click("Yes");
    EXPECT_EQ(form->MsgDlg("是否删除?", TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}), mrYes);
    ASSERT_EQ(answerer.Shown().size(), 1u);
    EXPECT_EQ(answerer.Shown()[0].Caption, "设置分录性质-费用调整单[演示]");
    // The window's caption is the dialog title, and the text comes back with trailing spaces
    // appended.
    EXPECT_EQ(answerer.Shown()[0].Text, "是否删除?      ");
}

TEST_F(QVFormTest, TheWindowIsConvertedOnceAndLabelledEditsConvertTheirCaption) {
    Install("950");
    auto form = MakeForm<TPreparedWindow>("frmPrepared");
    form->edLookup->SetCaption("单别");
    form->edMB002->SetText("单别");
    // The conversion turns the program texts into the 950 script and sets Converted.
    form->ConvertFormOnce();
    EXPECT_TRUE(form->Converted);
    EXPECT_EQ(form->lblMB002->Caption(), "單別");
    EXPECT_EQ(form->edLookup->Caption(), "單別") << "the caption label of a labelled edit is a program text";
    // edLookup's caption label is converted, but edMB002's text is left, since edit text counts as
    // data.
    EXPECT_EQ(form->edMB002->Text(), "单别") << "an edit's text is data";
    form->lblMB002->SetCaption("单别");
    // Once Converted is true, a second call changes nothing, so the caption set back in between
    // stays.
    form->ConvertFormOnce();
    EXPECT_EQ(form->lblMB002->Caption(), "单别") << "never twice";
}

}  // namespace
