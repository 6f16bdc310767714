/*
 * Converts model values to Qt ones and back for the screen layer. Colours pass through ColorToRGB,
 * whose value holds red in the low byte, green in the next and blue in the third. Fonts get a
 * screen family, with the CJK family as a fallback, and a pixel size; bitmaps become ARGB images
 * with one colour made transparent. Keys, modifiers and mouse buttons become the model's virtual
 * key codes and shift state, and text offsets convert between code points and UTF-16 units.
 */
#include "platform/qt/QtConvert.h"

#include <algorithm>
#include <cstdlib>

#include <QFontDatabase>

const char* const CjkFontFamily = "WenQuanYi Micro Hei";

QColor ToQColor(TColor color) {
    // clNone maps to transparent before ColorToRGB is reached, and clDefault is drawn as the
    // window colour.
    if (color == clNone) return QColor(Qt::transparent);
    if (color == clDefault) color = clWindow;
    const TColor rgb = ColorToRGB(color);
    // A ColorToRGB value of 0x0000FF gives red 255, green 0, blue 0.
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

namespace {
// Chinese family names of the windows' definitions, Simplified and Traditional.
bool IsChineseFamily(std::string_view name) {
    // An exact, case-sensitive match against this list; any other spelling counts as a non-Chinese
    // family.
    static constexpr std::string_view names[] = {
        "宋体", "SimSun", "新宋体", "NSimSun", "黑体", "SimHei", "楷体", "楷体_GB2312", "KaiTi", "仿宋", "FangSong",
        "微软雅黑", "Microsoft YaHei", "新細明體", "PMingLiU", "細明體", "MingLiU", "標楷體", "DFKai-SB",
        "微軟正黑體", "Microsoft JhengHei"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}
}  // namespace

QString ScreenFontFamily(std::string_view name, TFontCharset charset) {
    // A Chinese character set or a listed Chinese name always selects the CJK family; any other
    // name is kept only when the font database has it, so a missing Latin family also falls back
    // to CJK.
    if (charset == GB2312_CHARSET || charset == CHINESEBIG5_CHARSET || IsChineseFamily(name))
        return QString::fromLatin1(CjkFontFamily);
    const QString family = ToQString(name);
    return QFontDatabase::hasFamily(family) ? family : QString::fromLatin1(CjkFontFamily);
}

QString ScreenText(std::string_view utf8, const TFont& font) {
    QString text = ToQString(utf8);
    // Texts come back untouched unless the font name equals the symbol font's name ignoring case
    // and that family is not installed; only then are the four code points below replaced, and
    // every other character is left.
    if (QString::fromUtf8(font.Name().c_str()).compare(QLatin1String("WingDings"), Qt::CaseInsensitive) != 0 ||
        QFontDatabase::hasFamily(QStringLiteral("Wingdings")))
        return text;
    for (QChar& c : text) switch (c.unicode()) {
            case 168: c = QChar(0x2610); break;   // empty box
            case 254: c = QChar(0x2611); break;   // ticked box
            case 233: c = QChar(0x2191); break;   // up arrow
            case 234: c = QChar(0x2193); break;   // down arrow
            default: break;
        }
    return text;
}

QFont ToQFont(const TFont& font) {
    QFont q;
    const QString family = ScreenFontFamily(font.Name(), font.Charset());
    // The CJK family follows as a second family, so characters missing from the first are drawn
    // from it.
    q.setFamilies({family, QString::fromLatin1(CjkFontFamily)});
    const int h = font.Height();
    // A negative height is the character height itself; a positive one is a cell height scaled by
    // 4/5 and rounded: -13 gives 13, 16 gives (64 + 2) / 5 = 13, and 0 gives 0, raised to the
    // minimum of 1.
    q.setPixelSize(std::max(1, h < 0 ? -h : (h * 4 + 2) / 5));
    const TFontStyles style = font.Style();
    q.setBold(style.Contains(TFontStyle::fsBold));
    q.setItalic(style.Contains(TFontStyle::fsItalic));
    q.setUnderline(style.Contains(TFontStyle::fsUnderline));
    q.setStrikeOut(style.Contains(TFontStyle::fsStrikeOut));
    // Only a fixed pitch is set; other pitches keep Qt's default.
    if (font.Pitch() == TFontPitch::fpFixed) q.setFixedPitch(true);
    return q;
}

QImage ToQImage(const TBitmap& bitmap, TColor transparent) {
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32);
    // The transparent colour is resolved to RGB once, so a system colour compares with the RGB
    // pixel values.
    const TColor clear = transparent == clNone ? clNone : ColorToRGB(transparent);
    for (int y = 0; y < bitmap.Height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TColor c = bitmap.Pixels(x, y);
            // Matching pixels become fully transparent; all others are opaque, with the channels
            // unpacked as in ToQColor.
            line[x] = c == clear ? qRgba(0, 0, 0, 0) : qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        }
    }
    return image;
}

QImage GlyphPart(const TBitmap& glyph, int count, int index) {
    const TColor transparent = glyph.TransparentColor();
    QImage all = ToQImage(glyph, transparent);
    // With zero or one image the whole bitmap is returned and index is ignored.
    if (count <= 1) return all;
    // Each image is the bitmap width divided by count, remainder columns dropped: 64 pixels over 4
    // images give 16 each, and index 2 starts at x 32.
    const int w = glyph.Width() / count;
    return all.copy(index * w, 0, w, glyph.Height());
}

bool ToQtCursor(TCursor cursor, Qt::CursorShape& shape) {
    switch (cursor) {
        // Returning false leaves shape unchanged, so the caller keeps the inherited cursor.
        case crDefault: return false;
        case crNone: shape = Qt::BlankCursor; break;
        case crCross: shape = Qt::CrossCursor; break;
        case crIBeam: shape = Qt::IBeamCursor; break;
        case crSizeNESW: shape = Qt::SizeBDiagCursor; break;
        case crSizeNS: shape = Qt::SizeVerCursor; break;
        case crSizeNWSE: shape = Qt::SizeFDiagCursor; break;
        case crSizeWE: shape = Qt::SizeHorCursor; break;
        case crUpArrow: shape = Qt::UpArrowCursor; break;
        case crHourGlass:
        case crSQLWait: shape = Qt::WaitCursor; break;
        case crDrag:
        case crMultiDrag: shape = Qt::DragMoveCursor; break;
        case crNoDrop:
        case crNo: shape = Qt::ForbiddenCursor; break;
        case crHSplit: shape = Qt::SplitHCursor; break;
        case crVSplit: shape = Qt::SplitVCursor; break;
        case crAppStart: shape = Qt::BusyCursor; break;
        case crHelp: shape = Qt::WhatsThisCursor; break;
        case crHandPoint: shape = Qt::PointingHandCursor; break;
        case crSizeAll: shape = Qt::SizeAllCursor; break;
        // Any cursor not listed shows as the arrow.
        default: shape = Qt::ArrowCursor; break;
    }
    return true;
}

uint16_t ToVirtualKey(int key, Qt::KeyboardModifiers modifiers) {
    // Qt's letter and digit keys are consecutive, so the offset from Key_A or Key_0 gives the
    // code; letters map to upper-case codes whatever the shift state.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<uint16_t>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        const int digit = key - Qt::Key_0;
        // Keypad digits get a code apart from the main-row digit: 5 on the keypad gives 0x65, on
        // the main row '5'.
        return static_cast<uint16_t>(modifiers.testFlag(Qt::KeypadModifier) ? 0x60 + digit : '0' + digit);
    }
    // F1 to F24 are consecutive in both Qt and the virtual codes, so one offset covers them.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<uint16_t>(VK_F1 + (key - Qt::Key_F1));
    // The keypad flag also splits the operator keys below into keypad and main-keyboard codes.
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    switch (key) {
        case Qt::Key_Backspace: return VK_BACK;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return VK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter: return VK_RETURN;
        case Qt::Key_Shift: return VK_SHIFT;
        case Qt::Key_Control: return VK_CONTROL;
        case Qt::Key_Alt: return VK_MENU;
        case Qt::Key_Pause: return 0x13;
        case Qt::Key_CapsLock: return 0x14;
        case Qt::Key_Escape: return VK_ESCAPE;
        case Qt::Key_Space: return VK_SPACE;
        case Qt::Key_PageUp: return VK_PRIOR;
        case Qt::Key_PageDown: return VK_NEXT;
        case Qt::Key_End: return VK_END;
        case Qt::Key_Home: return VK_HOME;
        case Qt::Key_Left: return VK_LEFT;
        case Qt::Key_Up: return VK_UP;
        case Qt::Key_Right: return VK_RIGHT;
        case Qt::Key_Down: return VK_DOWN;
        case Qt::Key_Print: return 0x2C;
        case Qt::Key_Insert: return VK_INSERT;
        case Qt::Key_Delete: return VK_DELETE;
        case Qt::Key_Help: return 0x2F;
        // Off the keypad an asterisk has no code and returns 0, and a main-row plus shares its
        // code with the equals key.
        case Qt::Key_Asterisk: return keypad ? 0x6A : 0;
        case Qt::Key_Plus: return keypad ? 0x6B : 0xBB;
        case Qt::Key_Minus: return keypad ? 0x6D : 0xBD;
        case Qt::Key_Period: return keypad ? 0x6E : 0xBE;
        case Qt::Key_Slash: return keypad ? 0x6F : 0xBF;
        case Qt::Key_NumLock: return 0x90;
        case Qt::Key_ScrollLock: return 0x91;
        case Qt::Key_Semicolon: return 0xBA;
        case Qt::Key_Equal: return 0xBB;
        case Qt::Key_Comma: return 0xBC;
        case Qt::Key_QuoteLeft: return 0xC0;
        case Qt::Key_BracketLeft: return 0xDB;
        case Qt::Key_Backslash: return 0xDC;
        case Qt::Key_BracketRight: return 0xDD;
        case Qt::Key_Apostrophe: return 0xDE;
        case Qt::Key_Menu: return 0x5D;
        default: return 0;
    }
}

TShiftState ToShiftState(Qt::KeyboardModifiers modifiers) {
    TShiftState s;
    // Only Shift, Control and Alt are carried over; other modifiers are dropped.
    if (modifiers.testFlag(Qt::ShiftModifier)) s.Include(TShiftStateItem::ssShift);
    if (modifiers.testFlag(Qt::ControlModifier)) s.Include(TShiftStateItem::ssCtrl);
    if (modifiers.testFlag(Qt::AltModifier)) s.Include(TShiftStateItem::ssAlt);
    return s;
}

TShiftState ToShiftState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    TShiftState s = ToShiftState(modifiers);
    if (buttons.testFlag(Qt::LeftButton)) s.Include(TShiftStateItem::ssLeft);
    if (buttons.testFlag(Qt::RightButton)) s.Include(TShiftStateItem::ssRight);
    if (buttons.testFlag(Qt::MiddleButton)) s.Include(TShiftStateItem::ssMiddle);
    return s;
}

int Utf16Offset(const QString& text, int characters) {
    int units = 0;
    // Walks one code point at a time, taking two units for a high surrogate that has a unit after
    // it: in "a", an emoji, "b", 2 characters give 3 units. Counting stops at the text's end, so a
    // larger count returns the text's length.
    for (int c = 0; c < characters && units < text.size(); ++c)
        units += text.at(units).isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
    return units;
}

int CharacterOffset(const QString& text, int utf16) {
    int characters = 0;
    // The inverse walk; a unit offset inside a surrogate pair rounds up to the next character, so
    // in the text above both 2 and 3 give 2, and an offset past the end gives the character count.
    for (int units = 0; units < utf16 && units < text.size(); ++characters)
        units += text.at(units).isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
    return characters;
}
