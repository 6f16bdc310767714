#pragma once
// The headless screen: the component model alone, without a display. Events
// are the application's posted messages; input comes from the driver only; time
// passes only when asked (Pause advances the application's clock). It takes
// no screenshots.
#include "platform/vcl/Application.h"
#include "shell/kestrin/Screen.h"

class THeadlessScreen : public IShellScreen {
public:
    // Becomes the application's input source for modal runs while it lives; a
    // modal window the driver leaves waiting goes to the previous input source.
    THeadlessScreen();
    ~THeadlessScreen() override;
    THeadlessScreen(const THeadlessScreen&) = delete;
    THeadlessScreen& operator=(const THeadlessScreen&) = delete;

    void SetDriver(TDriver driver) override { driver_ = std::move(driver); }
    void Serve(const std::function<bool()>& done) override;
    void Pause(int milliseconds) override;
    // Raises Exception: the model alone has no pixels.
    void Screenshot(TCustomForm& window, const std::string& pngFile) override;

private:
    TDriver driver_;
    TApplication::TInputSource previous_;
};
