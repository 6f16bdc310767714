// The progress window as a long export drives it: shown without waiting,
// painted at once when started and whenever the bar moves a whole percent.
#include <gtest/gtest.h>

#include "platform/vcl/Application.h"
#include "platform/vcl/Gauge.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Panel.h"
#include "src/display/ShowStatusCF.h"
#include "tests/support/TempDir.h"
#include "tests/support/vcl/TestForm.h"

namespace {

// Paints a control and its visible children, as the screen paints a window.
void PaintShown(TControl* control, TCanvas& canvas) {
    // A hidden control is skipped together with all of its children.
    if (!control->Visible()) return;
    control->PaintOn(canvas);
    // Only windowed controls have children to walk.
    if (auto* window = dynamic_cast<TWinControl*>(control))
        for (int i = 0; i < window->ControlCount(); ++i) PaintShown(window->Controls(i), canvas);
}

// What the screen would show: each control painted at once is painted on a
// headless canvas and its texts recorded.
class ScreenRecorder {
public:
    // Every immediate repaint the application reports is painted on a fresh headless canvas and
    // stored as the control's name plus the texts drawn.
    ScreenRecorder() {
        Application()->OnRepaint = [this](TControl* control) {
            TCanvas canvas;
            PaintShown(control, canvas);
            Paints.push_back({control->Name(), canvas.Texts()});
        };
    }
    // The hook captures this, so it is cleared before the recorder dies and cannot be called
    // afterwards.
    ~ScreenRecorder() { Application()->OnRepaint = nullptr; }
    struct Paint {
        std::string Control;
        std::vector<std::string> Texts;
    };
    std::vector<Paint> Paints;
};

class ShowStatusTest : public ::testing::Test {
protected:
    // Code page 936 is the default here; the Big5 test rewrites the file before making its window.
    void SetUp() override {
        WriteBytes(dir.File("registry.ini"), "[Software\\QVN\\Velmora]\nClientPath=" + dir.File("client") + "\n");
        WriteBytes(dir.File("client/VelmoraC.ini"), "[CodePage]\nUICodePage=936\n");
    }
    TempDir dir;
    ScopedEnv registry{"VELMORA_REGISTRY", dir.File("registry.ini").c_str()};
    ScopedEnv lcAll{"LC_ALL", "zh_CN.UTF-8"};
    TFormPtr<TForm> owner = MakeForm("frmOwner");
};

// These are the design-time values, checked before Start is called: the window is hidden and the
// bar is at 0.
TEST_F(ShowStatusTest, TheWindowAsDefined) {
    TFormPtr<TfrmShowStatus> status(NewForm<TfrmShowStatus>(owner.get()));
    EXPECT_EQ(status->Caption(), "Status");
    EXPECT_EQ(status->ClientWidth(), 501);
    EXPECT_EQ(status->ClientHeight(), 65);
    EXPECT_EQ(status->BorderIcons(), TBorderIcons{TBorderIcon::biSystemMenu});
    EXPECT_EQ(status->BorderStyle(), TFormBorderStyle::bsSingle);
    EXPECT_EQ(status->Position(), TPosition::poScreenCenter);
    EXPECT_FALSE(status->Visible());
    EXPECT_EQ(status->FindComponent("Bevel1"), status->Bevel1());
    EXPECT_EQ(status->Bevel1()->BoundsRect(), Bounds(12, 12, 478, 43));
    EXPECT_EQ(status->Label1()->Left(), 20);
    EXPECT_EQ(status->Label1()->Top(), 4);
    EXPECT_EQ(status->Label1()->Caption(), "处理进度");
    EXPECT_EQ(status->FindComponent("StatusBar"), status->StatusBar());
    EXPECT_EQ(status->StatusBar()->BoundsRect(), Bounds(20, 26, 460, 21));
    EXPECT_EQ(status->StatusBar()->BackColor(), clWindow);
    EXPECT_EQ(status->StatusBar()->ForeColor(), clBlue);
    EXPECT_EQ(status->StatusBar()->Progress(), 0);
}

// Start sets both texts and the range 5 to 30, puts the bar at its minimum and shows the window
// modelessly.
TEST_F(ShowStatusTest, StartShowsTheTextAndTheRangeAtOnce) {
    ScreenRecorder screen;
    TFormPtr<TfrmShowStatus> status(NewForm<TfrmShowStatus>(owner.get()));
    status->Start("查询结果转 Excel 文件进度", 5, 30);
    EXPECT_TRUE(status->Visible());
    EXPECT_FALSE(status->Modal()) << "the work goes on while it shows";
    EXPECT_EQ(status->Caption(), "查询结果转 Excel 文件进度");
    EXPECT_EQ(status->Label1()->Caption(), "查询结果转 Excel 文件进度");
    EXPECT_TRUE(status->StatusBar()->Visible());
    EXPECT_EQ(status->StatusBar()->MinValue(), 5);
    EXPECT_EQ(status->StatusBar()->MaxValue(), 30);
    EXPECT_EQ(status->StatusBar()->Progress(), 5);
    // Exactly one paint of the whole window happens at Start. The bar reads 0% because its
    // position is measured from the minimum.
    ASSERT_EQ(screen.Paints.size(), 1u);
    EXPECT_EQ(screen.Paints[0].Control, "frmShowStatus");
    EXPECT_EQ(screen.Paints[0].Texts, (std::vector<std::string>{"查询结果转 Excel 文件进度", "0%"}));

    // Finish hides the window.
    status->Finish();
    EXPECT_FALSE(status->Visible());
}

// A range of 0 to 0 hides the bar, so the single paint carries only the text.
TEST_F(ShowStatusTest, WithoutARangeOnlyTheTextShows) {
    ScreenRecorder screen;
    TFormPtr<TfrmShowStatus> status(NewForm<TfrmShowStatus>(owner.get()));
    status->Start("处理中", 0, 0);
    EXPECT_FALSE(status->StatusBar()->Visible());
    ASSERT_EQ(screen.Paints.size(), 1u);
    EXPECT_EQ(screen.Paints[0].Texts, std::vector<std::string>{"处理中"});
}

// Five steps over a range of 3 stop at 3, which is 100%.
TEST_F(ShowStatusTest, StepsFillTheBarAndStopWhenItIsFull) {
    TFormPtr<TfrmShowStatus> status(NewForm<TfrmShowStatus>(owner.get()));
    status->Start("处理中", 0, 3);
    for (int i = 0; i < 5; ++i) status->Step();
    EXPECT_EQ(status->StatusBar()->Progress(), 3);
    EXPECT_EQ(status->StatusBar()->PercentDone(), 100);
}

// For 1000 records, ten steps make a percent, giving 100 paints. For 50 records each step adds 2%,
// and for 7 records each step crosses at least one whole percent. In both smaller cases every step
// paints once.
TEST_F(ShowStatusTest, TheScreenFollowsEveryWholePercent) {
    const struct {
        int records, paints;
    } cases[] = {{1000, 100}, {50, 50}, {7, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records);
        ScreenRecorder screen;
        TFormPtr<TfrmShowStatus> status(NewForm<TfrmShowStatus>(owner.get()));
        status->Start("查询结果转 Excel 文件进度", 0, c.records);
        // The paint made by Start is dropped so that only paints caused by steps are counted.
        screen.Paints.clear();
        int lastPercent = 0;
        for (int i = 1; i <= c.records; ++i) {
            status->Step();
            const int percent = status->StatusBar()->PercentDone();
            // Whenever the percent changes, the newest paint must already show the new value.
            if (percent != lastPercent) {
                ASSERT_FALSE(screen.Paints.empty());
                EXPECT_EQ(screen.Paints.back().Texts, std::vector<std::string>{std::to_string(percent) + "%"});
            }
            lastPercent = percent;
        }
        EXPECT_EQ(static_cast<int>(screen.Paints.size()), c.paints) << "one paint per whole percent, no more";
        // Steps repaint only the bar, never the whole window.
        for (const auto& paint : screen.Paints) EXPECT_EQ(paint.Control, "StatusBar");
    }
}

TEST_F(ShowStatusTest, ABig5InterfaceShowsTheTextConverted) {
    // The ini file is rewritten before the window exists, so the window reads code page 950.
    WriteBytes(dir.File("client/VelmoraC.ini"), "[CodePage]\nUICodePage=950\n");
    TFormPtr<TfrmShowStatus> status(NewForm<TfrmShowStatus>(owner.get()));
    status->Start("查询结果转 Excel 文件进度", 0, 10);
    EXPECT_EQ(status->Caption(), "查詢結果轉 Excel 文件進度");
    EXPECT_EQ(status->Label1()->Caption(), "查詢結果轉 Excel 文件進度");
    // 136 is the Big5 character set.
    EXPECT_EQ(status->Label1()->Font()->Charset(), 136);
}

}  // namespace
