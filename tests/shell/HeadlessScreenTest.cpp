// The headless screen's modal runs: its driver answers first; a window the
// driver leaves waiting goes to the input source there was before the screen.
#include <gtest/gtest.h>

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Input.h"
#include "shell/kestrin/HeadlessScreen.h"
#include "tests/support/vcl/DialogAnswerer.h"

namespace {

TEST(HeadlessScreen, ModalWindowsGoToTheDriverThenToThePreviousInputSource) {
    const struct {
        const char* name;
        bool driverAnswers;
        int expected;
    } cases[] = {
        {"the driver clicks Yes", true, mrYes},
        {"the driver has nothing to do: the previous source clicks No", false, mrNo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDialogAnswerer previous;
        previous.Click("No");
        int driverCalls = 0;
        {
            THeadlessScreen screen;
            screen.SetDriver([&](TCustomForm* waiting) {
                ++driverCalls;
                if (!waiting || !c.driverAnswers) return false;
                Click(*dynamic_cast<TControl*>(waiting->FindComponent("Yes")));
                return true;
            });
            EXPECT_EQ(MessageDlg("Save?", TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}), c.expected);
        }
        EXPECT_EQ(driverCalls, 1);
        EXPECT_EQ(previous.Pending(), c.driverAnswers ? 1u : 0u);
    }
}

}  // namespace
