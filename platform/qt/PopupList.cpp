/*
 * A frameless Qt popup lists the rows of a TSource, which gives the count, row sizes and selection
 * and paints each row. The popup does the sizing, screen placement, scrolling and hit-testing, and
 * reports hover, choice and outside dismissal back to the source. A source that is replaced or
 * closed is moved to retired_ and destroyed only when no CallSource is running, counted by busy_.
 * This way a source callback that closes or reopens the popup does not destroy the source it runs
 * in.
 */
#include "platform/qt/PopupList.h"

#include <algorithm>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

namespace {
// One-pixel border on every side, added to the size in Open and drawn in paintEvent.
constexpr int kFrame = 1;
}  // namespace

TPopupList::TPopupList() : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint) {
    setMouseTracking(true);
    // The press that closes the popup is not replayed to the widget under it.
    setAttribute(Qt::WA_NoMouseReplay);
}

TPopupList::~TPopupList() = default;

void TPopupList::Retire() {
    if (source_) retired_.push_back(std::move(source_));
    // Outside any source call the retired sources go at once; inside one they wait for CallSource
    // to finish.
    if (busy_ == 0) retired_.clear();
}

void TPopupList::CallSource(const std::function<void(TSource&)>& call) {
    TSource* source = source_.get();
    if (!source) return;
    ++busy_;
    call(*source);
    // Only the outermost call clears the retired sources.
    if (--busy_ == 0) retired_.clear();
}

void TPopupList::Open(std::unique_ptr<TSource> source, QPoint topLeft, int minWidth) {
    // The previous source is retired rather than destroyed, so Open may be called from that
    // source's own callback.
    Retire();
    source_ = std::move(source);
    top_ = 0;
    int width = minWidth;
    int height = 0;
    visibleRows_ = std::min(source_->Count(), source_->MaxVisibleRows());
    // Width fits the widest of all rows; height sums only the visible ones. Example: 20 rows with
    // at most 8 visible gives the height of rows 0 to 7.
    for (int row = 0; row < source_->Count(); ++row) {
        const QSize size = source_->RowSize(row);
        width = std::max(width, size.width());
        if (row < visibleRows_) height += size.height();
    }
    QRect geometry(topLeft, QSize(width + 2 * kFrame, height + 2 * kFrame));
    // Stay on the screen: above the point when there is no room below.
    if (const QScreen* screen = QGuiApplication::screenAt(topLeft)) {
        const QRect available = screen->availableGeometry();
        // Moves above the point without passing the screen top. Example: point y 900, screen
        // bottom 1000, height 200 puts the bottom at 900 and the top at 701.
        if (geometry.bottom() > available.bottom()) geometry.moveBottom(std::max(available.top(), topLeft.y()));
        if (geometry.right() > available.right()) geometry.moveRight(available.right());
    }
    setGeometry(geometry);
    ScrollToSelected();
    closing_ = false;
    show();
    update();
}

void TPopupList::Refresh() {
    if (!source_) return;
    ScrollToSelected();
    update();
}

void TPopupList::Close() {
    if (!source_) return;
    // Set around hide so hideEvent does not report a close the model asked for as a dismissal.
    closing_ = true;
    hide();
    closing_ = false;
    Retire();
}

void TPopupList::ScrollToSelected() {
    const int selected = source_->Selected();
    if (selected < 0) return;
    // Scrolls only as far as needed to bring the selected row into the visible window.
    if (selected < top_) top_ = selected;
    else if (selected >= top_ + visibleRows_) top_ = selected - visibleRows_ + 1;
}

QRect TPopupList::RowRect(int row) const {
    // Rows above the top return a null rectangle, which RowRectOnScreen passes on unmapped.
    if (!source_ || row < top_) return {};
    int y = kFrame;
    for (int r = top_; r < row; ++r) y += source_->RowSize(r).height();
    return QRect(kFrame, y, width() - 2 * kFrame, source_->RowSize(row).height());
}

QRect TPopupList::RowRectOnScreen(int row) const {
    const QRect r = RowRect(row);
    return r.isNull() ? QRect() : QRect(mapToGlobal(r.topLeft()), r.size());
}

int TPopupList::RowAt(QPoint local) const {
    if (!source_) return -1;
    int y = kFrame;
    for (int row = top_; row < source_->Count() && row < top_ + visibleRows_; ++row) {
        const int h = source_->RowSize(row).height();
        // Only rows in the visible window are hit; -1 means no row.
        if (local.y() >= y && local.y() < y + h && local.x() >= 0 && local.x() < width()) return row;
        y += h;
    }
    return -1;
}

void TPopupList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!source_) return;
    const int selected = source_->Selected();
    for (int row = top_; row < source_->Count() && row < top_ + visibleRows_; ++row) {
        // save and restore keep one row's painter changes out of the next.
        painter.save();
        source_->PaintRow(painter, row, RowRect(row), row == selected);
        painter.restore();
    }
}

void TPopupList::mouseMoveEvent(QMouseEvent* event) {
    if (!source_) return;
    const int row = RowAt(event->position().toPoint());
    // Skipping the selected row avoids a repeated Hover while the mouse moves within it.
    if (row >= 0 && row != source_->Selected()) CallSource([row](TSource& s) { s.Hover(row); });
}

void TPopupList::mouseReleaseEvent(QMouseEvent* event) {
    if (!source_ || event->button() != Qt::LeftButton) return;
    // A release outside the popup chooses nothing.
    if (!rect().contains(event->position().toPoint())) return;
    const int row = RowAt(event->position().toPoint());
    if (row >= 0) CallSource([row](TSource& s) { s.Choose(row); });
}

void TPopupList::wheelEvent(QWheelEvent* event) {
    if (!source_) return;
    // 120 units per notch; smaller deltas truncate to 0. Top stays between 0 and Count minus
    // visibleRows_.
    const int steps = event->angleDelta().y() / 120;
    top_ = std::clamp(top_ - steps, 0, std::max(0, source_->Count() - visibleRows_));
    update();
}

void TPopupList::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hides caused by Close, or with no source, report nothing.
    if (closing_ || !source_) return;
    // Closed by Qt (a click outside): the model decides what that means.
    CallSource([](TSource& s) { s.Dismissed(); });
    Retire();
}
