#pragma once
// Reading PNG images into bitmaps. A bitmap has no alpha channel: pixels that
// are mostly transparent (alpha below one half) become the given transparent
// colour, which the bitmap then reports as its TransparentColor; partly
// transparent pixels are blended over the background colour, as they would
// show on a button face.
#include <string>

#include "platform/core/Exception.h"
#include "platform/vcl/Bitmap.h"

VELMORA_DECLARE_EXCEPTION(EInvalidGraphic, Exception);

struct TPngLoadOptions {
    int Width = 0;    // 0: the image's own width
    int Height = 0;   // 0: the image's own height
    TColor Transparent = clFuchsia;
    TColor Background = clBtnFace;
};

// Reads the PNG file into `bitmap` (24-bit colour), scaled to the requested
// size: each pixel is the average of the source area it covers.
// Raises EInvalidGraphic naming the file when it cannot be read or is no PNG
// image; the bitmap is then unchanged.
void LoadPngFile(const std::string& fileName, TBitmap& bitmap, const TPngLoadOptions& options = {});
