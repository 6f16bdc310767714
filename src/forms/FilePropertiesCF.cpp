/*
 * Builds a small modeless dialog with four title and value label pairs, placed by AddLine, and an
 * OK button that closes it; the form frees itself when closed. ShowFile first converts the form's
 * own captions once, then fills the value labels straight from the file system, so the file's
 * facts never pass through the code-page conversion. Any value that cannot be read shows "-".
 */
#include "src/forms/FilePropertiesCF.h"

#include <ctime>
#include <filesystem>

#include "platform/vcl/Button.h"
#include "platform/vcl/Label.h"
#include "src/language/CodeConverter.h"
#include "src/lib/LibSys.h"

// Registers the class under its name with TQVForm as parent and a factory; TQVForm's translation
// looks up language files by these class names.
const TClassInfo& TfrmFileProperties::StaticClass() {
    static const TClassInfo info("TfrmFileProperties", &TQVForm::StaticClass(),
                                 [](TComponent* owner) -> TComponent* { return NewForm<TfrmFileProperties>(owner); });
    return info;
}

namespace {

// "1,234,567" for 1234567.
std::string GroupedDigits(uintmax_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit whose count of remaining digits is a multiple of three:
        // for "1234567" (size 7) that is before i=1 (6 left) and i=4 (3 left), giving "1,234,567".
        // i=0 is excluded, so there is no leading comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string LocalTimeText(std::filesystem::file_time_type time) {
    // The file clock is moved onto the system clock by subtracting its own now() and adding the
    // system clock's now(), so the result can be off by the short time between the two now()
    // calls.
    const auto system = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        time - std::filesystem::file_time_type::clock::now() + std::chrono::system_clock::now());
    const std::time_t t = std::chrono::system_clock::to_time_t(system);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
    return text;
}

}  // namespace

TfrmFileProperties::TfrmFileProperties(TComponent* owner) : TQVForm(owner) {
    SetName("frmFileProperties");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetCaption("文件属性");
    SetClientWidth(480);
    SetClientHeight(160);
    lblPath_ = AddLine("Path", "位置:", 16);
    lblSize_ = AddLine("Size", "大小:", 40);
    lblModified_ = AddLine("Modified", "修改时间:", 64);
    lblBuildId_ = AddLine("BuildId", "构建标识:", 88);
    btnOK_ = new TButton(this);
    btnOK_->SetName("btnOK");
    btnOK_->SetParent(this);
    btnOK_->SetCaption("确定");
    btnOK_->SetBounds(392, 120, 75, 25);
    btnOK_->SetDefault(true);
    // Default and cancel both, so Enter and Esc each press OK and close the dialog.
    btnOK_->SetCancel(true);
    btnOK_->OnClick = [this](TObject*) { Close(); };
    // caFree makes the dialog delete itself on close; the program window then finds no component
    // by that name and creates a new dialog on the next request.
    OnClose = [](TObject*, TCloseAction& action) { action = TCloseAction::caFree; };
}

TLabel* TfrmFileProperties::AddLine(const std::string& name, const std::string& caption, int top) {
    auto* title = new TLabel(this);
    title->SetName("lbl" + name + "Title");
    title->SetParent(this);
    title->SetCaption(caption);
    title->SetLeft(16);
    title->SetTop(top);
    auto* value = new TLabel(this);
    value->SetName("lbl" + name);
    value->SetParent(this);
    value->SetLeft(96);
    value->SetTop(top);
    return value;
}

void TfrmFileProperties::ShowFile(const std::string& fileName) {
    ConvertFormOnce();
    // The values are the file's own: set after the conversion, never converted.
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(fileName, ec);
    // When absolute() fails, the name as given is shown; the path is then empty, so the size and
    // time queries below fail as well and show "-".
    lblPath_->SetCaption(ec ? fileName : path.string());
    const uintmax_t size = std::filesystem::file_size(path, ec);
    std::string bytes;
    // The default word for bytes is converted for display (convertDefault true) when the language
    // file has no entry.
    GetLangText("TfrmFileProperties", "sBytes", bytes, true, "字节");
    lblSize_->SetCaption(ec ? std::string("-") : GroupedDigits(size) + " " + bytes);
    const auto modified = std::filesystem::last_write_time(path, ec);
    lblModified_->SetCaption(ec ? std::string("-") : LocalTimeText(modified));
    const std::string buildId = ElfBuildId(path.string());
    lblBuildId_->SetCaption(buildId.empty() ? std::string("-") : buildId);
    Show();
}
