#pragma once
// Peers: the Qt widgets that show model controls. Internal to the screen.
//
// One peer per control of a shown form. The model is the source of truth: Sync
// copies what the control shows into the widget (bounds, visibility, enabling,
// font, colours, and the class's own state), and the screen routes all input on
// the widget to the model's input road (ScreenCore.cpp), so a widget never acts on
// a key or click by itself.
//
// Which peer a control gets: the factory registered for its class, or else for the
// nearest base class that has one (walking TClassInfo::Parent), so that classes
// added later (data grids, value-mapped check boxes, lookup edits) show without
// peer code of their own. Native peers (edits, buttons, check boxes...) use a
// Qt widget for the look and then let a subclass that paints itself
// (PaintOn overridden) paint over it; painted peers (grids, panels, tabs, status
// bars, graphic controls, any unknown window control) show only what the
// control's own paint routine draws on a QPainter-backed canvas.
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include <QAbstractScrollArea>
#include <QPainter>
#include <QWidget>

#include "platform/vcl/Control.h"

class TScreenCore;
class TPeer;

// The widget classes of peers: a back pointer to the peer (cleared when the peer
// goes, so a widget that outlives it for a moment never reaches the model), and
// painting through the peer after the widget's own painting.
template <typename W>
class TPeerWidget : public W {
public:
    using W::W;
    TPeer* Peer = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TPeer {
public:
    enum class TKind {
        NativeOnly,   // a Qt widget's look only (the model's painting imitates that widget)
        Native,       // a Qt widget's look, then the control's paint routine over it: empty
                      // for the standard classes, a subclass that paints itself shows
        Painted,      // only the control's paint routine (on the control's colour for window controls)
    };

    TPeer(TScreenCore& screen, TControl& control, TKind kind);
    virtual ~TPeer();
    TPeer(const TPeer&) = delete;
    TPeer& operator=(const TPeer&) = delete;

    TControl& Control() const noexcept { return *control_; }
    QWidget* Widget() const noexcept { return widget_; }
    TKind Kind() const noexcept { return kind_; }
    // The widget the peers of child controls are placed in.
    virtual QWidget* ChildHost() const { return widget_; }
    // The widget that has Qt's keyboard focus while the control has the model's.
    virtual QWidget* FocusWidget() const { return widget_; }

    // Brings the widget in line with the model. `repaint`: the screen asks for a
    // repaint of painted widgets (something may have changed what they draw).
    virtual void Sync(bool repaint);
    // Paints through the control's paint routine (the widget's paint event calls it).
    void PaintControl(QPainter& painter);

    // Hooks of class-specific mouse handling, after the model had the event (the
    // control is alive when they are called). Points are in control coordinates.
    virtual void AfterLeftPress(QPoint at, Qt::KeyboardModifiers modifiers);
    virtual void AfterLeftDrag(QPoint at);

    // The mouse wheel turned `steps` notches (positive: away from the user) over the
    // control; false leaves the wheel to the widget (a memo scrolls its text).
    virtual bool Wheel(int steps);
    // Whether releasing the left button over the control clicks it (a combo box's
    // click is the choice of an item, not the press that opens its list).
    virtual bool ClicksOnRelease() const { return true; }
    // What the widget paints over its own look (Native) or instead of it (Painted):
    // by default the control's paint routine.
    virtual void PaintOver(QPainter& painter) { PaintControl(painter); }

    // The peer tree, parallel to the control tree of shown forms.
    TPeer* ParentPeer = nullptr;
    std::vector<TPeer*> ChildPeers;
    // Set when children were added or re-created: their stacking order is redone.
    bool RestackChildren = false;

protected:
    // Takes the widget (made by the subclass, parented to the host).
    template <typename W>
    void Attach(TPeerWidget<W>* widget) {
        widget->Peer = this;
        widget_ = widget;
        detach_ = [widget] { widget->Peer = nullptr; };
    }
    TScreenCore& Screen() const noexcept { return screen_; }
    // The part of Sync every peer shares; form peers place their windows themselves.
    void SyncGeometry();
    void SyncCommon();
    // Palette roles of natives: background and text from Color and Font.Color.
    // With `fill`, the widget fills its background when its colour is not its
    // parent's (a required field's yellow check box); otherwise the parent shows.
    void SyncPalette(QPalette::ColorRole background, QPalette::ColorRole text, bool fill);

private:
    TScreenCore& screen_;
    TControl* control_;
    TKind kind_;
    QWidget* widget_ = nullptr;
    std::function<void()> detach_;
    TFont font_;
    bool fontSet_ = false;
    TColor color_ = clNone, textColor_ = clNone, parentColor_ = clNone;
    TCursor cursor_ = crDefault;
};

template <typename W>
void TPeerWidget<W>::paintEvent(QPaintEvent* event) {
    if (!Peer || Peer->Kind() != TPeer::TKind::Painted) W::paintEvent(event);
    if (!Peer || Peer->Kind() == TPeer::TKind::NativeOnly) return;
    // A scroll area paints its contents on its viewport.
    if constexpr (std::is_base_of_v<QAbstractScrollArea, W>) {
        QPainter painter(this->viewport());
        Peer->PaintOver(painter);
    } else {
        QPainter painter(this);
        Peer->PaintOver(painter);
    }
}

using TPeerFactory = std::unique_ptr<TPeer> (*)(TScreenCore& screen, TControl& control, QWidget* host);
// The factory for a class: its own, or the nearest base class's; never null for a
// TControl (every control at least paints itself).
TPeerFactory FindPeerFactory(const TClassInfo& cls);

// The factories of the known classes (NativePeers.cpp, Peer.cpp).
std::unique_ptr<TPeer> MakePaintedPeer(TScreenCore& screen, TControl& control, QWidget* host);
std::unique_ptr<TPeer> MakeFramedPeer(TScreenCore& screen, TControl& control, QWidget* host);
std::unique_ptr<TPeer> MakeEditPeer(TScreenCore& screen, TControl& control, QWidget* host);
std::unique_ptr<TPeer> MakeMemoPeer(TScreenCore& screen, TControl& control, QWidget* host);
std::unique_ptr<TPeer> MakeComboPeer(TScreenCore& screen, TControl& control, QWidget* host);
std::unique_ptr<TPeer> MakeButtonPeer(TScreenCore& screen, TControl& control, QWidget* host);
std::unique_ptr<TPeer> MakeCheckBoxPeer(TScreenCore& screen, TControl& control, QWidget* host);
std::unique_ptr<TPeer> MakeRadioButtonPeer(TScreenCore& screen, TControl& control, QWidget* host);
std::unique_ptr<TPeer> MakeGroupPeer(TScreenCore& screen, TControl& control, QWidget* host);
std::unique_ptr<TPeer> MakeProgressPeer(TScreenCore& screen, TControl& control, QWidget* host);
