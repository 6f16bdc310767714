/*
 * Implements a toolbar that lays out its tool buttons in one row, and the buttons that paint,
 * click and drop down menus inside it. A button finds its bar as its parent control; a change of
 * style, or of the bar's button size or child list, makes the bar place every visible button again
 * from the left. Buttons and the bar watch the menus and image list they point at through free
 * notifications, so those pointers are cleared when those components go. A button's press is
 * handled in two steps: MouseDown records whether the arrow part was hit, and UserClick then acts
 * on it.
 */
#include "platform/vcl/ToolBar.h"

#include <algorithm>

#include "platform/vcl/ImageList.h"
#include "platform/vcl/Menus.h"

namespace {
const TTypeInfo& ToolButtonStyleType() {
    static const TTypeInfo t("TToolButtonStyle", TTypeKind::tkEnumeration,
                             {"tbsButton", "tbsCheck", "tbsDropDown", "tbsSeparator", "tbsDivider"});
    return t;
}
// Width of the drop-down arrow: added to a drop-down button's width and used to tell a press on
// the arrow from one on the face.
constexpr int kArrowWidth = 13;
constexpr int kSeparatorWidth = 8;
}  // namespace

const TClassInfo& TToolButton::StaticClass() {
    // Built once, on the first call; the properties are listed by name with their getters and
    // setters.
    static const TClassInfo info = [] {
        TClassInfo c("TToolButton", &TGraphicControl::StaticClass(), [](TComponent* o) { return new TToolButton(o); });
        c.Add(TypedProperty("Style", ToolButtonStyleType(), &TToolButton::Style, &TToolButton::SetStyle));
        c.Add(Property("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex));
        c.Add(Property("Down", &TToolButton::Down, &TToolButton::SetDown));
        c.Add(Property("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped));
        c.Add(ObjectProperty("DropdownMenu", &TToolButton::DropdownMenu, &TToolButton::SetDropdownMenu));
        c.Add(ObjectProperty("MenuItem", &TToolButton::MenuItem, &TToolButton::SetMenuItem));
        return c;
    }();
    return info;
}

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner) { SetBoundsQuiet(0, 0, 23, 22); }

TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(Parent()); }

void TToolButton::SetStyle(TToolButtonStyle s) {
    style_ = s;
    if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
}

void TToolButton::SetDown(bool v) {
    // Returns early so setting the same state repaints nothing.
    if (v == down_) return;
    down_ = v;
    // Grouped check buttons next to each other act as radio buttons.
    if (v && grouped_ && style_ == TToolButtonStyle::tbsCheck)
        if (TToolBar* bar = ToolBar()) {
            const int n = bar->ButtonCount();
            int me = 0;
            while (me < n && bar->Buttons(me) != this) ++me;
            // Walks left and then right from this button, stopping at the first neighbour that is
            // not a grouped check button; neighbours are cleared through the field, not SetDown,
            // so no further grouping runs.
            for (int step : {-1, 1})
                for (int i = me + step; i >= 0 && i < n; i += step) {
                    TToolButton* b = bar->Buttons(i);
                    if (!b->grouped_ || b->style_ != TToolButtonStyle::tbsCheck) break;
                    b->down_ = false;
                }
        }
    Invalidate();
}

void TToolButton::SetDropdownMenu(TPopupMenu* m) {
    if (dropdownMenu_) RemoveFreeNotification(dropdownMenu_);
    dropdownMenu_ = m;
    if (m) FreeNotification(m);
}

// Caption and image index are copied from the menu item at the moment it is assigned.
void TToolButton::SetMenuItem(TMenuItem* m) {
    if (menuItem_) RemoveFreeNotification(menuItem_);
    menuItem_ = m;
    if (m) {
        FreeNotification(m);
        SetCaption(m->Caption());
        SetImageIndex(m->ImageIndex());
    }
}

// Pairs with the FreeNotification calls, so the menu pointers are cleared when those components
// are freed.
void TToolButton::Notification(TComponent* component, TOperation operation) {
    if (operation == TOperation::opRemove) {
        if (component == dropdownMenu_) dropdownMenu_ = nullptr;
        if (component == menuItem_) menuItem_ = nullptr;
    }
    TGraphicControl::Notification(component, operation);
}

// A button with no OnClick handler but with a menu item runs the item's click instead.
void TToolButton::Click() {
    if (!OnClick && menuItem_) {
        menuItem_->Click();
        return;
    }
    TGraphicControl::Click();
}

void TToolButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // With Width 36, a press at x 23 or more falls on the arrow.
    arrowPressed_ = style_ == TToolButtonStyle::tbsDropDown && x >= Width() - kArrowWidth;
    TGraphicControl::MouseDown(button, shift, x, y);
}

// Separators and dividers ignore clicks; a press on the arrow opens the drop-down menu just below
// the button and raises no Click.
void TToolButton::UserClick() {
    if (style_ == TToolButtonStyle::tbsSeparator || style_ == TToolButtonStyle::tbsDivider) return;
    if (arrowPressed_) {
        arrowPressed_ = false;
        if (dropdownMenu_) {
            dropdownMenu_->SetPopupComponent(this);
            dropdownMenu_->Popup(Left(), Top() + Height());
        }
        return;
    }
    // An up check button goes down; a down one comes up only when ungrouped, so a grouped one
    // stays down like a radio button.
    if (style_ == TToolButtonStyle::tbsCheck) {
        if (!down_) SetDown(true);
        else if (!grouped_) SetDown(false);
    }
    Click();
}

void TToolButton::Paint() {
    TCanvas& c = *Canvas();
    if (style_ == TToolButtonStyle::tbsSeparator || style_ == TToolButtonStyle::tbsDivider) {
        if (style_ == TToolButtonStyle::tbsDivider) {
            c.Pen()->SetColor(clBtnShadow);
            c.MoveTo(Width() / 2, 0);
            c.LineTo(Width() / 2, Height());
        }
        return;
    }
    c.Brush()->SetColor(down_ ? clBtnHighlight : clBtnFace);
    c.FillRect(ClientRect());
    // The image sits centred: above the caption when captions show, else in the middle.
    if (TToolBar* bar = ToolBar(); bar && bar->Images()) {
        const TImageList& images = *bar->Images();
        // With captions the image sits near the top, leaving the bottom for the text.
        const int top = bar->ShowCaptions() ? 3 : (Height() - images.Height()) / 2;
        images.Draw(c, (Width() - images.Width()) / 2, top, imageIndex_, EffectivelyEnabled());
    }
    // The caption goes over the button's face and image without erasing them; "&"
    // marks the access key (a caption often comes from a menu item) and is not shown.
    c.Brush()->SetStyle(TBrushStyle::bsClear);
    if (TToolBar* bar = ToolBar(); bar && bar->ShowCaptions())
        c.AlignedText(ClientRect(), StripHotkey(Caption()), TAlignment::taCenter, TTextLayout::tlBottom);
}

// ---- TToolBar ----

const TClassInfo& TToolBar::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TToolBar", &TWinControl::StaticClass(), [](TComponent* o) { return new TToolBar(o); });
        c.Add(ObjectProperty("Images", &TToolBar::Images, &TToolBar::SetImages));
        c.Add(Property("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth));
        c.Add(Property("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight));
        c.Add(Property("Flat", &TToolBar::Flat, &TToolBar::SetFlat));
        c.Add(Property("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions));
        return c;
    }();
    return info;
}

TToolBar::TToolBar(TComponent* owner) : TWinControl(owner) {
    SetBoundsQuiet(0, 0, 150, 29);
    SetAlign(TAlign::alTop);
}

void TToolBar::SetImages(TImageList* images) {
    if (images_) RemoveFreeNotification(images_);
    images_ = images;
    if (images) FreeNotification(images);
}

void TToolBar::Notification(TComponent* component, TOperation operation) {
    if (operation == TOperation::opRemove && component == images_) images_ = nullptr;
    TWinControl::Notification(component, operation);
}

void TToolBar::SetButtonWidth(int w) {
    // A width below 1 becomes 1.
    buttonWidth_ = std::max(w, 1);
    ArrangeButtons();
}

void TToolBar::SetButtonHeight(int h) {
    buttonHeight_ = std::max(h, 1);
    ArrangeButtons();
}

int TToolBar::ButtonCount() const {
    int n = 0;
    for (int i = 0; i < ControlCount(); ++i)
        if (dynamic_cast<TToolButton*>(Controls(i))) ++n;
    return n;
}

// Counts only tool buttons among the child controls, so index 0 is the first tool button even when
// other controls come before it; gives nullptr past the last.
TToolButton* TToolBar::Buttons(int index) const {
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* b = dynamic_cast<TToolButton*>(Controls(i)); b && index-- == 0) return b;
    return nullptr;
}

void TToolBar::ControlListChanged() { ArrangeButtons(); }

// Hidden buttons take no room. With ButtonWidth 23, a button, a drop-down and a separator land at
// x 0, 23 (width 36) and 59 (width 8).
void TToolBar::ArrangeButtons() {
    int x = 0;
    for (int i = 0; i < ButtonCount(); ++i) {
        TToolButton* b = Buttons(i);
        if (!b->Visible()) continue;
        int w = buttonWidth_;
        if (b->Style() == TToolButtonStyle::tbsSeparator || b->Style() == TToolButtonStyle::tbsDivider)
            w = kSeparatorWidth;
        else if (b->Style() == TToolButtonStyle::tbsDropDown)
            w += kArrowWidth;
        b->SetBounds(x, 2, w, buttonHeight_);
        x += w;
    }
}
