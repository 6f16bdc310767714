/*
 * Tests form-level behaviour headlessly: key preview and swallowed keys, menu shortcuts, default
 * and cancel buttons, modal runs answered by a scripted TDialogAnswerer, message dialogs, close
 * actions and form events, and creation order and construction by class name. Each test builds a
 * form with MakeForm or NewForm and parents controls to it. It feeds input through the UserInput
 * helpers (KeyDown, PressKey, TypeText) and checks the logs or counters that the handlers fill. A
 * modal run needs the answerer scripted before ShowModal, because a run with no scripted input
 * raises instead of waiting.
 */
#include <gtest/gtest.h>

#include "platform/vcl/Application.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Menus.h"
#include "tests/support/vcl/DialogAnswerer.h"
#include "tests/support/vcl/TestForm.h"
#include "tests/support/vcl/UserInput.h"

namespace {
// Creates a button owned by the form, parents it so key handling can reach it, and names it so
// TDialogAnswerer::Click can find it; the tests pass mrNone where a click should only count
// through OnClick.
TButton* AddButton(TCustomForm* form, const char* name, int modalResult) {
    auto* b = new TButton(form);
    b->SetName(name);
    b->SetParent(form);
    b->SetModalResult(modalResult);
    return b;
}
}  // namespace

// With KeyPreview on, the form's OnKeyDown and OnKeyPress run before the edit's, and zeroing the
// key in the form's handler stops it from reaching the edit.
TEST(Keys, PreviewSeesKeysFirstAndCanSwallowThem) {
    auto form = MakeForm("frmKeys");
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    std::vector<std::string> log;
    form->SetKeyPreview(true);
    form->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) {
        log.push_back("form down " + std::to_string(key));
        // Setting the key to 0 swallows F2, so the edit's OnKeyDown never hears it.
        if (key == VK_F2) key = 0;
    };
    form->OnKeyPress = [&](TObject*, char32_t& key) {
        log.push_back("form press");
        if (key == U'x') key = 0;
    };
    edit->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) { log.push_back("edit down " + std::to_string(key)); };
    edit->OnKeyPress = [&](TObject*, char32_t&) { log.push_back("edit press"); };
    form->Show();

    KeyDown(*form, VK_F2);
    // 113 is VK_F2 as logged through std::to_string; only the form's entry appears because the
    // form zeroed the key.
    EXPECT_EQ(log, (std::vector<std::string>{"form down 113"}));
    log.clear();
    KeyDown(*form, VK_F3);
    EXPECT_EQ(log, (std::vector<std::string>{"form down 114", "edit down 114"}));
    // The form's OnKeyPress zeroes 'x', so only 'a' and 'b' reach the edit's text.
    TypeText(*form, "axb");
    EXPECT_EQ(edit->Text(), "ab");

    // Without preview the form hears nothing.
    form->SetKeyPreview(false);
    log.clear();
    // F2 now reaches the edit untouched; the form's handler is still set but is skipped while
    // preview is off.
    KeyDown(*form, VK_F2);
    EXPECT_EQ(log, (std::vector<std::string>{"edit down 113"}));
}

// Ctrl+S fires the menu item, Enter clicks the default button and Escape clicks the cancel button.
// All three are handled before the form's key preview, so previewed stays 0.
TEST(Keys, ShortcutsDefaultAndCancelButtons) {
    auto form = MakeForm("frmShortcuts");
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    auto* menu = new TMainMenu(form.get());
    form->SetMenu(menu);
    auto* file = new TMenuItem(form.get());
    file->SetCaption("&File");
    menu->Items()->Add(file);
    auto* save = new TMenuItem(form.get());
    save->SetCaption("&Save");
    // TextToShortCut turns the text into a shortcut value, and ShortCutToText below gives back the
    // same text.
    save->SetShortCut(TextToShortCut("Ctrl+S"));
    file->Add(save);
    int saves = 0, oks = 0, cancels = 0;
    save->OnClick = [&](TObject*) { ++saves; };
    auto* ok = AddButton(form.get(), "btnOK", mrNone);
    ok->SetDefault(true);
    ok->OnClick = [&](TObject*) { ++oks; };
    auto* cancel = AddButton(form.get(), "btnCancel", mrNone);
    cancel->SetCancel(true);
    cancel->OnClick = [&](TObject*) { ++cancels; };
    form->SetKeyPreview(true);
    int previewed = 0;
    form->OnKeyDown = [&](TObject*, uint16_t&, TShiftState) { ++previewed; };
    form->Show();

    PressKey(*form, 'S', {TShiftStateItem::ssCtrl});
    PressKey(*form, VK_RETURN);
    PressKey(*form, VK_ESCAPE);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(previewed, 0);   // consumed before the preview, as the screen does
    // A disabled item no longer answers its shortcut, but the shortcut itself is kept.
    save->SetEnabled(false);
    PressKey(*form, 'S', {TShiftStateItem::ssCtrl});
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(ShortCutToText(save->ShortCut()), "Ctrl+S");
    // StripHotkey drops single ampersands and turns a doubled one into a literal ampersand.
    EXPECT_EQ(StripHotkey("&Save && Exit"), "Save & Exit");
    // GetHotkey returns the character after the ampersand in upper case: 'x' gives U'X'.
    EXPECT_EQ(GetHotkey("E&xit"), U'X');
}

// A shortcut runs its parents' click handlers first, as opening the menu would,
// so a window that enables the sub-items there decides whether the key works.
TEST(Keys, ShortcutsLetTheParentItemsUpdateTheirSubItemsFirst) {
    auto form = MakeForm("frmShortcutParents");
    auto* menu = new TMainMenu(form.get());
    form->SetMenu(menu);
    auto* functions = new TMenuItem(form.get());
    menu->Items()->Add(functions);
    auto* find = new TMenuItem(form.get());
    find->SetShortCut(TextToShortCut("Ctrl+F"));
    find->SetEnabled(false);   // as the last opening of the menu left it
    functions->Add(find);
    bool allowed = true;
    int opened = 0, finds = 0;
    // A Ctrl+F that finds the find item runs this parent handler first, so allowed decides whether
    // find is enabled when its own OnClick is tried.
    functions->OnClick = [&](TObject*) { ++opened, find->SetEnabled(allowed); };
    find->OnClick = [&](TObject*) { ++finds; };
    form->Show();

    PressKey(*form, 'F', {TShiftStateItem::ssCtrl});
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(finds, 1);
    // With allowed false, the parent's handler disables find, so the second Ctrl+F counts an
    // opening but no find.
    allowed = false;
    PressKey(*form, 'F', {TShiftStateItem::ssCtrl});
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(finds, 1);
    PressKey(*form, 'G', {TShiftStateItem::ssCtrl});   // no item: the parents stay untouched
    EXPECT_EQ(opened, 2);
}

// ShowModal returns the modal result of the button the answerer clicks and fires OnShow, OnClose
// and OnHide in that order, leaving the form hidden.
TEST(Modal, AScriptedButtonClickEndsTheRunWithItsResult) {
    auto form = MakeForm("frmAsk");
    AddButton(form.get(), "btnYes", mrYes);
    AddButton(form.get(), "btnNo", mrNo);
    std::vector<std::string> events;
    form->OnShow = [&](TObject*) { events.push_back("show"); };
    form->OnClose = [&](TObject*, TCloseAction&) { events.push_back("close"); };
    form->OnHide = [&](TObject*) { events.push_back("hide"); };
    // The answerer must be scripted before ShowModal; Click names the button to press, here the
    // name given to AddButton.
    TDialogAnswerer answerer;
    answerer.Click("btnNo");
    EXPECT_EQ(form->ShowModal(), mrNo);
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(events, (std::vector<std::string>{"show", "close", "hide"}));
    // Shown records each form the answerer dealt with, here just this one.
    ASSERT_EQ(answerer.Shown().size(), 1u);
    EXPECT_EQ(answerer.Shown()[0].FormName, "frmAsk");
}

// OnCloseQuery refuses the first close, so the first btnOK click leaves the run going and the
// second, with queries at 2, ends it with mrOk.
TEST(Modal, CloseQueryAndCloseActionCanKeepTheFormOpen) {
    auto form = MakeForm("frmGuarded");
    AddButton(form.get(), "btnOK", mrOk);
    int queries = 0;
    // canClose is true only once queries has passed 1.
    form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++queries > 1; };
    TDialogAnswerer answerer;
    // Click returns the answerer, so steps chain: two clicks are queued, one for each close
    // attempt.
    answerer.Click("btnOK").Click("btnOK");
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(queries, 2);

    // Close inside a modal run cancels it.
    answerer.Then([](TCustomForm& f) { f.Close(); });
    // The handler is removed so that the queued Close is not refused.
    form->OnCloseQuery = nullptr;
    // Close from inside the modal run ends it with mrCancel, since no button set a result.
    EXPECT_EQ(form->ShowModal(), mrCancel);
}

// With nothing scripted, ShowModal raises EInvalidOperation instead of blocking, and the form is
// hidden again afterwards.
TEST(Modal, WaitingWithoutInputRaisesInsteadOfHanging) {
    auto form = MakeForm("frmStuck");
    EXPECT_THROW(form->ShowModal(), EInvalidOperation);
    EXPECT_FALSE(form->Visible());
    form->Show();
    EXPECT_THROW(form->ShowModal(), EInvalidOperation);   // already visible
}

// A modal message dialog over the form leaves its active control in place: second gets no further
// OnEnter or OnExit and keeps its typed text.
TEST(Modal, TheFormUnderADialogKeepsItsFocusedControlAsItWas) {
    auto form = MakeForm("frmEdit");
    auto* first = new TEdit(form.get());
    first->SetParent(form.get());
    auto* second = new TEdit(form.get());
    second->SetParent(form.get());
    int enters = 0, exits = 0;
    second->OnEnter = [&](TObject*) { ++enters; };
    second->OnExit = [&](TObject*) { ++exits; };
    form->Show();
    // Focusing second fires its OnEnter once, so enters becomes 1.
    second->SetFocus();
    TypeText(*form, "K508");
    TDialogAnswerer answerer;
    // Message dialog buttons are pressed by the names listed in the Dialogs test, such as "OK".
    answerer.Click("OK");
    MessageDlg("?", TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    EXPECT_EQ(form->ActiveControl(), second);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(second->Text(), "K508");
    // Hidden and shown again, the form enters its control afresh.
    form->Hide();
    form->Show();
    EXPECT_EQ(form->ActiveControl(), second);
    // Showing the form again after Hide runs second's OnEnter again, so enters rises to 2.
    EXPECT_EQ(enters, 2);
}

// MessageDlg builds a form for each call and runs it modally, so the answerer answers it like any
// other form; Caption follows the dialog type and Text is the message.
TEST(Dialogs, MessageDialogsAreFormsAnsweredByTheHelper) {
    TDialogAnswerer answerer;
    // Three steps serve three dialogs in order: No, then Yes, then Escape, which picks the cancel
    // button.
    answerer.Click("No").Click("Yes").Then([](TCustomForm& f) { PressKey(f, VK_ESCAPE); });
    const TMsgDlgButtons yesNoCancel = {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel};
    EXPECT_EQ(MessageDlg("是否保存?", TMsgDlgType::mtConfirmation, yesNoCancel), mrNo);
    EXPECT_EQ(MessageDlg("Delete?", TMsgDlgType::mtWarning, yesNoCancel), mrYes);
    // Escape on an Abort and Cancel dialog yields mrCancel through the cancel button.
    EXPECT_EQ(MessageDlg("Go on?", TMsgDlgType::mtError, {TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbCancel}), mrCancel);
    ASSERT_EQ(answerer.Shown().size(), 3u);
    EXPECT_EQ(answerer.Shown()[0].Caption, "Confirm");
    EXPECT_EQ(answerer.Shown()[0].Text, "是否保存?");
    EXPECT_EQ(answerer.Shown()[1].Caption, "Warning");
    EXPECT_EQ(answerer.Shown()[2].Caption, "Error");

    // Pairs each button kind with the name the answerer presses it by and the result MessageDlg
    // returns for it, checked one dialog at a time.
    const struct {
        TMsgDlgBtn button;
        const char* name;
        int result;
    } kinds[] = {{TMsgDlgBtn::mbOK, "OK", 1},         {TMsgDlgBtn::mbCancel, "Cancel", 2},
                 {TMsgDlgBtn::mbAbort, "Abort", 3},   {TMsgDlgBtn::mbRetry, "Retry", 4},
                 {TMsgDlgBtn::mbIgnore, "Ignore", 5}, {TMsgDlgBtn::mbYes, "Yes", 6},
                 {TMsgDlgBtn::mbNo, "No", 7},         {TMsgDlgBtn::mbAll, "All", 8},
                 {TMsgDlgBtn::mbNoToAll, "NoToAll", 9}, {TMsgDlgBtn::mbYesToAll, "YesToAll", 10}};
    for (const auto& k : kinds) {
        // SCOPED_TRACE tags any failure inside the loop with the button's name.
        SCOPED_TRACE(k.name);
        answerer.Click(k.name);
        EXPECT_EQ(MessageDlg("?", TMsgDlgType::mtCustom, {k.button}), k.result);
    }
    // Enter answers with the default button.
    answerer.Then([](TCustomForm& f) { PressKey(f, VK_RETURN); });
    // OK is the default button here, so Enter gives mrOk.
    EXPECT_EQ(MessageDlg("?", TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}), mrOk);
    // Pending counts unused steps, so zero means every scripted step was taken by some dialog.
    EXPECT_EQ(answerer.Pending(), 0u);
}

// Close runs OnClose and acts on the TCloseAction the handler sets: caNone keeps the form shown,
// caMinimize minimizes it, and caFree hides it and frees it when messages are next processed.
TEST(Forms, CloseActionsAndEvents) {
    std::vector<std::string> events;
    // The form has no owner, so only its caFree close frees it.
    TForm* form = NewForm<TForm>(nullptr);
    form->OnCreate = [&](TObject*) { events.push_back("create"); };   // set after creation: not run
    form->OnActivate = [&](TObject*) { events.push_back("activate"); };
    form->OnDeactivate = [&](TObject*) { events.push_back("deactivate"); };
    form->OnDestroy = [&](TObject*) { events.push_back("destroy"); };
    TCloseAction action = TCloseAction::caHide;
    form->OnClose = [&](TObject*, TCloseAction& a) {
        events.push_back("close");
        a = action;
    };
    form->Show();
    // Showing the form activates it, makes it Screen's ActiveForm and fires OnActivate.
    EXPECT_TRUE(form->Active());
    EXPECT_EQ(Screen()->ActiveForm(), form);
    action = TCloseAction::caNone;
    form->Close();
    EXPECT_TRUE(form->Visible());
    action = TCloseAction::caMinimize;
    form->Close();
    EXPECT_EQ(form->WindowState(), TWindowState::wsMinimized);
    action = TCloseAction::caFree;
    form->Close();   // released: freed once the current event is over
    EXPECT_FALSE(form->Visible());
    // ProcessMessages runs the queued release, which fires OnDeactivate and then OnDestroy and
    // clears Screen's ActiveForm.
    Application()->ProcessMessages();
    // No "create" entry appears, because OnCreate was assigned after NewForm had already run it.
    EXPECT_EQ(events, (std::vector<std::string>{"activate", "close", "close", "close", "deactivate", "destroy"}));
    EXPECT_EQ(Screen()->ActiveForm(), nullptr);
}

// OnCreate set in a constructor runs during NewForm, once the font exists. Loaded runs on each
// component and then on the form, all before OnCreate. CreateComponentByClassName builds
// registered classes with the given owner.
TEST(Forms, CreatedFormsRunOnCreateAndFormsByClassName) {
    struct TProbeForm : TForm {
        explicit TProbeForm(TComponent* owner) : TForm(owner) {
            // created is true only if Font is available when OnCreate runs.
            OnCreate = [this](TObject*) { created = Font() != nullptr; };
        }
        bool created = false;
    };
    TFormPtr<TProbeForm> probe(NewForm<TProbeForm>(nullptr));
    EXPECT_TRUE(probe->created);
    // The form's components, then the form, are Loaded after the creation step and before OnCreate.
    struct TLoadedButton : TButton {
        TLoadedButton(TComponent* owner, std::string* log) : TButton(owner), log_(log) {}
        void Loaded() override { *log_ += "loaded " + Caption() + ";"; }
        std::string* log_;
    };
    struct TLoadingForm : TForm {
        explicit TLoadingForm(TComponent* owner) : TForm(owner) {
            auto* ok = new TLoadedButton(this, &log);
            ok->SetParent(this);
            ok->SetCaption("OK");   // set after creation, seen by Loaded
            OnCreate = [this](TObject*) { log += "create;"; };
        }
        void Loaded() override { log += "loaded form;"; }
        std::string log;
    };
    TFormPtr<TLoadingForm> loading(NewForm<TLoadingForm>(nullptr));
    // The caption set in the constructor is already "OK" when the button's Loaded runs, and the
    // form's Loaded follows its child's.
    EXPECT_EQ(loading->log, "loaded OK;loaded form;create;");

    Application();   // registers the standard classes
    TComponent owner(nullptr);
    for (const char* name : {"TEdit", "TPanel", "TStringGrid", "TMainMenu", "TTimer", "TPageControl", "TDataModule"}) {
        SCOPED_TRACE(name);
        // The created component's ClassName must match the requested name; it is deleted at once
        // instead of being left to the owner.
        TComponent* c = CreateComponentByClassName(name, &owner);
        EXPECT_EQ(c->ClassName(), name);
        delete c;
    }
    auto* byName = dynamic_cast<TForm*>(CreateComponentByClassName("TForm", &owner));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->Owner(), &owner);
    // poScreenCenter centres the form when it is shown: with a width of 400 on a screen 1024 wide,
    // Left is (1024 - 400) / 2 = 312.
    byName->SetPosition(TPosition::poScreenCenter);
    byName->SetBounds(0, 0, 400, 191);
    byName->Show();
    EXPECT_EQ(byName->Left(), (Screen()->Width() - 400) / 2);
}
