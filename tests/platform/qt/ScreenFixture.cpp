/*
 * Keeps one offscreen TQtScreen for the whole test run. gtest calls SetUp on the registered
 * environment before the first test and TearDown after the last, so TestScreen is usable only in
 * between. Picture and CountColour work together: pictures come out as RGB32, and colours are
 * counted with a tolerance of 24 per channel.
 */
#include "tests/platform/qt/ScreenFixture.h"

#include <memory>

#include <gtest/gtest.h>

namespace {
class TScreenEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { screen = std::make_unique<TQtScreen>(TQtScreen::TMode::Offscreen); }
    void TearDown() override { screen.reset(); }
    std::unique_ptr<TQtScreen> screen;
};

// Registered during static initialisation, before main runs the tests; gtest owns the environment,
// and the pointer is kept only to reach its screen.
TScreenEnvironment* const environment =
    static_cast<TScreenEnvironment*>(::testing::AddGlobalTestEnvironment(new TScreenEnvironment));
}  // namespace

TQtScreen& TestScreen() { return *environment->screen; }

QWidget* PeerWidget(const TControl& control) {
    QWidget* w = TestScreen().WidgetOf(control);
    EXPECT_NE(w, nullptr) << "no widget for " << control.Name();
    return w;
}

// The conversion to RGB32 gives every picture the same pixel format, whatever grab() returns,
// before pixels are compared.
QImage Picture(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

int CountColour(const QImage& image, const QRect& area, QColor colour) {
    int n = 0;
    // Clipping to the picture lets callers pass a rectangle larger than the widget without reading
    // outside the image.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each channel must differ by less than 24, so for a colour (200, 0, 0), a pixel (180,
            // 10, 5) counts and (170, 0, 0) does not.
            if (std::abs(c.red() - colour.red()) < 24 && std::abs(c.green() - colour.green()) < 24 &&
                std::abs(c.blue() - colour.blue()) < 24)
                ++n;
        }
    return n;
}
