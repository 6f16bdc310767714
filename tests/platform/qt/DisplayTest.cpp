// The screen on a real X display (the Xvfb that scripts/services.sh starts) with
// input from outside the program (xdotool): the platform's own key and mouse
// events reach the model as a user's do.
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "platform/qt/QtScreen.h"
#include "tests/platform/qt/Gallery.h"

namespace {
class TDisplayEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        const char* display = std::getenv("VELMORA_TEST_DISPLAY");
        if (!display || !*display) {
            skip = "no virtual display: VELMORA_TEST_DISPLAY is not set (scripts/services.sh starts Xvfb)";
            return;
        }
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
            skip = "xdotool is not installed (scripts/setup.sh installs it)";
            return;
        }
        setenv("DISPLAY", display, 1);
        unsetenv("QT_QPA_PLATFORM");
        screen = std::make_unique<TQtScreen>(TQtScreen::TMode::Display);
    }
    void TearDown() override { screen.reset(); }
    std::unique_ptr<TQtScreen> screen;
    std::string skip;
};

TDisplayEnvironment* const environment =
    static_cast<TDisplayEnvironment*>(::testing::AddGlobalTestEnvironment(new TDisplayEnvironment));

// Runs xdotool with the arguments while the screen keeps handling events.
void Xdotool(const QStringList& arguments) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(xdotool.waitForStarted(5000));
    while (xdotool.state() != QProcess::NotRunning) environment->screen->ProcessEvents(10);
    EXPECT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
    environment->screen->ProcessEvents(100);
}
}  // namespace

TEST(RealDisplay, KeysAndClicksFromTheDisplayReachTheModel) {
    if (!environment->skip.empty()) GTEST_SKIP() << environment->skip;
    TQtScreen& screen = *environment->screen;
    TGallery g;
    g.SwallowInPreview();
    int clicks = 0;
    g.button->OnClick = [&](TObject*) { ++clicks; };
    screen.Show(*g.form);
    QWidget* window = screen.WindowOf(*g.form);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    g.edit->SetFocus();
    screen.ProcessEvents(50);
    screen.GrabPng(*g.form, "display-gallery.png");
    const QString id = QString::number(window->winId());

    // Typing replaces the selected text; the swallowed F8 types nothing; Tab moves on.
    Xdotool({"windowfocus", "--sync", id, "type", "--delay", "30", "adj9"});
    Xdotool({"key", "--delay", "30", "F8", "Tab"});
    EXPECT_EQ(g.edit->Text(), "adj9");
    EXPECT_EQ(qobject_cast<QLineEdit*>(screen.WidgetOf(*g.edit))->text().toStdString(), "adj9");
    EXPECT_EQ(g.Previewed, "F8;");
    EXPECT_NE(g.form->ActiveControl(), g.edit);

    // A click of the real mouse on the check box and on the button.
    const QPoint check = screen.WidgetOf(*g.check)->mapTo(window, QPoint(8, 8));
    Xdotool({"mousemove", "--window", id, QString::number(check.x()), QString::number(check.y()), "click", "1"});
    EXPECT_FALSE(g.check->Checked());
    const QPoint button = screen.WidgetOf(*g.button)->mapTo(window, QPoint(20, 12));
    Xdotool({"mousemove", "--window", id, QString::number(button.x()), QString::number(button.y()), "click", "1"});
    EXPECT_EQ(clicks, 1);
}
