/*
 * Implements the base peer's copying of a model control into its Qt widget: bounds, visibility,
 * enabling, font, cursor and palette, each setter called only when the cached or current widget
 * value differs. It also defines the painted peer, which shows only the control's paint routine,
 * can add a sunken frame, and turns wheel notches into grid or list moves. The factory table maps
 * class names to peer makers, and FindPeerFactory walks from a class up through its bases until
 * one matches.
 */
#include "platform/qt/Peer.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include <qdrawutil.h>

#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/ScreenCore.h"
#include "platform/vcl/DBGrid.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/ListBox.h"

TPeer::TPeer(TScreenCore& screen, TControl& control, TKind kind) : screen_(screen), control_(&control), kind_(kind) {}

// The widget's back pointer is cleared first, so a widget that lives on briefly after being handed
// to the screen's Retire cannot reach this peer; the widget is given to the screen rather than
// deleted here.
TPeer::~TPeer() {
    if (detach_) detach_();
    if (widget_) screen_.Retire(widget_);
}

void TPeer::SyncGeometry() {
    const QRect bounds(control_->Left(), control_->Top(), control_->Width(), control_->Height());
    // Comparing before setting avoids needless setGeometry calls and the move and resize events
    // they cause.
    if (widget_->geometry() != bounds) widget_->setGeometry(bounds);
    // isVisibleTo the parent compares the widget's own shown flag, whatever the state of its
    // ancestors.
    if (widget_->isVisibleTo(widget_->parentWidget()) != control_->Visible()) widget_->setVisible(control_->Visible());
}

void TPeer::SyncCommon() {
    if (widget_->isEnabled() != control_->Enabled()) widget_->setEnabled(control_->Enabled());
    // fontSet_ forces the first sync even when the default font_ already matches the control's
    // font.
    if (!fontSet_ || !font_.SameAs(*control_->Font())) {
        font_.Assign(control_->Font());
        fontSet_ = true;
        widget_->setFont(ToQFont(font_));
    }
    // cursor_ starts at crDefault, so a control left at crDefault never touches the widget's
    // cursor.
    if (control_->Cursor() != cursor_) {
        cursor_ = control_->Cursor();
        Qt::CursorShape shape;
        // When ToQtCursor finds no Qt shape, unsetting lets the widget take its parent's cursor.
        if (ToQtCursor(cursor_, shape)) widget_->setCursor(shape);
        else widget_->unsetCursor();
    }
}

void TPeer::SyncPalette(QPalette::ColorRole background, QPalette::ColorRole text, bool fill) {
    const TColor color = control_->Color(), textColor = control_->Font()->Color();
    // A control without a parent is compared against clBtnFace.
    const TColor parentColor = control_->Parent() ? control_->Parent()->Color() : clBtnFace;
    // The parent colour is part of the cache because the fill decision below depends on it.
    if (color == color_ && textColor == textColor_ && parentColor == parentColor_) return;
    color_ = color;
    textColor_ = textColor;
    parentColor_ = parentColor;
    QPalette palette = widget_->palette();
    // Active and inactive only: disabled controls keep the scheme's grey.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, background, ToQColor(color));
        palette.setColor(group, text, ToQColor(textColor));
    }
    widget_->setPalette(palette);
    // Example: a yellow control on a clBtnFace parent with fill set fills itself; a control whose
    // colour equals its parent's lets the parent show through.
    widget_->setAutoFillBackground(fill && color != parentColor);
}

void TPeer::Sync(bool repaint) {
    SyncGeometry();
    SyncCommon();
    // Native widgets are left to their own setters; only painted ones get an explicit update.
    if (repaint && kind_ == TKind::Painted) widget_->update();
}

void TPeer::PaintControl(QPainter& painter) {
    TQtCanvas canvas(painter);
    // The canvas takes the control's font on every paint, before the paint routine runs.
    canvas.Font()->Assign(control_->Font());
    try {
        // A window control erases its background with its colour; a graphic
        // control is drawn on its parent's.
        if (kind_ == TKind::Painted && dynamic_cast<TWinControl*>(control_)) {
            canvas.Brush()->SetColor(control_->Color());
            canvas.FillRect(Rect(0, 0, control_->Width(), control_->Height()));
        }
        control_->PaintOn(canvas);
    } catch (const std::exception& e) {
        // No dialog from inside painting: the error is reported, the paint is skipped.
        std::fprintf(stderr, "velmora screen: painting %s failed: %s\n", control_->Name().c_str(), e.what());
    }
}

void TPeer::AfterLeftPress(QPoint, Qt::KeyboardModifiers) {}

void TPeer::AfterLeftDrag(QPoint) {}

bool TPeer::Wheel(int) { return false; }

// ---- painted controls ----

namespace {
class TPaintedPeer final : public TPeer {
public:
    // `framed`: lists, trees and grids sit in a sunken border, drawn over the
    // control's own painting so that the model's coordinates stay the widget's.
    TPaintedPeer(TScreenCore& screen, TControl& control, QWidget* host, bool framed)
        : TPeer(screen, control, TKind::Painted), framed_(framed) {
        // The widget is parented to the host; Attach links it back to this peer.
        auto* w = new TPeerWidget<QWidget>(host);
        Attach(w);
    }
    void PaintOver(QPainter& painter) override {
        PaintControl(painter);
        // Drawn after the control's painting so the frame covers its edges; true gives the sunken
        // look.
        if (framed_) qDrawWinPanel(&painter, Widget()->rect(), Widget()->palette(), true);
    }
    // As the toolkit's grids do: a notch moves a data grid's dataset, or another
    // grid's current row, by one; a list box scrolls three items.
    bool Wheel(int steps) override {
        TControl& control = Control();
        if (auto* data = dynamic_cast<TwwDBGrid*>(&control)) {
            // Returns true even with no active dataset, so the wheel is not passed to the widget.
            // A positive step moves back: steps 1 gives MoveBy(-1).
            if (TDataSet* set = data->DataSet(); set && set->Active()) DeliverInput([&] { set->MoveBy(-steps); });
            return true;
        }
        if (auto* grid = dynamic_cast<TCustomGrid*>(&control)) {
            // Example: Row 5, steps 2 gives row 3, held between FixedRows and the last row.
            const int row = std::clamp(grid->Row() - steps, grid->FixedRows(), grid->RowCount() - 1);
            DeliverInput([&] { grid->SetRow(row); });
            return true;
        }
        if (auto* list = dynamic_cast<TCustomListBox*>(&control)) {
            // Example: TopIndex 10, steps 1 gives 7; the upper bound is the last item, and 0 for
            // an empty list.
            const int top = std::clamp(list->TopIndex() - 3 * steps, 0, std::max(0, list->Items()->Count() - 1));
            DeliverInput([&] { list->SetTopIndex(top); });
            return true;
        }
        return false;
    }

private:
    bool framed_;
};

struct TFactoryEntry {
    std::string_view className;
    TPeerFactory factory;
};

// The classes with a peer of their own; any other class takes its nearest base's.
constexpr TFactoryEntry kFactories[] = {
    {"TControl", MakePaintedPeer},
    {"TCustomListBox", MakeFramedPeer},
    {"TListView", MakeFramedPeer},
    {"TTreeView", MakeFramedPeer},
    {"TCustomGrid", MakeFramedPeer},
    {"TCustomEdit", MakeEditPeer},
    {"TMemo", MakeMemoPeer},
    {"TCustomComboBox", MakeComboPeer},
    {"TButton", MakeButtonPeer},
    {"TCheckBox", MakeCheckBoxPeer},
    {"TRadioButton", MakeRadioButtonPeer},
    {"TGroupBox", MakeGroupPeer},
    {"TCustomRadioGroup", MakeGroupPeer},
    {"TScrollBox", MakeGroupPeer},
    {"TProgressBar", MakeProgressPeer},
};
}  // namespace

std::unique_ptr<TPeer> MakePaintedPeer(TScreenCore& screen, TControl& control, QWidget* host) {
    return std::make_unique<TPaintedPeer>(screen, control, host, false);
}

std::unique_ptr<TPeer> MakeFramedPeer(TScreenCore& screen, TControl& control, QWidget* host) {
    return std::make_unique<TPaintedPeer>(screen, control, host, true);
}

TPeerFactory FindPeerFactory(const TClassInfo& cls) {
    // Each class in the chain scans the whole table, so the most derived match wins and table
    // order does not matter.
    for (const TClassInfo* c = &cls; c; c = c->Parent())
        for (const TFactoryEntry& e : kFactories)
            if (e.className == c->Name()) return e.factory;
    // Reached only when no class in the chain is listed.
    return MakePaintedPeer;
}
