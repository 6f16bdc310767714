#pragma once
// The peer of a top-level form: a window with the form's caption and frame, the
// form's main menu as a bar over the client area, and the client area (the form's
// colour and its OnPaint) in which the peers of its controls sit. The client area
// is the model form's size; the window is as much taller as the menu bar needs.
//
// The window's own events go to the model: the frame's close button asks the form
// to close (Close: close query and close action decide), resizing and moving by
// the user set the form's bounds, minimising and maximising its WindowState,
// activating it activates the form. Internal to the screen.
#include <memory>

#include "platform/qt/Peer.h"
#include "platform/qt/PopupList.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Menus.h"

class TFormWindow;
class TMenuBar;

class TFormPeer final : public TPeer {
public:
    TFormPeer(TScreenCore& screen, TCustomForm& form);
    ~TFormPeer() override;

    TCustomForm& Form() const { return static_cast<TCustomForm&>(Control()); }
    QWidget* Window() const;
    QWidget* ChildHost() const override { return Widget(); }
    void Sync(bool repaint) override;

    // The screen rectangle of a main-menu item in the bar (empty when not shown).
    QRect MenuItemRectOnScreen(const TMenuItem* item) const;

    // Events of the window (TFormWindow).
    void WindowGeometryChanged();
    void WindowStateChanged();
    void WindowActivated();
    void CloseRequested();

private:
    TFormWindow* window_;
    TMenuBar* bar_;
    Qt::WindowFlags flags_;
    bool flagsSet_ = false;
    int left_ = 0, top_ = 0;
    bool placed_ = false;
};

// The rows of the open level of a menu: owner-drawn items (OwnerDraw menus, items
// with OnDrawItem) measure and paint through the model; the others are drawn as a
// menu: check mark or image, caption with its accelerator, shortcut, sub-menu arrow.
std::unique_ptr<TPopupList::TSource> MakeMenuSource(TScreenCore& screen, TMenu& menu, TMenuItem& level);
