// The gallery on the offscreen screen: a widget for every control in its place,
// the model's state in the widgets, captions in fonts that have their glyphs, and
// pictures of every page (written to the build folder: gallery-*.png).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "platform/qt/QtConvert.h"
#include "platform/vcl/Application.h"
#include "tests/platform/qt/Gallery.h"
#include "tests/platform/qt/ScreenFixture.h"

namespace {
// The base constructor builds the gallery, then its form is shown on the shared screen; window is
// the form's top-level widget, or null if the screen reports none, which the first test asserts.
struct TShownGallery : TGallery {
    TShownGallery() {
        TestScreen().Show(*form);
        window = TestScreen().WindowOf(*form);
    }
    QWidget* window = nullptr;
};

// The widget class a control's peer is made of ("QWidget" for painted peers).
std::string WidgetClass(const TControl& control) {
    QWidget* w = TestScreen().WidgetOf(control);
    if (!w) return "<none>";
    for (const char* native : {"QLineEdit", "QPlainTextEdit", "QComboBox", "QPushButton", "QCheckBox", "QRadioButton",
                               "QGroupBox", "QProgressBar", "QFrame"})
        if (w->inherits(native)) return native;
    return "QWidget";
}

// Stops at the first pixel with a grey level below 110 on qGray's 0 to 255 scale; both edges of
// the area count, as QRect's right and bottom are inclusive.
bool HasDark(const QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 110) return true;
    return false;
}

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }
}  // namespace

TEST(Screen, EveryControlHasAWidgetInItsPlace) {
    TShownGallery g;
    ASSERT_NE(g.window, nullptr);
    EXPECT_TRUE(g.window->isVisible());
    EXPECT_EQ(g.window->windowTitle().toStdString(), "设置分录性质-费用调整单");
    for (TControl* c : g.Controls()) {
        SCOPED_TRACE(c->Name() + " (" + c->ClassType().Name() + ")");
        QWidget* w = PeerWidget(*c);
        // PeerWidget has already recorded the failure for a control without a widget; skipping it
        // keeps the loop going over the rest.
        if (!w) continue;
        // Qt geometry is relative to the parent widget, so this matches the control's Left and Top
        // only together with the parent check below.
        EXPECT_EQ(w->geometry(), QRect(c->Left(), c->Top(), c->Width(), c->Height()));
        EXPECT_EQ(w->isVisibleTo(g.window), c->Showing());
        // Each peer must hang under the peer of its control's parent, which makes the widget tree
        // mirror the control tree.
        EXPECT_EQ(w->parentWidget(), TestScreen().WidgetOf(*c->Parent()));
    }
    // The client area is the form's size; the menu bar sits above it.
    QWidget* client = TestScreen().WidgetOf(*g.form);
    EXPECT_EQ(client->size(), QSize(820, 600));
    EXPECT_GT(client->y(), 0);
    // The window is the client plus the offset of the client within it: with a menu bar 25 pixels
    // high, the client sits at y 25 and the window is 625 pixels tall.
    EXPECT_EQ(g.window->height(), 600 + client->y());
}

TEST(Screen, KnownClassesGetTheirWidgetAndOthersTheNearestBasesOrTheirOwnPainting) {
    TShownGallery g;
    // Edit, memo, combo, button, check, radio, group, progress and scroll-box controls map onto
    // their native widget; every other control, from labels and grids to tool buttons and the
    // splitter, is expected to paint itself on a plain QWidget.
    const std::pair<TControl*, const char*> cases[] = {
        {g.edit, "QLineEdit"},       {g.codeEdit, "QLineEdit"},      {g.maskEdit, "QLineEdit"},
        {g.dbEdit, "QLineEdit"},     {g.dbComboDlg, "QLineEdit"},    {g.memo, "QPlainTextEdit"},
        {g.dbMemo, "QPlainTextEdit"}, {g.combo, "QComboBox"},        {g.dbCombo, "QComboBox"},
        {g.button, "QPushButton"},   {g.bitBtn, "QPushButton"},      {g.check, "QCheckBox"},
        {g.dbCheck, "QCheckBox"},    {g.radio1, "QRadioButton"},     {g.radioGroup, "QGroupBox"},
        {g.dbRadio, "QGroupBox"},    {g.dataGroup, "QGroupBox"},     {g.progress, "QProgressBar"},
        {g.scrollBox, "QFrame"},     {g.label, "QWidget"},           {g.dbText, "QWidget"},
        {g.dbGrid, "QWidget"},       {g.stringGrid, "QWidget"},      {g.listView, "QWidget"},
        {g.treeView, "QWidget"},     {g.listBox, "QWidget"},         {g.pages, "QWidget"},
        {g.tabSet, "QWidget"},       {g.toolBar, "QWidget"},         {g.tbAdd, "QWidget"},
        {g.statusBar, "QWidget"},    {g.left, "QWidget"},            {g.splitter, "QWidget"},
        {g.bevel, "QWidget"},        {g.speedButton, "QWidget"},     {g.selfPainted, "QWidget"},
    };
    for (const auto& [control, expected] : cases) {
        SCOPED_TRACE(control->Name());
        EXPECT_EQ(WidgetClass(*control), expected);
    }
}

TEST(Screen, WidgetsShowTheModelAndFollowItsChanges) {
    TShownGallery g;
    // qobject_cast gives null both for a missing peer and for a peer of another class, so the one
    // assertion below stops the test before any of these pointers is used.
    auto* edit = qobject_cast<QLineEdit*>(PeerWidget(*g.edit));
    auto* mask = qobject_cast<QLineEdit*>(PeerWidget(*g.maskEdit));
    auto* combo = qobject_cast<QComboBox*>(PeerWidget(*g.combo));
    auto* dbCombo = qobject_cast<QComboBox*>(PeerWidget(*g.dbCombo));
    auto* check = qobject_cast<QCheckBox*>(PeerWidget(*g.check));
    auto* dbCheck = qobject_cast<QCheckBox*>(PeerWidget(*g.dbCheck));
    auto* radio2 = qobject_cast<QRadioButton*>(PeerWidget(*g.radio2));
    auto* progress = qobject_cast<QProgressBar*>(PeerWidget(*g.progress));
    auto* memo = qobject_cast<QPlainTextEdit*>(PeerWidget(*g.memo));
    auto* button = qobject_cast<QPushButton*>(PeerWidget(*g.button));
    auto* bitBtn = qobject_cast<QPushButton*>(PeerWidget(*g.bitBtn));
    auto* group = qobject_cast<QGroupBox*>(PeerWidget(*g.dataGroup));
    ASSERT_TRUE(edit && mask && combo && dbCombo && check && dbCheck && radio2 && progress && memo && button && bitBtn &&
                group);

    EXPECT_EQ(edit->text().toStdString(), "ADJ1");
    EXPECT_EQ(mask->text().toStdString(), "2024/01/31");
    EXPECT_EQ(combo->currentText().toStdString(), "逐张");
    EXPECT_EQ(dbCombo->currentText().toStdString(), "逐张");   // the display part of stored "1"
    EXPECT_TRUE(check->isChecked());
    EXPECT_TRUE(dbCheck->isChecked());   // MB021 "Y"
    EXPECT_FALSE(radio2->isChecked());
    EXPECT_EQ(progress->value(), 60);
    EXPECT_EQ(memo->toPlainText().toStdString(), "备注第一行\n第二行");
    EXPECT_EQ(button->text().toStdString(), "确定(&O)");
    EXPECT_TRUE(button->isDefault());
    EXPECT_FALSE(bitBtn->icon().isNull());
    EXPECT_EQ(group->title().toStdString(), "分录资料");

    // The model changes, the widgets follow.
    g.edit->SetText("ADJ9");
    g.check->SetChecked(false);
    g.radio2->SetChecked(true);
    g.progress->SetPosition(90);
    g.combo->SetItemIndex(1);
    g.cds->Next();   // the data-aware controls show the second record
    g.dataGroup->SetCaption("资料");
    g.button->SetEnabled(false);
    g.codeEdit->SetVisible(false);
    g.maskEdit->SetBounds(110, 40, 150, 24);
    g.edit->Font()->SetStyle({TFontStyle::fsBold});
    g.edit->SetColor(RGB(255, 255, 175));
    // The checks run only after one pass of the event loop, so they hold whether a peer is updated
    // by the model call itself or through a queued event.
    TestScreen().ProcessEvents();
    EXPECT_EQ(edit->text().toStdString(), "ADJ9");
    EXPECT_FALSE(check->isChecked());
    EXPECT_TRUE(radio2->isChecked());
    // Checking radio2 must clear radio1, so the two behave as one exclusive group.
    EXPECT_FALSE(qobject_cast<QRadioButton*>(PeerWidget(*g.radio1))->isChecked());
    EXPECT_EQ(progress->value(), 90);
    EXPECT_EQ(combo->currentText().toStdString(), "汇总");
    EXPECT_FALSE(dbCheck->isChecked());   // MB021 "N"
    EXPECT_EQ(dbCombo->currentText().toStdString(), "汇总");
    // dbEdit, dbCheck and dbCombo changed only through cds->Next(), so these lines show that the
    // data-aware peers follow the dataset's current record.
    EXPECT_EQ(qobject_cast<QLineEdit*>(PeerWidget(*g.dbEdit))->text().toStdString(), "运费调整");
    EXPECT_EQ(group->title().toStdString(), "资料");
    EXPECT_FALSE(button->isEnabled());
    // The peer is kept but hidden; isVisibleTo the shown window reports the control's own hiding.
    EXPECT_FALSE(PeerWidget(*g.codeEdit)->isVisibleTo(g.window));
    // SetBounds takes left, top, width and height, which map one to one onto the peer's geometry.
    EXPECT_EQ(mask->geometry(), QRect(110, 40, 150, 24));
    EXPECT_TRUE(edit->font().bold());
    // The control's colour lands in the Base role, the background Qt uses for text-entry widgets:
    // RGB(255, 255, 175) comes back as QColor(255, 255, 175).
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(255, 255, 175));
}

TEST(Screen, CaptionsShowInAFontThatHasTheirGlyphs) {
    TShownGallery g;
    // What each control shows, in the font it shows it with: natives their widget's
    // font, painted controls the font their painting uses.
    std::vector<std::pair<std::string, QFont>> texts;
    for (TControl* c : g.Controls()) {
        QWidget* w = PeerWidget(*c);
        // A painted control draws its text in its own font converted by ToQFont, a native one in
        // its widget's font, so each text is checked against the font that shows it.
        const QFont font = WidgetClass(*c) == "QWidget" ? ToQFont(*c->Font()) : w->font();
        texts.emplace_back(c->Caption(), font);
    }
    // These texts are not captions of the listed controls, so they are added separately with the
    // font each is shown in: the screen's menu font for menu items, the owner's font for panels,
    // cells and the form caption.
    const QFont menuFont = ToQFont(*::Screen()->MenuFont());
    for (TMenuItem* item : {g.miFile, g.miSave}) texts.emplace_back(item->Caption(), menuFont);
    for (int i = 0; i < g.statusBar->Panels()->Count(); ++i)
        texts.emplace_back(g.statusBar->Panels()->Items(i)->Text(), ToQFont(*g.statusBar->Font()));
    for (int r = 0; r < g.stringGrid->RowCount(); ++r)
        for (int c = 0; c < g.stringGrid->ColCount(); ++c)
            texts.emplace_back(g.stringGrid->Cells(c, r), ToQFont(*g.stringGrid->Font()));
    texts.emplace_back(g.form->Caption(), ToQFont(*g.form->Font()));

    int checked = 0;
    for (const auto& [text, font] : texts) {
        const QFontMetrics metrics(font);
        // toUcs4 joins surrogate pairs into single code points, so characters beyond the Basic
        // Multilingual Plane are checked whole.
        for (char32_t ch : ToQString(text).toUcs4()) {
            // '&' only marks an accelerator, as in "确定(&O)", and space, newline and other code
            // points up to U+0020 need no glyph.
            if (ch == U'&' || ch <= U' ') continue;
            ++checked;
            EXPECT_TRUE(metrics.inFontUcs4(ch)) << "no glyph for U+" << std::hex << static_cast<unsigned>(ch) << " of \""
                                               << text << "\" in " << font.family().toStdString();
        }
    }
    // The floor keeps the test from passing when the texts come back empty.
    EXPECT_GT(checked, 100);
}

TEST(Screen, PicturesOfEachPageShowTheGridRowsToolImagesAndOwnerPainting) {
    TShownGallery g;
    for (TTabSheet* page : {g.pageGrid, g.pageLists, g.pageOwner}) {
        SCOPED_TRACE(page->Name());
        g.pages->SetActivePage(page);
        const std::string file = "gallery-" + page->Name() + ".png";
        // Removing the old picture first means a failed grab cannot be hidden by a file from an
        // earlier run.
        QFile::remove(QString::fromStdString(file));
        TestScreen().GrabPng(*g.form, file);
        const QImage picture(QString::fromStdString(file));
        ASSERT_FALSE(picture.isNull());
        // Grabbing the form captures the whole top-level window, menu bar included, hence the
        // window's size.
        EXPECT_EQ(picture.size(), g.window->size());
        EXPECT_TRUE(PeerWidget(*page)->isVisible());
    }

    g.pages->SetActivePage(g.pageGrid);
    // The grid page is active again and one event pass has run, so the grid peer is shown and laid
    // out before Picture grabs it.
    TestScreen().ProcessEvents();
    // The data grid paints the records: text in the first field's cell of each row.
    const QImage grid = Picture(PeerWidget(*g.dbGrid));
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        // Records start below the fixed rows and the first field right of the indicator: with
        // FixedRows() 1 and IndicatorOffset() 1, record 0 is looked for in cell (1, 1).
        const int gridRow = row + g.dbGrid->FixedRows();
        EXPECT_TRUE(HasDark(grid, ToQRect(g.dbGrid->CellRect(g.dbGrid->IndicatorOffset(), gridRow))));
    }
    // No fourth record: an empty row below.
    EXPECT_FALSE(HasDark(grid, ToQRect(g.dbGrid->CellRect(g.dbGrid->IndicatorOffset(), 3 + g.dbGrid->FixedRows()))
                                   .adjusted(2, 2, -2, -2)));

    // Tool bar images in their colour; the disabled button's image greyed.
    const QImage bar = Picture(PeerWidget(*g.toolBar));
    EXPECT_GT(CountColour(bar, ToQRect(g.tbAdd->BoundsRect()), ToQColor(kGlyphColour)), 50);
    // Buttons(2) is expected to be the disabled button: its greyed image must leave not one pixel
    // near the glyph colour.
    TToolButton* save = g.toolBar->Buttons(2);
    EXPECT_EQ(CountColour(bar, ToQRect(save->BoundsRect()), ToQColor(kGlyphColour)), 0);
    // The rectangles start at the widget's origin; CountColour clips them to the picture, so they
    // may reach past a smaller widget.
    EXPECT_GT(CountColour(Picture(PeerWidget(*g.speedButton)), QRect(0, 0, 24, 22), ToQColor(kGlyphColour)), 50);
    EXPECT_GT(CountColour(Picture(PeerWidget(*g.bitBtn)), QRect(0, 0, 92, 26), ToQColor(kGlyphColour)), 50);

    // Owner-drawn tabs, an owner-drawn combo box and a class that paints itself.
    EXPECT_GT(CountColour(Picture(PeerWidget(*g.pages)), ToQRect(g.pages->TabRect(2)), ToQColor(kOwnerTabColour)), 50);
    EXPECT_GT(CountColour(Picture(PeerWidget(*g.ownerCombo)), QRect(0, 0, 140, 22), ToQColor(kSwatchColour)), 50);
    // 500 of the 1600 pixels of a 40 by 40 area: the self-painting class has to fill close to a
    // third of it.
    EXPECT_GT(CountColour(Picture(PeerWidget(*g.selfPainted)), QRect(0, 0, 40, 40), ToQColor(kSelfPaintColour)), 500);
}

TEST(Screen, ControlsAndFormsThatGoTakeTheirWidgetsWithThem) {
    auto g = std::make_unique<TShownGallery>();
    // QPointer turns null once its widget is deleted, so both can be checked after the controls
    // are gone.
    QPointer<QWidget> edit = PeerWidget(*g->edit);
    QPointer<QWidget> window = g->window;
    delete g->edit;
    TestScreen().ProcessEvents();
    // Either outcome passes: the peer deleted at once, or hidden and left for later deletion.
    EXPECT_TRUE(!edit || !edit->isVisible());
    g->form->Hide();
    TestScreen().ProcessEvents();
    // Hiding the form hides its window while the form and its widgets still exist.
    EXPECT_FALSE(window->isVisible());
    g.reset();
    TestScreen().ProcessEvents();
    EXPECT_TRUE(window.isNull());   // deleted once the event loop ran
}

TEST(Screen, TheScreensCursorShowsAtOnce) {
    TShownGallery g;
    ::Screen()->SetCursor(crHourGlass);   // no events in between: work is running
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ::Screen()->SetCursor(crSQLWait);
    // crSQLWait shows as the same wait shape as crHourGlass.
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ::Screen()->SetCursor(crDefault);
    // After two wait cursors one crDefault leaves no override, so the second SetCursor left no
    // extra level on Qt's override-cursor stack.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // A control's own cursor shows over it.
    EXPECT_EQ(PeerWidget(*g.splitter)->cursor().shape(), Qt::SplitHCursor);
}
