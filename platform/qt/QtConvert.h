#pragma once
// Conversions between the model's values and Qt's: colours, fonts, bitmaps,
// cursors, keys and texts.
//
// Fonts: the model keeps the names and character sets of the windows' definitions
// ("宋体", "SimSun", "MS Sans Serif", GB2312_CHARSET...). The screen shows every
// font whose family is not installed, and every font of a Chinese character set
// (GB2312 134, Big5 136) or of a Chinese family name, in the installed CJK font
// (`CjkFontFamily`, from fonts-wqy-microhei), which has Latin glyphs as well, so
// that no caption shows as boxes. Height < 0 is the character height in pixels;
// height > 0 the cell height (the character height is taken as 4/5 of it).
#include <cstdint>
#include <string>
#include <string_view>

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QImage>
#include <QString>

#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Control.h"

// The family of the installed CJK font.
extern const char* const CjkFontFamily;

// The Qt colour of a model colour (system colours through the classic scheme);
// clNone is transparent.
QColor ToQColor(TColor color);
// The family the screen uses for a font name and character set (see above).
QString ScreenFontFamily(std::string_view name, TFontCharset charset);
QFont ToQFont(const TFont& font);

// The pixels of a bitmap; pixels of the transparent colour (clNone: none) get alpha 0.
QImage ToQImage(const TBitmap& bitmap, TColor transparent = clNone);
// The part `index` of a bitmap holding `count` images side by side.
QImage GlyphPart(const TBitmap& glyph, int count, int index);

// The Qt cursor shape of a model cursor; false for crDefault (the parent's cursor).
bool ToQtCursor(TCursor cursor, Qt::CursorShape& shape);

// The virtual key code of a Qt key (0 for a key the model has no code for).
uint16_t ToVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers);
TShiftState ToShiftState(Qt::KeyboardModifiers modifiers);
TShiftState ToShiftState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

inline QString ToQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string ToStdString(const QString& text) { return text.toStdString(); }
// The text as the screen draws it in `font`: a symbol font that the screen lacks
// ("WingDings": the empty and ticked box, the up and down arrow) draws its
// symbols with the same meaning from the Unicode font; other texts as they are.
QString ScreenText(std::string_view utf8, const TFont& font);

// Positions in a model text count characters (code points); Qt counts UTF-16 units.
int Utf16Offset(const QString& text, int characters);
int CharacterOffset(const QString& text, int utf16);
