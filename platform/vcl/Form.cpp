/*
 * Implements top-level forms: registration, life cycle, focus, activation, closing, modal runs and
 * dialog keys. A form is registered with the screen on construction. AfterConstruction ends
 * loading and runs OnCreate once, and Free runs OnDestroy before deleting; Release posts
 * CM_RELEASE, which WndProc turns into Free. FocusControl walks the parent chains of the old and
 * new focused controls, runs exit and enter events, and records activeControl_ and entered_, which
 * Activate reads to decide whether to refocus. SetVisible places and activates a shown form and,
 * on hide, passes activation to another visible form. ShowModal pumps messages until ModalResult
 * is set, then consults OnCloseQuery and OnClose before ending.
 */
#include "platform/vcl/Form.h"

#include <algorithm>

#include "platform/core/ScopeGuard.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/ControlObserver.h"
#include "platform/vcl/Menus.h"

namespace {
// Names are in declaration order of the matching enums, so the published properties map names to
// values.
const TTypeInfo& WindowStateType() {
    static const TTypeInfo t("TWindowState", TTypeKind::tkEnumeration, {"wsNormal", "wsMinimized", "wsMaximized"});
    return t;
}
const TTypeInfo& PositionType() {
    static const TTypeInfo t("TPosition", TTypeKind::tkEnumeration,
                             {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                              "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"});
    return t;
}
const TTypeInfo& BorderStyleType() {
    static const TTypeInfo t("TFormBorderStyle", TTypeKind::tkEnumeration,
                             {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"});
    return t;
}
const TTypeInfo& BorderIconsType() {
    static const TTypeInfo t("TBorderIcons", TTypeKind::tkSet, {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"});
    return t;
}
const TTypeInfo& FormStyleType() {
    static const TTypeInfo t("TFormStyle", TTypeKind::tkEnumeration,
                             {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"});
    return t;
}

// The window controls from c up to, not including, the form (innermost first).
std::vector<TWinControl*> ChainUp(TWinControl* c, const TCustomForm* form) {
    // A null control gives an empty chain. For example, an edit inside panel P on the form gives
    // [edit, P].
    std::vector<TWinControl*> chain;
    for (; c && c != form; c = c->Parent()) chain.push_back(c);
    return chain;
}
}  // namespace

const TClassInfo& TCustomForm::StaticClass() {
    // Builds the published property and event list once, inside a function-local static.
    static const TClassInfo info = [] {
        TClassInfo c("TCustomForm", &TWinControl::StaticClass());
        c.Add(Property("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview));
        c.Add(ObjectProperty("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl));
        c.Add(Property("ModalResult", &TCustomForm::ModalResult, &TCustomForm::SetModalResult));
        c.Add(TypedProperty("WindowState", WindowStateType(), &TCustomForm::WindowState, &TCustomForm::SetWindowState));
        c.Add(TypedProperty("Position", PositionType(), &TCustomForm::Position, &TCustomForm::SetPosition));
        c.Add(TypedProperty("BorderStyle", BorderStyleType(), &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle));
        c.Add(TypedProperty("BorderIcons", BorderIconsType(), &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons));
        c.Add(TypedProperty("FormStyle", FormStyleType(), &TCustomForm::FormStyle, &TCustomForm::SetFormStyle));
        c.Add(Property("Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled));
        c.Add(ObjectProperty("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu));
        c.Add(EventProperty("OnCreate", &TCustomForm::OnCreate));
        c.Add(EventProperty("OnShow", &TCustomForm::OnShow));
        c.Add(EventProperty("OnHide", &TCustomForm::OnHide));
        c.Add(EventProperty("OnActivate", &TCustomForm::OnActivate));
        c.Add(EventProperty("OnDeactivate", &TCustomForm::OnDeactivate));
        c.Add(EventProperty("OnClose", &TCustomForm::OnClose));
        c.Add(EventProperty("OnCloseQuery", &TCustomForm::OnCloseQuery));
        c.Add(EventProperty("OnDestroy", &TCustomForm::OnDestroy));
        c.Add(EventProperty("OnPaint", &TCustomForm::OnPaint));
        return c;
    }();
    return info;
}

const TClassInfo& TForm::StaticClass() {
    // The factory goes through NewForm, so forms created by class name also get OnCreate after
    // construction.
    static const TClassInfo info("TForm", &TCustomForm::StaticClass(),
                                 [](TComponent* owner) { return NewForm<TForm>(owner); });
    return info;
}

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
    // Loading stays open until AfterConstruction calls EndLoading. Calling TControl::SetVisible
    // directly skips the form's own show logic.
    BeginLoading();
    SetBoundsQuiet(0, 0, 320, 240);
    TControl::SetVisible(false);
    Screen()->AddForm(this);
}

TCustomForm::~TCustomForm() {
    // References held by the screen and the application are dropped, so neither keeps a pointer to
    // the destroyed form.
    MarkDestroying();
    if (Screen()->ActiveForm() == this) Screen()->SetActiveForm(nullptr);
    Screen()->RemoveForm(this);
    if (Application()->MainForm() == this) Application()->SetMainForm(nullptr);
}

void TCustomForm::AfterConstruction() {
    // created_ makes any later call a no-op, so OnCreate runs at most once.
    if (created_) return;
    created_ = true;
    EndLoading();
    if (OnCreate) OnCreate(this);
}

void TCustomForm::Free() {
    // destroyed_ limits OnDestroy to one run, and that run happens before delete while the form is
    // still whole.
    if (!destroyed_) {
        destroyed_ = true;
        MarkDestroying();
        if (OnDestroy) OnDestroy(this);
    }
    delete this;
}

// Posting defers the free until the message is handled, so a handler on this form can call Release
// and return safely.
void TCustomForm::Release() { Application()->PostMessage(this, CM_RELEASE); }

void TCustomForm::WndProc(TMessage& message) {
    if (message.Msg == CM_RELEASE) {
        // This returns at once because the form no longer exists after Free.
        Free();
        return;
    }
    if (message.Msg == WM_CLOSE) {
        Close();
        return;
    }
    TWinControl::WndProc(message);
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
    // Dropping the pointers to a removed component prevents the form from calling into a freed
    // control or menu.
    if (operation == TOperation::opRemove && component == activeControl_) {
        activeControl_ = nullptr;
        entered_ = false;
    }
    if (operation == TOperation::opRemove && component == menu_) menu_ = nullptr;
    TWinControl::Notification(component, operation);
}

void TCustomForm::SetMenu(TMainMenu* menu) {
    // The free notification moves to the new menu, so Notification can clear menu_ when it goes.
    if (menu_) RemoveFreeNotification(menu_);
    menu_ = menu;
    if (menu) FreeNotification(menu);
}

void TCustomForm::SetActiveControl(TWinControl* control) {
    if (control == activeControl_) return;
    if (control && GetParentForm(control) != this)
        throw EInvalidOperation("Invalid control: " + control->Name() + " is not on form " + Name());
    if (Showing()) {
        if (control && !control->CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
        FocusControl(control);
        return;
    }
    // When the form is not showing, the control is only remembered. entered_ is false, so the next
    // Activate runs its enter events.
    activeControl_ = control;
    entered_ = false;
    if (control) FreeNotification(control);
}

void TCustomForm::FocusControl(TWinControl* control) {
    if (control == activeControl_) return;
    TWinControl* old = activeControl_;
    auto oldChain = ChainUp(old, this);
    auto newChain = ChainUp(control, this);
    // Exit from the old control up to (not including) the first container they share.
    size_t shared = 0;
    while (shared < oldChain.size() && shared < newChain.size() &&
           oldChain[oldChain.size() - 1 - shared] == newChain[newChain.size() - 1 - shared])
        ++shared;
    // While destroying, no exit or enter events run, but activeControl_ is still updated.
    if (!Destroying())
        for (size_t i = 0; i + shared < oldChain.size(); ++i) {
            oldChain[i]->DoExit();
            if (activeControl_ != old) return;   // the handler moved the focus itself
        }
    activeControl_ = control;
    entered_ = false;
    if (control) FreeNotification(control);
    if (Destroying()) return;
    if (TControlObserver* o = ControlObserver()) o->FocusChanged(*this);
    // Enter events run from the outermost new container down to the control. If a handler moves
    // the focus elsewhere, the walk stops.
    for (size_t i = newChain.size() - shared; i-- > 0;) {
        newChain[i]->DoEnter();
        if (activeControl_ != control) return;
    }
    // entered_ becomes true only when every enter ran without the focus moving.
    entered_ = control != nullptr;
}

void TCustomForm::SetVisible(bool visible) {
    if (visible == Visible()) return;
    if (visible) {
        // On show, the form is placed first, then made visible, then OnShow runs, and activation
        // comes last.
        PlaceOnScreen();
        TControl::SetVisible(true);
        if (TControlObserver* o = ControlObserver()) o->FormVisibilityChanged(*this);
        if (OnShow) OnShow(this);
        Activate();
    } else {
        // OnHide runs while the form is still visible. entered_ is reset so the next show runs
        // enter events again.
        if (OnHide) OnHide(this);
        TControl::SetVisible(false);
        entered_ = false;
        if (TControlObserver* o = ControlObserver()) o->FormVisibilityChanged(*this);
        if (active_) Deactivate();
        // Another visible form becomes the active one.
        if (Screen()->ActiveForm() == this) {
            Screen()->SetActiveForm(nullptr);
            // Activation goes to the visible form with the highest index in the screen's list.
            // This form is already hidden, so it is skipped.
            for (int i = Screen()->FormCount() - 1; i >= 0; --i)
                if (Screen()->Forms(i)->Visible()) {
                    Screen()->Forms(i)->Activate();
                    break;
                }
        }
    }
}

void TCustomForm::PlaceOnScreen() {
    if (position_ == TPosition::poScreenCenter || position_ == TPosition::poDesktopCenter)
        SetBounds((Screen()->Width() - Width()) / 2, (Screen()->Height() - Height()) / 2, Width(), Height());
    else if (position_ == TPosition::poMainFormCenter || position_ == TPosition::poOwnerFormCenter) {
        TCustomForm* center = position_ == TPosition::poMainFormCenter ? Application()->MainForm()
                                                                       : dynamic_cast<TCustomForm*>(Owner());
        // No centring happens when there is no such form or when it is this form itself.
        if (center && center != this)
            SetBounds(center->Left() + (center->Width() - Width()) / 2,
                      center->Top() + (center->Height() - Height()) / 2, Width(), Height());
    }
}

void TCustomForm::Show() {
    SetVisible(true);
    // SetVisible activates only when visibility changes, so this line covers a form that was
    // already visible.
    if (!active_) Activate();
}

void TCustomForm::Activate() {
    if (active_) return;
    TCustomForm* previous = Screen()->ActiveForm();
    // Only one form is active at a time, so the previous one is deactivated first.
    if (previous && previous != this) previous->Deactivate();
    active_ = true;
    Screen()->SetActiveForm(this);
    // Coming back to the form (a dialog over it has closed) leaves its focused
    // control as it was: no second enter, which would redisplay a data edit and
    // lose what the user typed. Otherwise the remembered control, or the first
    // one in tab order, gets the focus.
    if (!(activeControl_ && entered_ && activeControl_->CanFocus())) {
        TWinControl* target = activeControl_;
        // Clearing activeControl_ makes FocusControl start from nothing, so the remembered control
        // gets its full enter chain and no exit events.
        activeControl_ = nullptr;
        entered_ = false;
        if (!target || !target->CanFocus()) target = FindNextControl(nullptr, true, true, false);
        if (target) FocusControl(target);
    }
    if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
    if (!active_) return;
    active_ = false;
    if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::SetWindowState(TWindowState s) {
    if (s == windowState_) return;
    windowState_ = s;
    Invalidate();
    // Only maximising changes the bounds, filling the screen. Minimised and normal keep the
    // current bounds.
    if (s == TWindowState::wsMaximized) SetBounds(0, 0, Screen()->Width(), Screen()->Height());
}

bool TCustomForm::CloseQuery() {
    // The close is allowed unless the OnCloseQuery handler clears the flag.
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::DoClose(TCloseAction& action) {
    if (OnClose) OnClose(this, action);
}

void TCustomForm::Close() {
    if (modal_) {
        // The modal run does the closing once it sees the result.
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    // The default action is caHide, and OnClose may change it.
    TCloseAction action = TCloseAction::caHide;
    DoClose(action);
    switch (action) {
        case TCloseAction::caNone: break;
        case TCloseAction::caHide: Hide(); break;
        case TCloseAction::caMinimize: SetWindowState(TWindowState::wsMinimized); break;
        case TCloseAction::caFree:
            Hide();
            Release();
            break;
    }
    // Closing the main form ends the application unless the action was caNone or caMinimize.
    if (Application()->MainForm() == this && action != TCloseAction::caNone && action != TCloseAction::caMinimize)
        Application()->Terminate();
}

int TCustomForm::ShowModal() {
    // Raises for a form already visible or already modal, before any state changes.
    if (Visible() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
    TCustomForm* previous = Screen()->ActiveForm();
    modal_ = true;
    modalResult_ = mrNone;
    TCloseAction action = TCloseAction::caHide;
    {
        // If a handler or message throws, the guard clears modal_ and hides the form. Dismiss
        // turns this off on a normal end.
        TScopeGuard undoOnError([&] {
            modal_ = false;
            Hide();
        });
        Show();
        if (Application()->OnModalStart) Application()->OnModalStart(this);
        for (;;) {
            while (modalResult_ == mrNone) {
                // When no message is waiting, the loop waits for input instead of spinning.
                if (!Application()->HandleMessage()) Application()->WaitForInput(this);
            }
            // Close query and close action decide whether the run really ends.
            if (!CloseQuery()) {
                // A refused close query or a caNone action resets the result and keeps the modal
                // run going. Any other action ends the run.
                modalResult_ = mrNone;
                continue;
            }
            action = TCloseAction::caHide;
            DoClose(action);
            if (action == TCloseAction::caNone) {
                modalResult_ = mrNone;
                continue;
            }
            break;
        }
        undoOnError.Dismiss();
    }
    modal_ = false;
    // The result is read before Hide, so OnHide handlers cannot change the value returned.
    const int result = modalResult_;
    Hide();
    // The form that was active before the modal run gets activation back if it is still visible.
    if (previous && previous != this && previous->Visible()) previous->Activate();
    if (action == TCloseAction::caFree) Release();
    return result;
}

bool TCustomForm::DialogKey(uint16_t key, TShiftState shift) {
    // Each container from the focused control up to the form gets the key first and can claim it.
    for (TWinControl* c = activeControl_; c && c != this; c = c->Parent())
        if (c->ContainerDialogKey(key, shift)) return true;
    if (key == VK_TAB && !shift.Contains(TShiftStateItem::ssCtrl) && !shift.Contains(TShiftStateItem::ssAlt)) {
        // Tab without Ctrl or Alt moves forward; Shift+Tab moves backward.
        SelectNext(activeControl_, !shift.Contains(TShiftStateItem::ssShift), true);
        return true;
    }
    // Enter and Escape count only with no modifier held.
    if ((key == VK_RETURN || key == VK_ESCAPE) && shift.Empty()) {
        // A focused button answers Enter itself; otherwise the default (or cancel) button.
        if (key == VK_RETURN)
            if (auto* focused = dynamic_cast<TButton*>(activeControl_)) {
                focused->Click();
                return true;
            }
        std::vector<TWinControl*> list;
        GetTabOrderList(list);
        // Buttons are checked in tab order. The first one that is showing, enabled and marked
        // Default for Enter or Cancel for Escape is clicked.
        for (TWinControl* c : list) {
            auto* b = dynamic_cast<TButton*>(c);
            if (!b || !b->Showing() || !b->EffectivelyEnabled()) continue;
            if ((key == VK_RETURN && b->Default()) || (key == VK_ESCAPE && b->Cancel())) {
                b->Click();
                return true;
            }
        }
    }
    return false;
}

bool TCustomForm::Accelerator(char32_t hotkey, TShiftState shift) {
    if (DialogChar(hotkey)) return true;
    // The main menu is tried only with Alt held, and only after no control took the key.
    return shift.Contains(TShiftStateItem::ssAlt) && menu_ && menu_->Accelerate(hotkey);
}

void TCustomForm::PaintOn(TCanvas& canvas) {
    // The canvas gets the form's font and colour before OnPaint. The guard clears canvas_ even if
    // OnPaint throws.
    canvas_ = &canvas;
    canvas.Font()->Assign(Font());
    canvas.Brush()->SetColor(Color());
    {
        const TScopeGuard restore([&] { canvas_ = nullptr; });
        if (OnPaint) OnPaint(this);
    }
}
