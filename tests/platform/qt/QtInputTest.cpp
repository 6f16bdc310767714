// Qt's input reaches the model's input road, and only that: keys (through Qt's
// real key path, shortcut overrides included), typing, the input method, clicks,
// the frame's close button, hints, menus, drop-down lists and modal dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include "platform/qt/PopupList.h"
#include "platform/qt/QtConvert.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/HintWindow.h"
#include "platform/vcl/Timer.h"
#include "tests/platform/qt/Gallery.h"
#include "tests/platform/qt/ScreenFixture.h"

namespace {
// The gallery shown and active, so that Qt delivers keys to it.
struct TActiveGallery : TGallery {
    // Waits until the window is really active so that key clicks reach it. EXPECT is used because
    // a fatal gtest assertion cannot be used in a constructor.
    TActiveGallery() {
        TestScreen().Show(*form);
        window = TestScreen().WindowOf(*form);
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        TestScreen().ProcessEvents();
    }
    // A key pressed and released on the window, the way the platform delivers it.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        // Sent to the QWindow rather than a widget, so the event takes Qt's full key path,
        // ShortcutOverride included. The queue is then drained so the model has handled it.
        QTest::keyClick(window->windowHandle(), key, modifiers);
        TestScreen().ProcessEvents();
    }
    void Type(const char* ascii) const {
        // Each ASCII character becomes its own key click; all of them are sent before one
        // ProcessEvents.
        for (const char* p = ascii; *p; ++p) QTest::keyClick(window->windowHandle(), *p);
        TestScreen().ProcessEvents();
    }
    // at is in the control's peer widget coordinates; (3, 3) sits just inside the top-left corner.
    void ClickOn(const TControl& control, QPoint at = QPoint(3, 3), Qt::MouseButton button = Qt::LeftButton) const {
        QTest::mouseClick(PeerWidget(control), button, Qt::NoModifier, at);
        TestScreen().ProcessEvents();
    }
    QWidget* window = nullptr;
};

// Counts the events of some types that reach a widget.
class TEventCounter final : public QObject {
public:
    // The filter returns false, so every event still reaches the widget; it is only counted.
    TEventCounter(QObject* watched, std::initializer_list<QEvent::Type> types) : types_(types) {
        watched->installEventFilter(this);
    }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (std::find(types_.begin(), types_.end(), event->type()) != types_.end()) ++Count;
        return false;
    }

private:
    std::vector<QEvent::Type> types_;
};

// Null when no pop-up is active, or when the active one is not a TPopupList.
TPopupList* OpenPopup() { return dynamic_cast<TPopupList*>(QApplication::activePopupWidget()); }

// Clicks a row of the open pop-up list.
void ClickRow(int row) {
    TPopupList* list = OpenPopup();
    ASSERT_NE(list, nullptr);
    const QRect r = list->RowRectOnScreen(row);
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, list->mapFromGlobal(r.center()));
    TestScreen().ProcessEvents();
}
}  // namespace

TEST(ScreenInput, TypedKeysGoThroughTheModelIntoTheFocusedEdit) {
    TActiveGallery g;
    g.edit->SetFocus();
    TestScreen().ProcessEvents();
    EXPECT_EQ(QApplication::focusWidget(), PeerWidget(*g.edit));
    g.Type("xy");   // the edit selected its text on entry: typing replaces it
    EXPECT_EQ(g.edit->Text(), "xy");
    EXPECT_EQ(qobject_cast<QLineEdit*>(PeerWidget(*g.edit))->text().toStdString(), "xy");
    // Backspace removes "y", Left puts the caret before "x", and "z" is inserted there, giving
    // "zx".
    g.Key(Qt::Key_Backspace);
    g.Key(Qt::Key_Left);
    g.Type("z");
    EXPECT_EQ(g.edit->Text(), "zx");

    // Digits into the masked edit fill its positions around the literals.
    g.maskEdit->SetFocus();
    g.Type("20250228");
    EXPECT_EQ(g.maskEdit->Text(), "2025/02/28");
    EXPECT_EQ(qobject_cast<QLineEdit*>(PeerWidget(*g.maskEdit))->text().toStdString(), "2025/02/28");
}

TEST(ScreenInput, ASwallowedKeyNeverReachesTheWidget) {
    TActiveGallery g;
    g.SwallowInPreview();
    g.edit->SetFocus();
    TestScreen().ProcessEvents();
    QWidget* widget = PeerWidget(*g.edit);
    TEventCounter reached(widget, {QEvent::KeyPress, QEvent::KeyRelease, QEvent::ShortcutOverride});
    // The q is swallowed by OnKeyPress and F8 by OnKeyDown, which is why Previewed lists them in
    // that order.
    g.Type("aqb");
    g.Key(Qt::Key_F8);
    EXPECT_EQ(g.Previewed, "q;F8;");
    EXPECT_EQ(g.edit->Text(), "ab");
    EXPECT_EQ(qobject_cast<QLineEdit*>(widget)->text().toStdString(), "ab");
    // Not one key reached the Qt widget: the model typed the characters it let through.
    EXPECT_EQ(reached.Count, 0);
}

TEST(ScreenInput, AcceleratorsAndShortcutsAreTheModelsOnly) {
    TActiveGallery g;
    int clicks = 0, saves = 0;
    g.button->OnClick = [&](TObject*) { ++clicks; };
    g.miSave->OnClick = [&](TObject*) { ++saves; };
    g.edit->SetFocus();
    g.Key(Qt::Key_O, Qt::AltModifier);   // "确定(&O)": the model's accelerator, not Qt's mnemonic
    EXPECT_EQ(clicks, 1);
    g.Key(Qt::Key_F12);   // the main menu's shortcut
    EXPECT_EQ(saves, 1);
    // The second click on the OK button comes from the default-button path, not the accelerator.
    g.Key(Qt::Key_Return);   // the default button
    EXPECT_EQ(clicks, 2);
    // Tab moves the model's focus, and Qt's follows.
    g.edit->SetFocus();
    g.Key(Qt::Key_Tab);
    TWinControl* next = g.form->ActiveControl();
    ASSERT_NE(next, g.edit);
    EXPECT_EQ(QApplication::focusWidget(), PeerWidget(*next));
}

TEST(ScreenInput, ClicksGoToTheModel) {
    TActiveGallery g;
    int clicks = 0;
    g.button->OnClick = [&](TObject*) { ++clicks; };
    g.ClickOn(*g.button);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(g.form->ActiveControl(), g.button);
    // The disabled button must ignore the click, so the count stays at 1.
    g.button->SetEnabled(false);
    TestScreen().ProcessEvents();
    g.ClickOn(*g.button);
    EXPECT_EQ(clicks, 1);

    // The gallery starts with this box checked, so one click unchecks it, in the model and in the
    // Qt widget.
    g.ClickOn(*g.check);
    EXPECT_FALSE(g.check->Checked());
    EXPECT_FALSE(qobject_cast<QCheckBox*>(PeerWidget(*g.check))->isChecked());
    g.ClickOn(*g.radio2);
    EXPECT_TRUE(g.radio2->Checked());
    EXPECT_FALSE(g.radio1->Checked());

    // A tab of the page control, a record of the grid, a caret in an edit.
    const TRect tab = g.pages->TabRect(1);
    g.ClickOn(*g.pages, QPoint(tab.Left + 4, tab.Top + 4));
    EXPECT_EQ(g.pages->ActivePage(), g.pageLists);
    EXPECT_TRUE(PeerWidget(*g.pageLists)->isVisible());
    g.pages->SetActivePage(g.pageGrid);
    TestScreen().ProcessEvents();
    // Row FixedRows()+1 is the second data row, and the column skips the indicator, so the click
    // selects ADJ2.
    const TRect cell = g.dbGrid->CellRect(g.dbGrid->IndicatorOffset(), g.dbGrid->FixedRows() + 1);
    g.ClickOn(*g.dbGrid, QPoint(cell.Left + 4, cell.Top + 4));
    EXPECT_EQ(g.cds->FieldByName("MB001")->AsString(), "ADJ2");
    auto* line = qobject_cast<QLineEdit*>(PeerWidget(*g.edit));
    // A click near the right end of "ADJ1" puts the caret after its fourth character with nothing
    // selected.
    g.ClickOn(*g.edit, QPoint(line->width() - 6, line->height() / 2));
    EXPECT_EQ(g.form->ActiveControl(), g.edit);
    EXPECT_EQ(g.edit->SelStart(), 4);
    EXPECT_EQ(g.edit->SelLength(), 0);
}

TEST(ScreenInput, AComboListDropsDownAndAClickChoosesAnItem) {
    TActiveGallery g;
    int changes = 0;
    g.combo->OnChange = [&](TObject*) { ++changes; };
    g.ClickOn(*g.combo, QPoint(60, 10));
    EXPECT_TRUE(g.combo->DroppedDown());
    TPopupList* list = OpenPopup();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    // Saves a picture of the open list to a file.
    list->grab().save(QStringLiteral("combo-list.png"));
    // Row 1 is "汇总", moving ItemIndex from 0 to 1 and firing OnChange once.
    ClickRow(1);
    EXPECT_EQ(g.combo->ItemIndex(), 1);
    EXPECT_EQ(g.combo->Text(), "汇总");
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(g.combo->DroppedDown());
    EXPECT_EQ(OpenPopup(), nullptr);
    EXPECT_EQ(qobject_cast<QComboBox*>(PeerWidget(*g.combo))->currentText().toStdString(), "汇总");

    // By keyboard: F4 opens, Down chooses, Enter closes; the list follows the model.
    g.combo->SetFocus();
    g.Key(Qt::Key_F4);
    ASSERT_NE(OpenPopup(), nullptr);
    // Up moves the highlight from item 1, chosen above, back to 0.
    g.Key(Qt::Key_Up);
    EXPECT_EQ(g.combo->ItemIndex(), 0);
    g.Key(Qt::Key_Return);
    EXPECT_FALSE(g.combo->DroppedDown());
    EXPECT_EQ(OpenPopup(), nullptr);
}

TEST(ScreenInput, MenusOpenByKeyAndMouseAndPaintOwnerDrawnItems) {
    TActiveGallery g;
    int saves = 0;
    g.miSave->OnClick = [&](TObject*) { ++saves; };
    g.edit->SetFocus();
    // Alt+F matches the "(&F)" of the File menu.
    g.Key(Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(TMenu::OpenMenu(), g.menu);
    ASSERT_NE(OpenPopup(), nullptr);
    OpenPopup()->grab().save(QStringLiteral("menu-file.png"));
    g.Key(Qt::Key_Down);   // from "新增" to "保存"
    g.Key(Qt::Key_Return);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(TMenu::OpenMenu(), nullptr);
    EXPECT_EQ(OpenPopup(), nullptr);

    // The mouse: the bar's first item, then the second row of its list.
    QWidget* bar = g.window->childAt(8, 6);
    ASSERT_NE(bar, TestScreen().WidgetOf(*g.form));
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(8, 6));
    TestScreen().ProcessEvents();
    EXPECT_EQ(g.menu->OpenItem(), g.miFile);
    ClickRow(1);
    EXPECT_EQ(saves, 2);

    // An owner-drawn item paints through the model.
    TMenuItem* quit = g.miFile->Items(3);
    quit->OnDrawItem = [](TObject*, TCanvas* canvas, TRect rect, bool) {
        canvas->Brush()->SetColor(kSwatchColour);
        canvas->FillRect(rect);
    };
    g.Key(Qt::Key_F, Qt::AltModifier);
    ASSERT_NE(OpenPopup(), nullptr);
    const QImage picture = Picture(OpenPopup());
    EXPECT_GT(CountColour(picture, picture.rect(), ToQColor(kSwatchColour)), 100);
    g.Key(Qt::Key_Escape);
    EXPECT_EQ(OpenPopup(), nullptr);

    // The arrow of a drop-down tool button opens its menu under the button.
    TToolButton* print = g.toolBar->Buttons(3);
    // A click 4 pixels from the right edge hits the drop-down arrow, not the button face.
    g.ClickOn(*print, QPoint(print->Width() - 4, 8));
    EXPECT_EQ(TMenu::OpenMenu(), g.popup);
    ASSERT_NE(OpenPopup(), nullptr);
    const QPoint under = PeerWidget(*print)->mapToGlobal(QPoint(0, print->Height()));
    // The pop-up's top-left must be the button's bottom-left in screen coordinates.
    EXPECT_EQ(OpenPopup()->geometry().topLeft(), under);
    g.Key(Qt::Key_Escape);

    // The right button opens a control's popup menu.
    g.ClickOn(*g.dbGrid, QPoint(40, 40), Qt::RightButton);
    EXPECT_EQ(TMenu::OpenMenu(), g.popup);
    ASSERT_NE(OpenPopup(), nullptr);
    g.Key(Qt::Key_Escape);
    EXPECT_EQ(TMenu::OpenMenu(), nullptr);
}

// MessageDlg runs a nested event loop. The 100 ms timer fires inside it, and the order of seen
// proves the dialog was up and modal before OnClick went on to "after;".
TEST(ScreenInput, AModalDialogNestsInQtsEventLoopAndReturns) {
    TActiveGallery g;
    int answer = -1;
    std::string seen;
    g.button->OnClick = [&](TObject*) {
        answer = MessageDlg("保存这笔记录吗？", TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
        seen += "after;";
    };
    // Once the dialog is up: check it, then answer No with its accelerator.
    QTimer::singleShot(100, [&] {
        TCustomForm* dialog = ::Screen()->ActiveForm();
        QWidget* window = dialog ? TestScreen().WindowOf(*dialog) : nullptr;
        if (!window) return;
        seen += "dialog " + dialog->Name() + ";";
        if (QApplication::activeModalWidget() == window) seen += "modal;";
        TestScreen().GrabPng(*dialog, "dialog.png");
        // Alt+N answers with the dialog's accelerator, which gives mrNo.
        QTest::keyClick(window->windowHandle(), Qt::Key_N, Qt::AltModifier);
    });
    g.ClickOn(*g.button);
    EXPECT_EQ(seen, "dialog MessageDlg;modal;after;");
    EXPECT_EQ(answer, mrNo);
    EXPECT_EQ(::Screen()->ActiveForm(), g.form.get());
}

TEST(ScreenInput, TheFramesCloseButtonAsksTheForm) {
    TActiveGallery g;
    bool allow = false;
    int asked = 0;
    g.form->OnCloseQuery = [&](TObject*, bool& canClose) {
        ++asked;
        canClose = allow;
    };
    // The first close is refused by OnCloseQuery, so the form and its window stay visible; with
    // allow set, the second close hides both.
    g.window->close();
    TestScreen().ProcessEvents();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(g.form->Visible());
    EXPECT_TRUE(g.window->isVisible());
    allow = true;
    g.window->close();
    TestScreen().ProcessEvents();
    EXPECT_FALSE(g.form->Visible());
    EXPECT_FALSE(g.window->isVisible());
}

TEST(ScreenInput, HintsShowAsToolTipsAndInputMethodTextIsTyped) {
    TActiveGallery g;
    QWidget* button = PeerWidget(*g.button);
    // A ToolTip help event is sent straight to the button's widget, so there is no wait for
    // hovering.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(button, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text().toStdString(), "保存并关闭");
    QToolTip::hideText();

    g.edit->SetFocus();
    TestScreen().ProcessEvents();
    QInputMethodEvent ime;
    ime.setCommitString(QStringLiteral("费用"));
    // The committed text replaces "ADJ1", since the edit selected its text on entry.
    QApplication::sendEvent(QApplication::focusWidget(), &ime);
    TestScreen().ProcessEvents();
    EXPECT_EQ(g.edit->Text(), "费用");
}

TEST(ScreenInput, TimersRunOnRealTimeAndTheWindowsSizeIsTheForms) {
    TActiveGallery g;
    int ticks = 0;
    auto* timer = new TTimer(g.form.get());
    timer->SetInterval(30);
    timer->OnTimer = [&](TObject*) { ++ticks; };
    // About eight ticks fit into 250 ms at 30 ms each; at least 4 allows for slow scheduling.
    TestScreen().ProcessEvents(250);
    EXPECT_GE(ticks, 4);
    timer->SetEnabled(false);

    // The user resizes the window: the form follows (less the menu bar).
    const int bar = TestScreen().WidgetOf(*g.form)->y();
    g.window->windowHandle()->resize(700, 500);
    TestScreen().ProcessEvents(50);
    EXPECT_EQ(g.form->Width(), 700);
    EXPECT_EQ(g.form->Height(), 500 - bar);
}

TEST(ScreenInput, AButtonThatFreesItsWindowLeavesNothingBehind) {
    auto* form = NewForm<TForm>(nullptr);
    form->SetName("frmShort");
    form->SetBounds(100, 100, 200, 100);
    auto* button = new TButton(form);
    button->SetParent(form);
    button->SetBounds(10, 10, 80, 25);
    button->SetCaption("关闭");
    // The form is freed from inside its own button's click handler. The QPointer turns null once
    // the window's widget is destroyed.
    button->OnClick = [form](TObject*) { form->Free(); };
    TestScreen().Show(*form);
    QPointer<QWidget> window = TestScreen().WindowOf(*form);
    QTest::mouseClick(PeerWidget(*button), Qt::LeftButton);
    TestScreen().ProcessEvents();
    EXPECT_TRUE(window.isNull());
}

TEST(ScreenInput, DraggingASplitterResizesTheControlBesideIt) {
    TActiveGallery g;
    QWidget* splitter = PeerWidget(*g.splitter);
    QTest::mousePress(splitter, Qt::LeftButton, Qt::NoModifier, QPoint(2, 100));
    QTest::mouseMove(splitter, QPoint(32, 100));
    TestScreen().ProcessEvents();
    // By now the splitter has moved 30 pixels, so local x 2 is where the pointer was moved to.
    QTest::mouseRelease(splitter, Qt::LeftButton, Qt::NoModifier, QPoint(2, 100));
    TestScreen().ProcessEvents();
    EXPECT_EQ(g.left->Width(), 430);
    EXPECT_EQ(PeerWidget(*g.left)->width(), 430);
    EXPECT_EQ(splitter->x(), 430);
    EXPECT_EQ(PeerWidget(*g.pages)->x(), 434);
}

TEST(ScreenInput, AHintWindowShowsWhereTheModelPutsIt) {
    THintWindow hint(nullptr);
    hint.ActivateHint(Rect(200, 150, 320, 170), "单据性质");
    TestScreen().ProcessEvents();
    QWidget* w = PeerWidget(hint);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isWindow());
    EXPECT_TRUE(w->isVisible());
    // The rectangle (200,150)-(320,170) becomes a 120×20 geometry, since Right and Bottom are
    // exclusive.
    EXPECT_EQ(w->geometry(), QRect(200, 150, 120, 20));
    EXPECT_GT(CountColour(Picture(w), w->rect(), ToQColor(Application()->HintColor())), 500);
    hint.ReleaseHint();
    TestScreen().ProcessEvents();
    EXPECT_FALSE(w->isVisible());
}

TEST(ScreenInput, TheWheelMovesGridsAndListsAndScrollsTheRest) {
    TActiveGallery g;
    auto turn = [](QWidget* w, int notches) {
        // 120 units make one notch; a negative count turns towards the user.
        QWheelEvent wheel(QPointF(20, 40), w->mapToGlobal(QPointF(20, 40)), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &wheel);
        TestScreen().ProcessEvents();
    };
    // From ADJ1, two notches down reach ADJ3 and one notch up returns to ADJ2.
    turn(PeerWidget(*g.dbGrid), -2);   // towards the user: down two records
    EXPECT_EQ(g.cds->FieldByName("MB001")->AsString(), "ADJ3");
    turn(PeerWidget(*g.dbGrid), 1);
    EXPECT_EQ(g.cds->FieldByName("MB001")->AsString(), "ADJ2");
    const int row = g.stringGrid->Row();
    turn(PeerWidget(*g.stringGrid), -1);
    EXPECT_EQ(g.stringGrid->Row(), row + 1);
    // Five notches up from one row below the start stop at the first non-fixed row.
    turn(PeerWidget(*g.stringGrid), 5);   // no further than the first row below the titles
    EXPECT_EQ(g.stringGrid->Row(), g.stringGrid->FixedRows());
}
