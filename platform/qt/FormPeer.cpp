/*
 * Builds the Qt side of a top-level form: a TFormWindow holding a TMenuBar above a client widget,
 * with TFormPeer linking window and model. Sync copies the form's caption, frame flags, modality,
 * size, position, state and visibility into the window, adding the bar's height to the form
 * height. Spontaneous resize, move and state events, plus activation and close, become model calls
 * handed to the screen's Deliver, which write bounds, state or activation back onto the form. The
 * menu bar and TMenuSource draw menu rows themselves and pass presses, hovers and dismissals to
 * the menu model the same way.
 */
#include "platform/qt/FormPeer.h"

#include <algorithm>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainterPath>

#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/ScreenCore.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/Input.h"

// ---- the window ----

class TFormWindow final : public QWidget {
public:
    // The peer's destructor clears this, so window events that arrive later no longer reach a
    // destroyed peer.
    TFormPeer* Peer = nullptr;
    // Bar and Client are set by the form peer's constructor; Layout and BarHeight use them without
    // null checks.
    TMenuBar* Bar = nullptr;
    QWidget* Client = nullptr;
    // The menu bar's height when it shows, else 0.
    int BarHeight() const;
    // The bar on top, the client area below it.
    void Layout();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

// The form's main menu: its visible top-level items in a row. A press on an item
// chooses it (its sub-items drop down, or it is clicked), as the model's Choose says.
class TMenuBar final : public QWidget {
public:
    // Mouse tracking gives move events with no button held, and these drive the hover highlight.
    TMenuBar(TScreenCore& screen, QWidget* parent) : QWidget(parent), screen_(screen) { setMouseTracking(true); }
    // The form peer's destructor clears this; Menu then returns null, and the bar shows and
    // accepts nothing.
    TCustomForm* Form = nullptr;

    TMainMenu* Menu() const { return Form ? Form->Menu() : nullptr; }
    // The top-level items shown, with their rectangles.
    std::vector<std::pair<TMenuItem*, QRect>> Items() const {
        std::vector<std::pair<TMenuItem*, QRect>> items;
        TMainMenu* menu = Menu();
        if (!menu) return items;
        const QFontMetrics metrics(font());
        // Items start 2 pixels from the left, and each is its stripped caption width plus 14. For
        // example, captions 30 and 40 pixels wide give rectangles at x=2 width 44 and at x=46
        // width 54.
        int x = 2;
        for (int i = 0; i < menu->Items()->Count(); ++i) {
            TMenuItem* item = menu->Items()->Items(i);
            // Hidden items take no space, so the next visible item moves left into their place.
            if (!item->Visible()) continue;
            const int w = metrics.horizontalAdvance(ToQString(StripHotkey(item->Caption()))) + 14;
            items.emplace_back(item, QRect(x, 0, w, height()));
            x += w;
        }
        return items;
    }
    int WantedHeight() const {
        TMainMenu* menu = Menu();
        bool any = false;
        if (menu)
            for (int i = 0; i < menu->Items()->Count(); ++i) any = any || menu->Items()->Items(i)->Visible();
        // Returns zero when there is no menu or no visible top-level item, and Sync hides the bar
        // for that value; otherwise one line of the bar's font plus 8 pixels.
        return any ? QFontMetrics(font()).height() + 8 : 0;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), ToQColor(clMenu));
        TMainMenu* menu = Menu();
        const TMenuItem* open = OpenTopItem(menu);
        for (const auto& [item, r] : Items()) {
            // The item whose submenu is open stays lit even when disabled; hovering lights only
            // enabled items.
            const bool lit = item == open || (hover_ == item && item->Enabled());
            if (lit) painter.fillRect(r, ToQColor(clHighlight));
            painter.setPen(ToQColor(!item->Enabled() ? clGrayText : lit ? clHighlightText : clMenuText));
            // TextShowMnemonic lets Qt treat an ampersand in the caption as a mnemonic, while
            // Items measures widths on the stripped caption.
            painter.drawText(r, Qt::AlignCenter | Qt::TextShowMnemonic, ToQString(item->Caption()));
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        TMainMenu* menu = Menu();
        TMenuItem* item = ItemAt(event->position().toPoint());
        if (!menu || !item || !item->Enabled()) return;
        // Pressing the item that is already open closes the menu, and pressing any other item
        // chooses it; both are handed to the screen's Deliver with the menu as target rather than
        // called directly.
        if (OpenTopItem(menu) == item) screen_.Deliver(menu, [menu] { menu->CloseUp(); });
        else screen_.Deliver(menu, [menu, item] { menu->Choose(item); });
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        TMenuItem* item = ItemAt(event->position().toPoint());
        if (item == hover_) return;
        hover_ = item;
        update();
    }
    void leaveEvent(QEvent*) override {
        hover_ = nullptr;
        update();
    }

private:
    static const TMenuItem* OpenTopItem(TMainMenu* menu) {
        // Returns null when there is no menu, the menu is closed, or no item is open.
        if (!menu || !menu->IsOpen() || !menu->OpenItem()) return nullptr;
        const TMenuItem* top = menu->OpenItem();
        while (top->Parent() && top->Parent() != menu->Items()) top = top->Parent();
        // An item outside the root chain yields null, so no bar entry lights.
        return top->Parent() == menu->Items() ? top : nullptr;
    }
    TMenuItem* ItemAt(QPoint p) const {
        for (const auto& [item, r] : Items())
            if (r.contains(p)) return item;
        return nullptr;
    }
    TScreenCore& screen_;
    // Only compared by address; it is never dereferenced.
    const TMenuItem* hover_ = nullptr;
};

// A hidden bar counts as 0, so the client area takes the whole window.
int TFormWindow::BarHeight() const { return Bar->isHidden() ? 0 : Bar->height(); }

void TFormWindow::Layout() {
    Bar->setGeometry(0, 0, width(), Bar->height());
    // The client fills the window below the bar: with a window 300 high and a bar 24 high, the
    // client sits at y=24 with height 276.
    Client->setGeometry(0, BarHeight(), width(), height() - BarHeight());
}

void TFormWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
    // Only spontaneous events, those from the window system, are reported, so resizes made by Sync
    // do not loop back into the model.
    if (Peer && event->spontaneous()) Peer->WindowGeometryChanged();
}

void TFormWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (Peer && event->spontaneous()) Peer->WindowGeometryChanged();
}

void TFormWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (!Peer) return;
    // Activation is reported whether or not it is spontaneous, but only when the window became
    // active, not when it lost activation.
    if (event->type() == QEvent::WindowStateChange && event->spontaneous()) Peer->WindowStateChanged();
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Peer->WindowActivated();
}

void TFormWindow::closeEvent(QCloseEvent* event) {
    // The model decides; its close action hides or frees the form, and the window follows.
    event->ignore();
    if (Peer) Peer->CloseRequested();
}

// ---- the form peer ----

TFormPeer::TFormPeer(TScreenCore& screen, TCustomForm& form) : TPeer(screen, form, TKind::Painted) {
    // The window is created without a parent, so it is a top-level window; the destructor hands it
    // to Screen().Retire rather than deleting it here.
    window_ = new TFormWindow;
    window_->setAttribute(Qt::WA_InputMethodEnabled);
    bar_ = new TMenuBar(screen, window_);
    bar_->Form = &form;
    // The bar stays hidden until Sync finds a visible top-level item.
    bar_->hide();
    screen.SetOwnInput(bar_);
    auto* client = new TPeerWidget<QWidget>(window_);
    client->setAttribute(Qt::WA_InputMethodEnabled);
    window_->Bar = bar_;
    window_->Client = client;
    // The client, not the window, becomes the peer's widget, so child control peers sit under the
    // bar (ChildHost returns Widget()).
    Attach(client);
    // Window event handlers forward to the peer only once this is set.
    window_->Peer = this;
    screen.RegisterWidget(window_, this);
}

TFormPeer::~TFormPeer() {
    // The window and bar are unhooked from the peer and form before the window is retired, so
    // events that arrive afterwards do nothing.
    window_->Peer = nullptr;
    bar_->Form = nullptr;
    Screen().Retire(window_);
}

QWidget* TFormPeer::Window() const { return window_; }

namespace {
Qt::WindowFlags FlagsOf(const TCustomForm& form) {
    const TFormBorderStyle style = form.BorderStyle();
    const TBorderIcons icons = form.BorderIcons();
    Qt::WindowFlags flags = Qt::Window;
    // The later style test wins: bsDialog gives Qt::Dialog, both tool styles give Qt::Tool, and
    // every other style stays Qt::Window.
    if (style == TFormBorderStyle::bsDialog) flags = Qt::Dialog;
    if (style == TFormBorderStyle::bsToolWindow || style == TFormBorderStyle::bsSizeToolWin) flags = Qt::Tool;
    // bsNone returns here with no title or buttons, ignoring border icons and stay-on-top.
    if (style == TFormBorderStyle::bsNone) return flags | Qt::FramelessWindowHint;
    // CustomizeWindowHint turns off the default frame buttons, so only the hints added below
    // appear.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (icons.Contains(TBorderIcon::biSystemMenu)) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // Dialog and tool windows never get minimise or maximise buttons, whatever BorderIcons holds.
    const bool dialog = style == TFormBorderStyle::bsDialog || flags.testFlag(Qt::Tool);
    if (!dialog && icons.Contains(TBorderIcon::biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
    if (!dialog && icons.Contains(TBorderIcon::biMaximize)) flags |= Qt::WindowMaximizeButtonHint;
    if (form.FormStyle() == TFormStyle::fsStayOnTop) flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

bool Sizeable(const TCustomForm& form) {
    // Only these two styles let the user resize; every other style gets a fixed size in Sync.
    return form.BorderStyle() == TFormBorderStyle::bsSizeable || form.BorderStyle() == TFormBorderStyle::bsSizeToolWin;
}
}  // namespace

void TFormPeer::Sync(bool repaint) {
    TCustomForm& form = Form();
    SyncCommon();
    // Font and title are set only when they differ, so repeated Syncs make no needless changes to
    // them.
    if (const QFont menuFont = ToQFont(*::Screen()->MenuFont()); bar_->font() != menuFont) bar_->setFont(menuFont);
    const QString title = ToQString(form.Caption());
    if (window_->windowTitle() != title) window_->setWindowTitle(title);

    // Frame and modality can only change while the window is hidden.
    const Qt::WindowFlags flags = FlagsOf(form);
    const Qt::WindowModality modality = form.Modal() ? Qt::ApplicationModal : Qt::NonModal;
    if (!window_->isVisible()) {
        // flagsSet_ makes the first hidden Sync apply the flags even when they equal flags_'s
        // initial value; flag changes made while the window is shown wait until it is next hidden
        // and synced.
        if (!flagsSet_ || flags != flags_) {
            window_->setWindowFlags(flags);
            flags_ = flags;
            flagsSet_ = true;
        }
        if (window_->windowModality() != modality) window_->setWindowModality(modality);
    }

    const int barHeight = bar_->WantedHeight();
    bar_->setHidden(barHeight == 0);
    bar_->resize(window_->width(), barHeight);
    // The window is the form's height plus the bar's: a 400 by 300 form with a 22-pixel bar gives
    // a 400 by 322 window.
    const QSize size(form.Width(), form.Height() + barHeight);
    if (Sizeable(form)) {
        // This clears limits left by an earlier fixed size, which would otherwise keep the window
        // from being resized.
        window_->setMinimumSize(0, 0);
        window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (window_->size() != size) window_->resize(size);
    } else if (window_->size() != size || window_->minimumSize() != size) {
        window_->setFixedSize(size);
    }
    window_->Layout();
    // The window moves only when the model's position differs from the last one applied or
    // reported, so a user move recorded in WindowGeometryChanged is not pushed back.
    if (!placed_ || form.Left() != left_ || form.Top() != top_) {
        left_ = form.Left();
        top_ = form.Top();
        placed_ = true;
        window_->move(left_, top_);
    }

    if (form.Visible()) {
        const TWindowState state = form.WindowState();
        // wsNormal, and any other value, maps to no state.
        const Qt::WindowStates wanted = state == TWindowState::wsMinimized   ? Qt::WindowMinimized
                                        : state == TWindowState::wsMaximized ? Qt::WindowMaximized
                                                                             : Qt::WindowNoState;
        // The state is set before show, so the first showing already has the wanted state.
        if (window_->windowState() != wanted) window_->setWindowState(wanted);
        if (!window_->isVisible()) window_->show();
    } else if (window_->isVisible()) {
        window_->hide();
    }
    if (repaint) {
        Widget()->update();
        bar_->update();
    }
}

QRect TFormPeer::MenuItemRectOnScreen(const TMenuItem* item) const {
    // Returns an empty rectangle when the bar is hidden or the item is not a visible top-level
    // item; otherwise the item's bar rectangle in global coordinates.
    if (window_->BarHeight() == 0) return {};
    for (const auto& [it, r] : bar_->Items())
        if (it == item) return QRect(bar_->mapToGlobal(r.topLeft()), r.size());
    return {};
}

void TFormPeer::WindowGeometryChanged() {
    TCustomForm* form = &Form();
    // The window geometry is read inside the delivered call, so it is the geometry at delivery
    // time.
    Screen().Deliver(form, [this, form] {
        const int barHeight = window_->BarHeight();
        const QPoint at = window_->pos();
        // The form's height excludes the bar: a 322-pixel window with a 22-pixel bar reports 300.
        const int width = window_->width(), height = window_->height() - barHeight;
        // Recording the position here keeps the next Sync from moving the window back.
        left_ = at.x();
        top_ = at.y();
        // SetBounds runs only on a real difference, so a move that lands where the model already
        // is causes no model change.
        if (form->Left() != at.x() || form->Top() != at.y() || form->Width() != width || form->Height() != height)
            form->SetBounds(at.x(), at.y(), width, height);
    });
}

void TFormPeer::WindowStateChanged() {
    TCustomForm* form = &Form();
    Screen().Deliver(form, [this, form] {
        const Qt::WindowStates s = window_->windowState();
        // Minimised is tested first, so a window that is both minimised and maximised reports
        // wsMinimized.
        form->SetWindowState(s.testFlag(Qt::WindowMinimized)   ? TWindowState::wsMinimized
                             : s.testFlag(Qt::WindowMaximized) ? TWindowState::wsMaximized
                                                               : TWindowState::wsNormal);
    });
}

void TFormPeer::WindowActivated() {
    TCustomForm* form = &Form();
    Screen().Deliver(form, [form] {
        // Activation from the window is ignored for hidden forms and for forms that are already
        // active.
        if (form->Visible() && !form->Active()) form->Activate();
    });
}

void TFormPeer::CloseRequested() {
    TCustomForm* form = &Form();
    Screen().Deliver(form, [form] {
        // A close request for a form that is already hidden is dropped.
        if (form->Visible()) form->Close();
    });
}

// ---- menus ----

namespace {
// Separators, hidden items and disabled items cannot be chosen.
bool Selectable(const TMenuItem* item) { return item->Enabled() && item->Visible() && !item->IsLine(); }

class TMenuSource final : public TPopupList::TSource {
public:
    TMenuSource(TScreenCore& screen, TMenu& menu, TMenuItem& level)
        : screen_(screen), menu_(menu), level_(level), font_(ToQFont(*::Screen()->MenuFont())) {}

    int Count() const override { return level_.Count(); }
    QSize RowSize(int row) const override {
        TMenuItem& item = *level_.Items(row);
        // Hidden items keep their row index but take no space.
        if (!item.Visible()) return QSize(0, 0);
        if (OwnerDrawn(item)) {
            // MeasureItem needs a canvas, so a 1 by 1 scratch image supplies a painter with the
            // menu font.
            QImage scratch(1, 1, QImage::Format_ARGB32);
            QPainter painter(&scratch);
            TQtCanvas canvas(painter);
            canvas.Font()->Assign(::Screen()->MenuFont());
            int width = 0, height = 0;
            item.MeasureItem(canvas, width, height);
            return QSize(width, height);
        }
        // Separator rows are a fixed 20 by 8.
        if (item.IsLine()) return QSize(20, 8);
        const QFontMetrics metrics(font_);
        // The width is 24 for the mark column, plus the caption, plus 16 for the arrow, plus 24
        // and the shortcut text if there is one; a 60-pixel caption with no shortcut gives 100.
        // The height is the font height plus 6, but at least 20.
        int width = kTextLeft + metrics.horizontalAdvance(ToQString(StripHotkey(item.Caption()))) + kArrowWidth;
        if (item.ShortCut()) width += 24 + metrics.horizontalAdvance(ToQString(ShortCutToText(item.ShortCut())));
        return QSize(width, std::max(metrics.height() + 6, 20));
    }
    void PaintRow(QPainter& painter, int row, const QRect& rect, bool selected) const override {
        TMenuItem& item = *level_.Items(row);
        if (!item.Visible()) return;
        TQtCanvas canvas(painter);
        canvas.Font()->Assign(::Screen()->MenuFont());
        if (OwnerDrawn(item)) {
            item.DrawItem(canvas, Bounds(rect.x(), rect.y(), rect.width(), rect.height()), selected);
            return;
        }
        painter.fillRect(rect, ToQColor(selected ? clHighlight : clMenu));
        if (item.IsLine()) {
            const int y = rect.center().y();
            painter.setPen(ToQColor(clBtnShadow));
            painter.drawLine(rect.left() + 2, y, rect.right() - 2, y);
            painter.setPen(ToQColor(clBtnHighlight));
            painter.drawLine(rect.left() + 2, y + 1, rect.right() - 2, y + 1);
            return;
        }
        const QColor text = ToQColor(!item.Enabled() ? clGrayText : selected ? clHighlightText : clMenuText);
        painter.setPen(text);
        painter.setBrush(text);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPoint mark(rect.left() + 10, rect.center().y());
        // A checked radio item draws a dot and any other checked item a tick; the image shows only
        // for unchecked items.
        if (item.Checked() && item.RadioItem()) {
            painter.drawEllipse(mark, 3, 3);
        } else if (item.Checked()) {
            QPainterPath tick;
            tick.moveTo(mark + QPoint(-4, 0));
            tick.lineTo(mark + QPoint(-1, 3));
            tick.lineTo(mark + QPoint(4, -4));
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(text, 2));
            painter.drawPath(tick);
        } else if (menu_.Images() && item.ImageIndex() >= 0) {
            // The image is centred vertically: a 22-pixel row with 16-pixel images puts it 3
            // pixels below the top.
            menu_.Images()->Draw(canvas, rect.left() + 2, rect.top() + (rect.height() - menu_.Images()->Height()) / 2,
                                 item.ImageIndex(), item.Enabled());
        }
        // Antialiasing, used for the marks, is turned off again for the text.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(text);
        painter.setFont(font_);
        const QRect textRect = rect.adjusted(kTextLeft, 0, -kArrowWidth, 0);
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, ToQString(item.Caption()));
        // The shortcut text is right-aligned in the same rectangle, so it ends before the arrow
        // column.
        if (item.ShortCut())
            painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignRight, ToQString(ShortCutToText(item.ShortCut())));
        // Items with children get a right-pointing triangle 8 pixels in from the right edge.
        if (item.Count() > 0) {
            const int x = rect.right() - 8, y = rect.center().y();
            painter.setBrush(text);
            painter.drawPolygon(QPolygon({QPoint(x - 3, y - 4), QPoint(x + 1, y), QPoint(x - 3, y + 4)}));
        }
    }
    int Selected() const override { return menu_.Selected(); }
    void Hover(int row) override {
        TMenu* menu = &menu_;
        // Hovering only selects the row in the model, through Deliver.
        screen_.Deliver(menu, [menu, row] { menu->Select(row); });
    }
    void Choose(int row) override {
        TMenuItem* item = level_.Items(row);
        // Presses on rows that cannot be chosen are dropped here and never reach the model.
        if (!Selectable(item)) return;
        TMenu* menu = &menu_;
        screen_.Deliver(menu, [menu, item] { menu->Choose(item); });
    }
    void Dismissed() override {
        TMenu* menu = &menu_;
        screen_.Deliver(menu, [menu] { menu->CloseUp(); });
    }
    // The level, not the menu, identifies the list, so each submenu level counts as a different
    // popup.
    const void* Identity() const override { return &level_; }

private:
    static constexpr int kTextLeft = 24;
    static constexpr int kArrowWidth = 16;
    bool OwnerDrawn(const TMenuItem& item) const { return menu_.OwnerDraw() || item.OnDrawItem; }
    TScreenCore& screen_;
    TMenu& menu_;
    TMenuItem& level_;
    QFont font_;
};
}  // namespace

std::unique_ptr<TPopupList::TSource> MakeMenuSource(TScreenCore& screen, TMenu& menu, TMenuItem& level) {
    return std::make_unique<TMenuSource>(screen, menu, level);
}
