// Peers with a Qt widget's look: edits, memos, combo boxes, buttons, check boxes,
// radio buttons, group boxes, scroll boxes and progress bars. Each Sync copies the
// control's state into the widget; the widgets never act on input themselves (the
// screen routes it to the model), so their own state only ever comes from here.
#include <algorithm>

#include <QComboBox>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionComboBox>
#include <QTextBlock>

#include "platform/qt/Peer.h"
#include "platform/qt/PopupList.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/ScreenCore.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/ProgressBar.h"

namespace {
// ---- the text of one-line edits (edits and editable combo boxes) ----

// What a one-line edit shows: the edit text (with the mask's literals and blanks),
// or the password character once per character.
QString ShownText(const TCustomEdit& edit) {
    const QString text = ToQString(edit.EditText());
    if (edit.PasswordChar() == 0) return text;
    // Characters are counted in code points through toUcs4, so a character outside the Basic
    // Multilingual Plane still gives one password character: two letters followed by one emoji
    // show three.
    return QString(text.toUcs4().size(), QChar(static_cast<char16_t>(edit.PasswordChar())));
}

void SyncLineEdit(QLineEdit& line, const TCustomEdit& edit) {
    const QString text = ShownText(edit);
    if (line.text() != text) line.setText(text);
    if (line.isReadOnly() != edit.ReadOnly()) line.setReadOnly(edit.ReadOnly());
    // SelStart and SelLength count characters; they are converted through Utf16Offset against the
    // shown text before they reach QLineEdit.
    const int start = Utf16Offset(text, edit.SelStart());
    const int end = Utf16Offset(text, edit.SelStart() + edit.SelLength());
    // A non-empty selection is applied only when it differs; an empty one becomes a bare caret at
    // start.
    if (end > start) {
        if (line.selectionStart() != start || line.selectionEnd() != end) line.setSelection(start, end - start);
    } else if (line.hasSelectedText() || line.cursorPosition() != start) {
        // The widget selection is dropped and the caret goes to the model's start offset.
        line.deselect();
        line.setCursorPosition(start);
    }
}

// The caret and selection of a press and drag in a one-line edit, in the model
// (points in the line edit's coordinates).
class TCaretTracker {
public:
    void Press(QLineEdit& line, TCustomEdit& edit, QPoint at) {
        // The press point becomes the anchor, converted from QLineEdit's position back to a model
        // character offset.
        anchor_ = CharacterOffset(line.text(), line.cursorPositionAt(at));
        DeliverInput([&] { edit.SetSelStart(anchor_); });
    }
    void Drag(QLineEdit& line, TCustomEdit& edit, QPoint at) {
        const int to = CharacterOffset(line.text(), line.cursorPositionAt(at));
        DeliverInput([&] {
            // Dragging in either direction selects from the smaller offset: anchor 5 dragged to 2
            // gives SelStart 2 and SelLength 3.
            edit.SetSelStart(std::min(anchor_, to));
            edit.SetSelLength(std::abs(to - anchor_));
        });
    }

private:
    int anchor_ = 0;
};

class TEditPeer final : public TPeer {
public:
    TEditPeer(TScreenCore& screen, TControl& control, QWidget* host) : TPeer(screen, control, TKind::Native) {
        line_ = new TPeerWidget<QLineEdit>(host);
        line_->setAttribute(Qt::WA_InputMethodEnabled);
        Attach(line_);
    }
    void Sync(bool repaint) override {
        SyncGeometry();
        SyncCommon();
        SyncPalette(QPalette::Base, QPalette::Text, false);
        SyncLineEdit(*line_, Edit());
        if (repaint) line_->update();
    }
    void AfterLeftPress(QPoint at, Qt::KeyboardModifiers) override { caret_.Press(*line_, Edit(), at); }
    void AfterLeftDrag(QPoint at) override { caret_.Drag(*line_, Edit(), at); }

private:
    TCustomEdit& Edit() const { return static_cast<TCustomEdit&>(Control()); }
    TPeerWidget<QLineEdit>* line_;
    TCaretTracker caret_;
};

// ---- memos ----

// Model texts break lines with CR LF (two characters); the document with one.
int DocumentOffset(const std::u32string& chars, int modelOffset) {
    // Each CR directly followed by LF is not counted, so for a, CR, LF, b a model offset of 3 (at
    // b) gives document offset 2.
    int doc = 0;
    // Offsets past the end of the text stop at its length.
    for (int i = 0; i < modelOffset && i < static_cast<int>(chars.size()); ++i)
        if (!(chars[static_cast<size_t>(i)] == U'\r' && i + 1 < static_cast<int>(chars.size()) &&
              chars[static_cast<size_t>(i) + 1] == U'\n'))
            ++doc;
    return doc;
}

int ModelOffset(const std::u32string& chars, int documentOffset) {
    int doc = 0, i = 0;
    // Works in reverse: it advances through model characters until documentOffset are counted,
    // skipping the CR of each CR LF pair. Document offset 2 in a, CR, LF, b yields model index 3,
    // and offset 1 yields 1, before the CR.
    for (; i < static_cast<int>(chars.size()) && doc < documentOffset; ++i)
        if (!(chars[static_cast<size_t>(i)] == U'\r' && i + 1 < static_cast<int>(chars.size()) &&
              chars[static_cast<size_t>(i) + 1] == U'\n'))
            ++doc;
    return i;
}

class TMemoPeer final : public TPeer {
public:
    TMemoPeer(TScreenCore& screen, TControl& control, QWidget* host) : TPeer(screen, control, TKind::Native) {
        text_ = new TPeerWidget<QPlainTextEdit>(host);
        text_->setAttribute(Qt::WA_InputMethodEnabled);
        Attach(text_);
    }
    void Sync(bool repaint) override {
        SyncGeometry();
        SyncCommon();
        SyncPalette(QPalette::Base, QPalette::Text, false);
        TMemo& memo = Memo();
        // chars_ keeps the model text with its CR LF pairs, so later mouse positions can be mapped
        // back to model offsets.
        chars_ = ToChars(memo.Text());
        QString text = ToQString(memo.Text());
        // QPlainTextEdit uses one character per line break, so CR LF pairs are collapsed before
        // the text is compared and set.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (text_->toPlainText() != text) text_->setPlainText(text);
        text_->setReadOnly(memo.ReadOnly());
        const auto wrap = memo.WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap;
        if (text_->lineWrapMode() != wrap) text_->setLineWrapMode(wrap);
        const TScrollStyle bars = memo.ScrollBars();
        const bool vertical = bars == TScrollStyle::ssVertical || bars == TScrollStyle::ssBoth;
        const bool horizontal = bars == TScrollStyle::ssHorizontal || bars == TScrollStyle::ssBoth;
        text_->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        text_->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        QTextCursor cursor = text_->textCursor();
        // Model offsets become document characters first, then UTF-16 positions in the widget's
        // text.
        const int start = Utf16Of(DocumentOffset(chars_, memo.SelStart()));
        const int end = Utf16Of(DocumentOffset(chars_, memo.SelStart() + memo.SelLength()));
        // The cursor is reset only on a change, with the anchor at start and the position at end.
        if (cursor.anchor() != start || cursor.position() != end) {
            cursor.setPosition(start);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            text_->setTextCursor(cursor);
        }
        if (repaint) text_->viewport()->update();
    }
    void AfterLeftPress(QPoint at, Qt::KeyboardModifiers) override {
        // Press and drag keep an anchor as TCaretTracker does, but convert through document
        // offsets so CR LF pairs count as two model characters.
        anchor_ = OffsetAt(at);
        DeliverInput([&] { Memo().SetSelStart(anchor_); });
    }
    void AfterLeftDrag(QPoint at) override {
        const int to = OffsetAt(at);
        DeliverInput([&] {
            Memo().SetSelStart(std::min(anchor_, to));
            Memo().SetSelLength(std::abs(to - anchor_));
        });
    }

private:
    TMemo& Memo() const { return static_cast<TMemo&>(Control()); }
    int Utf16Of(int documentCharacters) const {
        // Widget positions are measured in UTF-16 units of the widget's own text.
        return Utf16Offset(text_->toPlainText(), documentCharacters);
    }
    int OffsetAt(QPoint at) const {
        // cursorForPosition expects viewport coordinates, while press points arrive in the memo
        // widget's own coordinates.
        const QPoint inViewport = text_->viewport()->mapFrom(text_, at);
        const int utf16 = text_->cursorForPosition(inViewport).position();
        // Converts the UTF-16 position to document characters, then to a model offset that
        // includes the CRs.
        return ModelOffset(chars_, CharacterOffset(text_->toPlainText(), utf16));
    }
    TPeerWidget<QPlainTextEdit>* text_;
    std::u32string chars_;
    int anchor_ = 0;
};

// ---- combo boxes ----

bool OwnerDrawn(const TCustomComboBox& combo) {
    return combo.Style() == TComboBoxStyle::csOwnerDrawFixed || combo.Style() == TComboBoxStyle::csOwnerDrawVariable;
}

// The rows of a dropped-down combo box: the model paints each item (owner-drawn
// ones through OnDrawItem); a click chooses it as a user does.
class TComboListSource final : public TPopupList::TSource {
public:
    TComboListSource(TScreenCore& screen, TCustomComboBox& combo) : screen_(screen), combo_(combo) {}
    int Count() const override { return combo_.Items()->Count(); }
    QSize RowSize(int row) const override {
        const QFontMetrics metrics(ToQFont(*combo_.Font()));
        // The model supplies the row height; rows that are not owner-drawn are at least one font
        // line plus 2.
        int height = combo_.MeasureItem(row);
        if (!OwnerDrawn(combo_)) height = std::max(height, metrics.height() + 2);
        // The width is the item text plus 8 pixels.
        return QSize(metrics.horizontalAdvance(ToQString(combo_.ItemText(row))) + 8, height);
    }
    void PaintRow(QPainter& painter, int row, const QRect& rect, bool selected) const override {
        TQtCanvas canvas(painter);
        TOwnerDrawState state;
        // A selected row is marked both selected and focused; every row, owner-drawn or not, is
        // painted by the combo's DrawItem.
        if (selected) state.Include(TOwnerDrawStateItem::odSelected).Include(TOwnerDrawStateItem::odFocused);
        combo_.DrawItem(canvas, row, Bounds(rect.x(), rect.y(), rect.width(), rect.height()), state);
    }
    int Selected() const override { return combo_.ItemIndex(); }
    int MaxVisibleRows() const override { return combo_.DropDownCount(); }
    // Hovering changes nothing in the model; the selection changes only on Choose.
    void Hover(int) override {}
    void Choose(int row) override {
        // After the model chooses the item, a screen Sync brings the closed box and the popup up
        // to the new state.
        DeliverInput([&] { combo_.ChooseItem(row); });
        screen_.Sync();
    }
    void Dismissed() override {
        DeliverInput([&] { combo_.SetDroppedDown(false); });
        screen_.Sync();
    }
    // The combo itself is the identity, and both the peer's destructor and SyncList compare
    // against it.
    const void* Identity() const override { return &combo_; }

private:
    TScreenCore& screen_;
    TCustomComboBox& combo_;
};

class TComboPeer final : public TPeer {
public:
    TComboPeer(TScreenCore& screen, TControl& control, QWidget* host) : TPeer(screen, control, TKind::Native) {
        box_ = new TPeerWidget<QComboBox>(host);
        Attach(box_);
    }
    ~TComboPeer() override {
        // The shared combo popup is closed only while it lists this combo, so another combo's open
        // list survives.
        if (Screen().ComboPopup().Identity() == &Control()) Screen().ComboPopup().Close();
    }
    void Sync(bool repaint) override {
        SyncGeometry();
        SyncCommon();
        SyncPalette(QPalette::Base, QPalette::Text, false);
        TCustomComboBox& combo = Combo();
        if (box_->isEditable() != combo.Editable()) {
            // Turning editability on makes Qt create a line edit, which needs input-method support
            // too.
            box_->setEditable(combo.Editable());
            if (QLineEdit* line = box_->lineEdit()) line->setAttribute(Qt::WA_InputMethodEnabled);
        }
        if (combo.Editable()) {
            SyncLineEdit(*box_->lineEdit(), combo);
        } else {
            // One item: what the closed box shows (owner-drawn boxes paint it themselves).
            const QString shown = OwnerDrawn(combo) ? QString() : ToQString(combo.Text());
            if (box_->count() != 1) {
                box_->clear();
                box_->addItem(shown);
            } else if (box_->itemText(0) != shown) {
                box_->setItemText(0, shown);
            }
        }
        SyncList(combo);
        if (repaint) box_->update();
    }
    QWidget* FocusWidget() const override {
        // Editable boxes take focus on their line edit.
        return box_->isEditable() ? static_cast<QWidget*>(box_->lineEdit()) : box_;
    }
    bool ClicksOnRelease() const override { return false; }
    void AfterLeftPress(QPoint at, Qt::KeyboardModifiers) override {
        TCustomComboBox& combo = Combo();
        // On an editable box, a press outside the arrow places the caret; a press on the arrow, or
        // anywhere on a non-editable box, toggles DroppedDown, so pressing an open box closes it.
        if (combo.Editable() && !ArrowRect().contains(at)) {
            // The press point is mapped from the combo's coordinates into the line edit's.
            caret_.Press(*box_->lineEdit(), combo, box_->lineEdit()->mapFrom(box_, at));
            return;
        }
        DeliverInput([&] { combo.SetDroppedDown(!combo.DroppedDown()); });
    }
    void AfterLeftDrag(QPoint at) override {
        if (Combo().Editable())
            caret_.Drag(*box_->lineEdit(), Combo(), box_->lineEdit()->mapFrom(box_, at));
    }
    void PaintOver(QPainter& painter) override {
        TCustomComboBox& combo = Combo();
        // When an item is selected, an owner-drawn box has the model draw that item into the edit
        // field, marked odComboBoxEdit, before PaintControl runs.
        if (OwnerDrawn(combo) && combo.ItemIndex() >= 0) {
            const QRect r = FieldRect();
            TQtCanvas canvas(painter);
            TOwnerDrawState state{TOwnerDrawStateItem::odComboBoxEdit};
            if (combo.Focused()) state.Include(TOwnerDrawStateItem::odSelected).Include(TOwnerDrawStateItem::odFocused);
            combo.DrawItem(canvas, combo.ItemIndex(), Bounds(r.x(), r.y(), r.width(), r.height()), state);
        }
        PaintControl(painter);
    }

private:
    TCustomComboBox& Combo() const { return static_cast<TCustomComboBox&>(Control()); }
    // The style option lets the current style report where the arrow and the edit field sit.
    QStyleOptionComboBox Option() const {
        QStyleOptionComboBox option;
        option.initFrom(box_);
        option.editable = box_->isEditable();
        return option;
    }
    QRect ArrowRect() const {
        const QStyleOptionComboBox option = Option();
        return box_->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box_);
    }
    QRect FieldRect() const {
        const QStyleOptionComboBox option = Option();
        return box_->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box_);
    }
    void SyncList(TCustomComboBox& combo) {
        TPopupList& list = Screen().ComboPopup();
        const bool shown = list.Identity() == &combo;
        // The list shows only while the model says dropped down and the control is showing;
        // otherwise an open list for this combo is closed.
        if (combo.DroppedDown() && combo.Showing()) {
            // A new source opens the shared popup just under the box at the box's width; a list
            // already showing for this combo is only refreshed.
            if (!shown)
                list.Open(std::make_unique<TComboListSource>(Screen(), combo),
                          box_->mapToGlobal(QPoint(0, box_->height())), box_->width());
            else
                list.Refresh();
        } else if (shown) {
            list.Close();
        }
    }
    TPeerWidget<QComboBox>* box_;
    TCaretTracker caret_;
};

// ---- buttons and boxes ----

class TButtonPeer final : public TPeer {
public:
    TButtonPeer(TScreenCore& screen, TControl& control, QWidget* host) : TPeer(screen, control, TKind::Native) {
        button_ = new TPeerWidget<QPushButton>(host);
        // With autoDefault off, only the model's Default property makes a default button.
        button_->setAutoDefault(false);
        Attach(button_);
    }
    void Sync(bool repaint) override {
        SyncGeometry();
        SyncCommon();
        SyncPalette(QPalette::Button, QPalette::ButtonText, false);
        auto& button = static_cast<TButton&>(Control());
        const QString caption = ToQString(button.Caption());
        if (button_->text() != caption) button_->setText(caption);
        if (button_->isDefault() != button.Default()) button_->setDefault(button.Default());
        // Only TBitBtn buttons get glyphs.
        if (auto* bit = dynamic_cast<TBitBtn*>(&button)) SyncGlyph(*bit);
        if (repaint) button_->update();
    }

private:
    // The glyph's first image, and its second for the disabled button when it has one.
    void SyncGlyph(TBitBtn& button) {
        const TBitmap& glyph = *button.Glyph();
        // An empty glyph gives a null image, and that clears the icon below.
        const QImage normal = glyph.Empty() ? QImage() : GlyphPart(glyph, button.NumGlyphs(), 0);
        // The icon is rebuilt only when the first image changes.
        if (normal == glyph_) return;
        glyph_ = normal;
        QIcon icon;
        if (!normal.isNull()) {
            icon.addPixmap(QPixmap::fromImage(normal), QIcon::Normal);
            if (button.NumGlyphs() > 1)
                icon.addPixmap(QPixmap::fromImage(GlyphPart(glyph, button.NumGlyphs(), 1)), QIcon::Disabled);
            // The icon size follows the glyph part, so the image is shown at its own size.
            button_->setIconSize(normal.size());
        }
        button_->setIcon(icon);
    }
    TPeerWidget<QPushButton>* button_;
    QImage glyph_;
};

Qt::LayoutDirection CaptionSide(TAlignment alignment) {
    // Left-justified: the caption on the left of the box.
    return alignment == TAlignment::taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight;
}

class TCheckBoxPeer final : public TPeer {
public:
    TCheckBoxPeer(TScreenCore& screen, TControl& control, QWidget* host) : TPeer(screen, control, TKind::Native) {
        box_ = new TPeerWidget<QCheckBox>(host);
        Attach(box_);
    }
    void Sync(bool repaint) override {
        SyncGeometry();
        SyncCommon();
        SyncPalette(QPalette::Window, QPalette::WindowText, true);
        auto& check = static_cast<TCheckBox&>(Control());
        const QString caption = ToQString(check.Caption());
        if (box_->text() != caption) box_->setText(caption);
        box_->setLayoutDirection(CaptionSide(check.Alignment()));
        // cbGrayed maps to partially checked, and any state other than checked or grayed to
        // unchecked.
        const Qt::CheckState state = check.State() == TCheckBoxState::cbChecked   ? Qt::Checked
                                     : check.State() == TCheckBoxState::cbGrayed ? Qt::PartiallyChecked
                                                                                 : Qt::Unchecked;
        // Tristate is turned on the first time grayed is needed and stays on afterwards.
        if (state == Qt::PartiallyChecked && !box_->isTristate()) box_->setTristate(true);
        if (box_->checkState() != state) box_->setCheckState(state);
        if (repaint) box_->update();
    }

private:
    TPeerWidget<QCheckBox>* box_;
};

class TRadioButtonPeer final : public TPeer {
public:
    TRadioButtonPeer(TScreenCore& screen, TControl& control, QWidget* host) : TPeer(screen, control, TKind::Native) {
        button_ = new TPeerWidget<QRadioButton>(host);
        // The model unchecks the siblings itself.
        button_->setAutoExclusive(false);
        Attach(button_);
    }
    void Sync(bool repaint) override {
        SyncGeometry();
        SyncCommon();
        SyncPalette(QPalette::Window, QPalette::WindowText, true);
        auto& radio = static_cast<TRadioButton&>(Control());
        const QString caption = ToQString(radio.Caption());
        if (button_->text() != caption) button_->setText(caption);
        // Only the model's Checked sets this; with auto-exclusivity off, checking a sibling does
        // not clear this widget.
        if (button_->isChecked() != radio.Checked()) button_->setChecked(radio.Checked());
        if (repaint) button_->update();
    }

private:
    TPeerWidget<QRadioButton>* button_;
};

// Group boxes and radio groups (a frame with a caption), scroll boxes (a sunken frame).
class TGroupPeer final : public TPeer {
public:
    TGroupPeer(TScreenCore& screen, TControl& control, QWidget* host) : TPeer(screen, control, TKind::Native) {
        // Scroll boxes get a plain sunken frame with no caption; group_ stays null for them, so
        // Sync skips the title.
        if (dynamic_cast<TScrollBox*>(&control)) {
            auto* frame = new TPeerWidget<QFrame>(host);
            frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
            Attach(frame);
        } else {
            group_ = new TPeerWidget<QGroupBox>(host);
            Attach(group_);
        }
    }
    void Sync(bool repaint) override {
        SyncGeometry();
        SyncCommon();
        SyncPalette(QPalette::Window, QPalette::WindowText, true);
        const QString caption = ToQString(Control().Caption());
        if (group_ && group_->title() != caption) group_->setTitle(caption);
        if (repaint) Widget()->update();
    }

private:
    TPeerWidget<QGroupBox>* group_ = nullptr;
};

class TProgressPeer final : public TPeer {
public:
    TProgressPeer(TScreenCore& screen, TControl& control, QWidget* host) : TPeer(screen, control, TKind::NativeOnly) {
        bar_ = new TPeerWidget<QProgressBar>(host);
        // Only the bar is drawn, with no percentage text.
        bar_->setTextVisible(false);
        Attach(bar_);
    }
    void Sync(bool) override {
        SyncGeometry();
        SyncCommon();
        auto& progress = static_cast<TProgressBar&>(Control());
        // The range is set before the value, so the new position is not held to the old range.
        if (bar_->minimum() != progress.Min() || bar_->maximum() != progress.Max())
            bar_->setRange(progress.Min(), progress.Max());
        if (bar_->value() != progress.Position()) bar_->setValue(progress.Position());
    }

private:
    TPeerWidget<QProgressBar>* bar_;
};
}  // namespace

std::unique_ptr<TPeer> MakeEditPeer(TScreenCore& screen, TControl& control, QWidget* host) {
    return std::make_unique<TEditPeer>(screen, control, host);
}
std::unique_ptr<TPeer> MakeMemoPeer(TScreenCore& screen, TControl& control, QWidget* host) {
    return std::make_unique<TMemoPeer>(screen, control, host);
}
std::unique_ptr<TPeer> MakeComboPeer(TScreenCore& screen, TControl& control, QWidget* host) {
    return std::make_unique<TComboPeer>(screen, control, host);
}
std::unique_ptr<TPeer> MakeButtonPeer(TScreenCore& screen, TControl& control, QWidget* host) {
    return std::make_unique<TButtonPeer>(screen, control, host);
}
std::unique_ptr<TPeer> MakeCheckBoxPeer(TScreenCore& screen, TControl& control, QWidget* host) {
    return std::make_unique<TCheckBoxPeer>(screen, control, host);
}
std::unique_ptr<TPeer> MakeRadioButtonPeer(TScreenCore& screen, TControl& control, QWidget* host) {
    return std::make_unique<TRadioButtonPeer>(screen, control, host);
}
std::unique_ptr<TPeer> MakeGroupPeer(TScreenCore& screen, TControl& control, QWidget* host) {
    return std::make_unique<TGroupPeer>(screen, control, host);
}
std::unique_ptr<TPeer> MakeProgressPeer(TScreenCore& screen, TControl& control, QWidget* host) {
    return std::make_unique<TProgressPeer>(screen, control, host);
}
