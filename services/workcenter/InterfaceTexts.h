#pragma once
// The work center's windows in the client's interface code page, as the
// program's own windows are: their own texts are written in Simplified script
// and are shown in Traditional script under a Big5 interface ("950"); values
// from the database follow the database code page (a GB database under a Big5
// interface is shown in Traditional script, a Big5 database under a GB
// interface in Simplified script); under either Chinese conversion mode the
// fonts become "SimSun" with the interface's character set (Big5 for a Big5
// interface, GB2312 for a GB interface on a Big5 system).
//
// The client configuration is read when the object is made (once per window).
// Without a conversion, texts and fonts stay as they are.
#include <cstdint>
#include <string>
#include <string_view>

class TForm;

class TInterfaceTexts {
public:
    TInterfaceTexts();

    // One of the work center's own texts, as the interface shows it.
    std::string Own(std::string_view text) const;
    // A text from the database, as the interface shows it.
    std::string Data(std::string_view text) const;
    // The window's own texts as they stand now (its caption, and the captions,
    // hints and list-view column titles of its controls; not the text of edits,
    // which is the user's) through Own, and the fonts of the window and of every
    // control.
    void Fit(TForm& window) const;

private:
    uint8_t uiConvertMode_ = 0;
    uint8_t dbConvertMode_ = 0;
};
