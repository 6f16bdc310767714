#pragma once
// `TPopupList`: the pop-up window that shows the open level of a menu or the list
// of a dropped-down combo box. Internal to the screen.
//
// It only shows what its source (the model) says: the rows, their size and
// painting, and which row is selected. The mouse over a row and a click on it go
// back to the source, which acts on the model through the input road; keys go to
// the model like every key (the screen's event filter), and a click outside closes
// the list as the source decides (Dismissed). Rows beyond what fits scroll with
// the wheel and follow the selected row.
#include <functional>
#include <memory>
#include <vector>

#include <QWidget>

class TPopupList : public QWidget {
public:
    class TSource {
    public:
        virtual ~TSource() = default;
        virtual int Count() const = 0;
        // The size a row wants (the list is as wide as its widest row, at least MinWidth).
        virtual QSize RowSize(int row) const = 0;
        virtual void PaintRow(QPainter& painter, int row, const QRect& rect, bool selected) const = 0;
        // The selected row, -1 for none.
        virtual int Selected() const = 0;
        // Rows shown at once before the list scrolls.
        virtual int MaxVisibleRows() const { return 40; }
        virtual void Hover(int row) = 0;
        virtual void Choose(int row) = 0;
        // The list closed without a choice (a click outside it).
        virtual void Dismissed() = 0;
        // What the list shows: a new identity re-opens it.
        virtual const void* Identity() const = 0;
    };

    TPopupList();
    ~TPopupList() override;

    // Shows the rows of `source` with the top-left corner at a screen point (moved
    // to stay on the screen), at least `minWidth` wide.
    void Open(std::unique_ptr<TSource> source, QPoint topLeft, int minWidth = 0);
    // Repaints after the model changed (the selected row is scrolled into view).
    void Refresh();
    // Hides the list (no Dismissed: the model closed it).
    void Close();
    bool IsOpen() const { return source_ != nullptr; }
    const void* Identity() const { return source_ ? source_->Identity() : nullptr; }
    // The rectangle of a row on the screen (for a sub-level opening beside it).
    QRect RowRectOnScreen(int row) const;
    int RowAt(QPoint local) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QRect RowRect(int row) const;
    void ScrollToSelected();
    // A source goes only once no call into it is running: a choice may run a
    // modal window whose events close or re-open the list meanwhile.
    void Retire();
    void CallSource(const std::function<void(TSource&)>& call);
    std::unique_ptr<TSource> source_;
    std::vector<std::unique_ptr<TSource>> retired_;
    int busy_ = 0;
    int top_ = 0;
    int visibleRows_ = 0;
    bool closing_ = false;
};
