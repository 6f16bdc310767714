#pragma once
// The glyph table text (data/glyphs/Glyphs.ini), built into the module so that
// no data folder is needed at run time.
#include <string_view>

std::string_view GlyphTableText();
