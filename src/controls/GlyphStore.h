#pragma once
// The store of numbered glyph images that buttons pick by number (a lookup
// button shows glyph 8). The numbers are a table built into the module (from
// data/glyphs/Glyphs.ini); the images are PNG files of a free icon theme,
// read from its folder when first needed and kept for the next button.
//
// Image files that are missing or unreadable (the theme is not installed) raise
// EInvalidGraphic, so that a button can tell its user; a number the table does
// not hold is simply no glyph.
#include <string>

#include "platform/vcl/Bitmap.h"
#include "platform/vcl/PngImage.h"

class TImageList;

// The highest glyph number the table holds.
int GetMaxBmpID();

// Loads glyph `number` into `bitmap` as a square of `size` pixels (from the
// theme's nearest size not smaller, scaled), transparent where the image is.
// False, with the bitmap unchanged, when the table has no such number.
bool LoadBmp(TBitmap& bitmap, int number, int size = 16);

// The side of the glyph that fits a button whose smaller side is `side` pixels:
// 22 from 28 pixels on, else 16, shrunk below 20 pixels so that a border of two
// pixels stays (never below 8).
int GlyphSizeFor(int side);

// Adds the tool-bar images, in order, at the image list's size.
void AddToolBarImages(TImageList& images);

// The icon theme's folder; "/usr/share/icons/Tango" unless set. Setting it
// forgets the images read so far.
std::string GlyphFolder();
void SetGlyphFolder(const std::string& folder);
