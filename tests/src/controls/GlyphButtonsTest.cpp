// The numbered glyph store and the buttons that pick their glyph from it.
#include <gtest/gtest.h>

#include "platform/vcl/Edit.h"
#include "platform/vcl/ImageList.h"
#include "src/controls/F2Button.h"
#include "src/controls/GSpdBtn.h"
#include "src/controls/GlyphStore.h"
#include "tests/src/controls/LookupWindow.h"
#include "tests/support/TempDir.h"
#include "tests/support/vcl/DialogAnswerer.h"
#include "tests/support/vcl/UserInput.h"

namespace {

// Points the store at another icon folder for the length of a test.
class GlyphFolderScope {
public:
    // The current folder is saved before the switch so the destructor can restore it even when an
    // assertion ends the test early.
    explicit GlyphFolderScope(const std::string& folder) : old_(GlyphFolder()) { SetGlyphFolder(folder); }
    ~GlyphFolderScope() { SetGlyphFolder(old_); }

private:
    std::string old_;
};

// How many pixels of the bitmap are not its transparent colour.
int OpaquePixels(const TBitmap& b) {
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) n += b.Pixels(x, y) != b.TransparentColor();
    return n;
}

TEST(GlyphStore, NumbersOfTheTableLoadAtTheAskedSize) {
    EXPECT_EQ(GetMaxBmpID(), 84);
    // The table has gaps: 8 and 11 load, but 9 is refused further down.
    for (int number : {8, 11, 84}) {
        SCOPED_TRACE(number);
        for (int size : {16, 18, 22}) {
            TBitmap b;
            ASSERT_TRUE(LoadBmp(b, number, size));
            EXPECT_EQ(b.Width(), size);
            EXPECT_EQ(b.Height(), size);
            EXPECT_TRUE(b.Transparent());
            // For size 16 this needs more than 32 opaque pixels (256 / 8) and, by the next check,
            // fewer than 256.
            EXPECT_GT(OpaquePixels(b), size * size / 8) << "an image, not an empty square";
            EXPECT_LT(OpaquePixels(b), size * size) << "with a transparent background";
        }
    }
    TBitmap b(5, 5);
    // A failed load leaves the bitmap untouched, so its width stays 5 after 9 (a gap), 0 and 85
    // (past GetMaxBmpID).
    EXPECT_FALSE(LoadBmp(b, 9));
    EXPECT_FALSE(LoadBmp(b, 0));
    EXPECT_FALSE(LoadBmp(b, 85));
    EXPECT_EQ(b.Width(), 5);
}

TEST(GlyphStore, GlyphSizesFitTheButton) {
    const struct {
        int side, size;
    } cases[] = {{12, 8}, {18, 14}, {20, 16}, {21, 16}, {27, 16}, {28, 22}, {40, 22}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        EXPECT_EQ(GlyphSizeFor(c.side), c.size);
    }
}

TEST(GlyphStore, ToolBarImagesComeInOrderAtTheListSize) {
    TImageList images(nullptr);
    images.SetWidth(18);
    images.SetHeight(18);
    AddToolBarImages(images);
    // Each image is scaled to the list's 18x18, and a first image that differs from the last shows
    // distinct glyphs in a fixed order.
    ASSERT_EQ(images.Count(), 12);
    TBitmap first, last;
    ASSERT_TRUE(images.GetBitmap(0, first));
    ASSERT_TRUE(images.GetBitmap(11, last));
    EXPECT_EQ(first.Width(), 18);
    EXPECT_FALSE(first.SamePixels(last));
}

TEST(GlyphStore, AMissingThemeRaisesInsteadOfGivingAnEmptyGlyph) {
    TempDir dir;
    // The folder does not exist inside the fresh temp dir, so a missing theme throws
    // EInvalidGraphic, while an unknown number only returns false.
    GlyphFolderScope scope(dir.File("no-theme"));
    TBitmap b;
    EXPECT_THROW(LoadBmp(b, 8), EInvalidGraphic);
    TImageList images(nullptr);
    EXPECT_THROW(AddToolBarImages(images), EInvalidGraphic);
}

TEST(GSpeedButton, GlyphIndexPicksTheGlyphOrShowsTheNumber) {
    auto form = MakeForm("frmButtons");
    auto* button = new TGSpeedButton(form.get());
    button->SetParent(form.get());
    EXPECT_EQ(button->GlyphIndex(), 0);
    // A new button has index 0 and no caption, yet setting 0 shows "0" below, so only
    // SetGlyphIndex writes the caption.
    EXPECT_EQ(button->Caption(), "");

    const struct {
        int index;
        const char* caption;
        int glyphWidth;
    } cases[] = {
        {8, "", 16}, {85, "85", 0}, {11, "", 16}, {0, "0", 0}, {9, "9", 0}, {-1, "-1", 0}, {84, "", 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        button->SetGlyphIndex(c.index);
        EXPECT_EQ(button->GlyphIndex(), c.index);
        EXPECT_EQ(button->Caption(), c.caption);
        EXPECT_EQ(button->Glyph()->Width(), c.glyphWidth);
        EXPECT_EQ(button->NumGlyphs(), 1);
    }

    // A larger button gets a larger glyph.
    auto* big = new TGSpeedButton(form.get());
    big->SetBounds(0, 0, 30, 30);
    big->SetGlyphIndex(8);
    // A 30-pixel side gets the same 22 as GlyphSizeFor gives for sides of 28 and above.
    EXPECT_EQ(big->Glyph()->Width(), 22);
}

TEST(GSpeedButton, AnUnreadableImageShowsTheErrorAndKeepsTheNumber) {
    TempDir dir;
    GlyphFolderScope scope(dir.File("no-theme"));
    auto form = MakeForm("frmButtons");
    auto* button = new TGSpeedButton(form.get());
    TDialogAnswerer answerer;
    // The answerer presses OK on the error box so the test does not block, and it records each
    // text and caption shown.
    answerer.Click("OK");
    button->SetGlyphIndex(8);
    ASSERT_EQ(answerer.Shown().size(), 1u);
    EXPECT_EQ(answerer.Shown()[0].Text, "读取 BMP 发生错误");
    EXPECT_EQ(answerer.Shown()[0].Caption, "Error");
    EXPECT_EQ(button->Caption(), "8");
    EXPECT_TRUE(button->Glyph()->Empty());
    button->SetGlyphIndex(8);   // the same number again does nothing
    EXPECT_EQ(answerer.Shown().size(), 1u);
}

TEST(F2Button, AlignsSquareBesideItsControl) {
    auto form = MakeForm("frmButtons");
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(100, 20, 121, 21);
    auto* button = new TF2Button(form.get());
    button->SetParent(form.get());
    EXPECT_EQ(button->GlyphIndex(), 8);
    EXPECT_TRUE(button->Flat());
    EXPECT_TRUE(button->AutoAlign());
    EXPECT_EQ(button->Gap(), 2);

    button->SetF2Control(edit);
    // Binding places the button at the edit's right edge plus Gap, 100 + 121 + 2 = 223, at the
    // edit's top, as a square of the edit's height 21.
    EXPECT_EQ(button->BoundsRect(), Bounds(223, 20, 21, 21));
    button->SetGap(6);
    // With AutoAlign on, a new gap moves the button at once: 100 + 121 + 6 = 227.
    EXPECT_EQ(button->Left(), 227);
    edit->SetHeight(30);   // the button does not follow by itself
    EXPECT_EQ(button->Height(), 21);
    button->SetAutoAlign(true);
    // Setting AutoAlign to true again, though it was already true, aligns the button anew and
    // picks up the height 30 for both sides.
    EXPECT_EQ(button->BoundsRect(), Bounds(227, 20, 30, 30));
    button->SetAutoAlign(false);
    button->SetGap(1);
    // With AutoAlign off, a gap change no longer moves the button.
    EXPECT_EQ(button->Left(), 227);

    delete edit;
    // Deleting the edit clears the button's link, so F2Control never points at a destroyed
    // control.
    EXPECT_EQ(button->F2Control(), nullptr);
}

TEST(F2Button, OnlyOneButtonPerControl) {
    auto form = MakeForm("frmButtons");
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    auto* first = new TF2Button(form.get());
    first->SetParent(form.get());
    auto* second = new TF2Button(form.get());
    second->SetParent(form.get());
    first->SetF2Control(edit);

    TDialogAnswerer answerer;
    answerer.Click("OK");
    second->SetF2Control(edit);
    // A second button bound to an edit that already has one is refused with a message and left
    // unbound.
    EXPECT_EQ(second->F2Control(), nullptr);
    ASSERT_EQ(answerer.Shown().size(), 1u);
    EXPECT_EQ(answerer.Shown()[0].Text, "不能同时有两个 F2Button 指到同一个 Edit.");

    first->SetBounds(0, 0, 5, 5);
    first->SetF2Control(edit);   // binding again to its own control is refused silently
    // Left stays 0, so the repeated binding did not align the button again.
    EXPECT_EQ(first->Left(), 0);
    EXPECT_EQ(answerer.Shown().size(), 1u);

    first->SetF2Control(nullptr);
    // Unbinding the first button frees the edit for the second.
    second->SetF2Control(edit);
    EXPECT_EQ(second->F2Control(), edit);
}

TEST(F2Button, AClickRaisesItsEventThenAsksForTheLookupOfItsEnabledControl) {
    auto form = ShownLookupWindow();
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    auto* other = new TEdit(form.get());
    other->SetParent(form.get());
    auto* button = new TF2Button(form.get());
    button->SetParent(form.get());
    std::vector<std::string> order;
    // The event records how many lookup messages the window held at click time, and 0 both times
    // shows the event runs before any message is sent.
    button->OnClick = [&](TObject*) { order.push_back("click, lookups " + std::to_string(form->LookupsF2.size())); };

    Click(*button);   // unbound: only its own event
    button->SetF2Control(edit);
    other->SetFocus();
    Click(*button);
    EXPECT_EQ(order, (std::vector<std::string>{"click, lookups 0", "click, lookups 0"}));
    EXPECT_TRUE(edit->Focused());
    // The bound click focused the edit and sent the window a WM_LOOKUP_F2 naming it, which
    // TLookupWindow recorded.
    EXPECT_EQ(form->LookupsF2, std::vector<TControl*>{edit});

    edit->SetEnabled(false);
    other->SetFocus();
    Click(*button);
    EXPECT_TRUE(other->Focused());
    // A disabled control gets neither the focus nor a lookup message, so the list keeps its single
    // entry.
    EXPECT_EQ(form->LookupsF2.size(), 1u);
}

}  // namespace
