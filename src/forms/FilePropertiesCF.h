#pragma once
// `TfrmFileProperties`: the properties of one file (full path, size,
// modification time, build id), shown by a program window for its module file
// on Ctrl+Alt+V. Modeless, owned by the window, freed when closed.
#include <string>

#include "src/forms/QVForm.h"

class TButton;
class TLabel;

class TfrmFileProperties : public TQVForm {
    VELMORA_CLASS(TfrmFileProperties)
public:
    explicit TfrmFileProperties(TComponent* owner);

    // Shows the facts of `fileName` (converted captions, the values as read).
    void ShowFile(const std::string& fileName);

    TLabel* lblPath() const noexcept { return lblPath_; }
    TLabel* lblSize() const noexcept { return lblSize_; }
    TLabel* lblModified() const noexcept { return lblModified_; }
    TLabel* lblBuildId() const noexcept { return lblBuildId_; }

private:
    TLabel* AddLine(const std::string& name, const std::string& caption, int top);
    TLabel* lblPath_;
    TLabel* lblSize_;
    TLabel* lblModified_;
    TLabel* lblBuildId_;
    TButton* btnOK_;
};
