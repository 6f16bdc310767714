// PNG images into bitmaps: transparency keyed to a colour, blending of partly
// transparent pixels, scaling, and files that cannot be read.
#include "platform/vcl/PngImage.h"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

#include "tests/support/TempDir.h"

namespace {

struct TRgba {
    uint8_t r, g, b, a;
};

// Writes an RGBA image of `width` columns, row by row.
void WritePng(const std::string& file, int width, const std::vector<TRgba>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(pixels.size() / width);
    image.format = PNG_FORMAT_RGBA;
    ASSERT_TRUE(png_image_write_to_file(&image, file.c_str(), 0, pixels.data(), 0, nullptr)) << image.message;
}

constexpr TRgba kClear{0, 0, 0, 0}, kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

TEST(PngImage, OpaquePixelsKeepTheirColourAndClearOnesBecomeTheTransparentColour) {
    TempDir dir;
    const std::string file = dir.File("a.png");
    WritePng(file, 2, {kRed, kClear, {0, 255, 0, 100}, {0, 255, 0, 200}});
    TBitmap bitmap;
    LoadPngFile(file, bitmap, TPngLoadOptions{0, 0, clFuchsia, clWhite});
    ASSERT_EQ(bitmap.Width(), 2);
    ASSERT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.Pixels(0, 0), clRed);
    EXPECT_EQ(bitmap.Pixels(1, 0), clFuchsia);
    EXPECT_EQ(bitmap.Pixels(0, 1), clFuchsia) << "alpha below one half is transparent";
    // alpha 200 of 255 over white: green stays full, red and blue take the rest.
    const TColor blended = bitmap.Pixels(1, 1);
    EXPECT_EQ((blended >> 8) & 0xFF, 255);
    EXPECT_EQ(blended & 0xFF, 55);
    EXPECT_EQ((blended >> 16) & 0xFF, 55);
    EXPECT_TRUE(bitmap.Transparent());
    EXPECT_EQ(bitmap.TransparentColor(), clFuchsia);
}

TEST(PngImage, ScalingAveragesTheCoveredPixelsWithoutTransparentColourBleeding) {
    TempDir dir;
    const std::string file = dir.File("b.png");
    // Left half red, right half blue, a clear column between them at 4 pixels wide.
    WritePng(file, 4, {kRed, kRed, kClear, kBlue, kRed, kRed, kClear, kBlue});
    TBitmap bitmap;
    LoadPngFile(file, bitmap, TPngLoadOptions{2, 1, clFuchsia, clWhite});
    ASSERT_EQ(bitmap.Width(), 2);
    ASSERT_EQ(bitmap.Height(), 1);
    EXPECT_EQ(bitmap.Pixels(0, 0), clRed);
    // Half clear, half blue: alpha one half, its colour blue over white, never fuchsia.
    EXPECT_EQ(bitmap.Pixels(1, 0), static_cast<TColor>(0xFF8080)) << std::hex << bitmap.Pixels(1, 0);

    LoadPngFile(file, bitmap, TPngLoadOptions{8, 4, clFuchsia, clWhite});
    EXPECT_EQ(bitmap.Width(), 8);
    EXPECT_EQ(bitmap.Pixels(1, 3), clRed);
    EXPECT_EQ(bitmap.Pixels(5, 0), clFuchsia);
    EXPECT_EQ(bitmap.Pixels(7, 2), clBlue);
}

TEST(PngImage, FilesThatAreNotReadableImagesRaiseAndLeaveTheBitmap) {
    TempDir dir;
    WriteBytes(dir.File("text.png"), "not an image");
    WriteBytes(dir.File("cut.png"), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    TBitmap bitmap(3, 3);
    for (const char* name : {"missing.png", "text.png", "cut.png"}) {
        SCOPED_TRACE(name);
        try {
            LoadPngFile(dir.File(name), bitmap);
            FAIL() << "no error";
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
        EXPECT_EQ(bitmap.Width(), 3);
    }
}

}  // namespace
