/*
 * Reads a PNG through libpng's simplified API as 8-bit RGBA, premultiplies each pixel by its
 * alpha, box-averages the result to the requested size, then flattens it into a bitmap with no
 * alpha channel. Pixels whose averaged alpha is under one half take the options' transparent
 * colour, and the rest are composited over the background colour. The new bitmap is built in a
 * local and assigned to the caller's bitmap only at the end.
 */
#include "platform/vcl/PngImage.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// One pixel with its colour premultiplied by alpha, so that averaging never
// lets a transparent pixel's colour bleed into its neighbours.
struct TPremultiplied {
    // Colour channels hold 0..255 scaled by alpha; A holds alpha as a fraction from 0 to 1.
    double R = 0, G = 0, B = 0, A = 0;
};

// Assumes 4 bytes per pixel, as the PNG_FORMAT_RGBA read produces. Example: (200, 100, 0, 128)
// gives a of about 0.502, so R is about 100.4, G about 50.2 and B is 0.
std::vector<TPremultiplied> Premultiply(const std::vector<uint8_t>& rgba) {
    std::vector<TPremultiplied> out(rgba.size() / 4);
    for (size_t i = 0; i < out.size(); ++i) {
        const double a = rgba[i * 4 + 3] / 255.0;
        out[i] = {rgba[i * 4] * a, rgba[i * 4 + 1] * a, rgba[i * 4 + 2] * a, a};
    }
    return out;
}

// The share of source cell [i, i + 1) that the target range [from, to) covers.
double Coverage(int i, double from, double to) {
    // Example: cell 2 with range [1.5, 2.25) gives min(3, 2.25) - max(2, 1.5) = 0.25. A cell
    // wholly outside the range gives a negative difference, which the outer max turns into 0.
    return std::max(0.0, std::min<double>(i + 1, to) - std::max<double>(i, from));
}

// Scales an image by averaging the source area under each target pixel.
std::vector<TPremultiplied> Scale(const std::vector<TPremultiplied>& src, int sw, int sh, int dw, int dh) {
    // The same size returns the premultiplied pixels unchanged, with no averaging.
    if (sw == dw && sh == dh) return src;
    std::vector<TPremultiplied> out(static_cast<size_t>(dw) * dh);
    // These are source pixels per target pixel. Shrinking 10 to 4 gives 2.5, so target x = 1 spans
    // source [2.5, 5.0).
    const double fx = static_cast<double>(sw) / dw, fy = static_cast<double>(sh) / dh;
    for (int y = 0; y < dh; ++y) {
        const double y0 = y * fy, y1 = (y + 1) * fy;
        for (int x = 0; x < dw; ++x) {
            const double x0 = x * fx, x1 = (x + 1) * fx;
            TPremultiplied sum;
            double area = 0;
            // The loop runs from the truncated start to the truncated end inclusive, clamped to
            // sh. When the range ends exactly on a cell edge, the extra cell gets zero coverage
            // and is skipped: y1 = 5.0 visits sy = 5, and Coverage(5, 2.5, 5.0) is 0.
            for (int sy = static_cast<int>(y0); sy < std::min(sh, static_cast<int>(y1) + 1); ++sy) {
                const double cy = Coverage(sy, y0, y1);
                if (cy <= 0) continue;
                for (int sx = static_cast<int>(x0); sx < std::min(sw, static_cast<int>(x1) + 1); ++sx) {
                    const double w = cy * Coverage(sx, x0, x1);
                    if (w <= 0) continue;
                    const TPremultiplied& p = src[static_cast<size_t>(sy) * sw + sx];
                    sum.R += p.R * w;
                    sum.G += p.G * w;
                    sum.B += p.B * w;
                    sum.A += p.A * w;
                    area += w;
                }
            }
            // Dividing by the covered area turns the weighted sum into an average. With no covered
            // area the pixel stays all zero, which the alpha test below reads as transparent.
            if (area > 0) sum = {sum.R / area, sum.G / area, sum.B / area, sum.A / area};
            out[static_cast<size_t>(y) * dw + x] = sum;
        }
    }
    return out;
}

// Adds 0.5 and clamps to 0..255 before narrowing, so 254.7 becomes 255 and an overshoot past 255
// cannot wrap around.
uint8_t Channel(double value) { return static_cast<uint8_t>(std::clamp(value + 0.5, 0.0, 255.0)); }

}  // namespace

void LoadPngFile(const std::string& fileName, TBitmap& bitmap, const TPngLoadOptions& options) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, fileName.c_str()))
        throw EInvalidGraphic("Cannot read the image " + fileName + ": " + image.message);
    // Asks libpng to convert any source layout to 4 bytes per pixel in R, G, B, A order, which
    // Premultiply depends on.
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE uses the format set above, so the buffer holds width * height * 4 bytes.
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        // The message is copied before png_image_free runs.
        const std::string reason = image.message;
        png_image_free(&image);
        throw EInvalidGraphic("Cannot read the image " + fileName + ": " + reason);
    }
    const int sw = static_cast<int>(image.width), sh = static_cast<int>(image.height);
    // A zero or negative option keeps the source size. Each side scales on its own, so a 32x32
    // image with Width 16 and Height 0 becomes 16x32.
    const int dw = options.Width > 0 ? options.Width : sw;
    const int dh = options.Height > 0 ? options.Height : sh;
    const std::vector<TPremultiplied> pixels = Scale(Premultiply(rgba), sw, sh, dw, dh);

    // ColorToRGB turns system colours such as clBtnFace into plain RGB. The channels are then
    // unpacked with red in the low byte.
    const TColor background = ColorToRGB(options.Background);
    const double br = background & 0xFF, bg = (background >> 8) & 0xFF, bb = (background >> 16) & 0xFF;
    TBitmap result(dw, dh);
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            const TPremultiplied& p = pixels[static_cast<size_t>(y) * dw + x];
            // Alpha below one half counts as transparent. An edge pixel averaged to A = 0.4 takes
            // options.Transparent and is not blended.
            if (p.A < 0.5) {
                result.SetPixels(x, y, options.Transparent);
                continue;
            }
            // Over the background: colour + (1 - alpha) * background.
            const uint8_t r = Channel(p.R + (1 - p.A) * br), g = Channel(p.G + (1 - p.A) * bg),
                          b = Channel(p.B + (1 - p.A) * bb);
            // Repacks with red in the low byte, matching the unpacking of the background.
            result.SetPixels(x, y, static_cast<TColor>(r | (g << 8) | (b << 16)));
        }
    result.SetTransparentColor(ColorToRGB(options.Transparent));
    result.SetTransparent(true);
    // The caller's bitmap changes only here, after every step that can throw has succeeded.
    bitmap.Assign(&result);
}
