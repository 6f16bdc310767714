#pragma once
// `TQBERunner`: the query dialog of a program window, as the single-table
// window's query command, its saved-scheme menu and RunSavedScheme use it.
//
//     TQBERunner& query = ...;                        // made once, after the data module connected
//     const TQBERun run = query.Run();                // the dialog, modally
//     if (run.Accepted) OpenMain(cdsMain, TranslateCondition(run.Where), run.Order);
//
// The runner owns nothing: the dialog it makes is owned by the window and freed
// with it. The WHERE text comes converted for the program (UIToProgram); the
// ORDER text as the dialog built it.
#include <functional>
#include <string>
#include <vector>

class TQBEForm;
class TdmBase;
class TfrmRadical;

struct TQBERun {
    bool Accepted = false;   // OK pressed, or the scheme was found and read
    std::string Where;
    std::string Order;
};

// What the window does when the user changes the scheme list in the dialog.
struct TQBESchemeEvents {
    std::function<void()> Changed;   // saved or deleted: rebuild the scheme menu
    std::function<void(const std::string& oldName, const std::string& newName)> Renamed;
};

class TQBERunner {
public:
    // Creates the dialog with the window as owner and prepares it with the data
    // module's main dataset, main table (M11_TABLE), key list (M11_KEY) and select
    // expressions, the window's dialect (the limit box hidden for dialects other
    // than 0), date settings, and the window's data-aware combo boxes as pick lists.
    TQBERunner(TfrmRadical& window, TdmBase& dataModule, TQBESchemeEvents events = {});

    TQBEForm& Dialog() const noexcept { return *dialog_; }

    // The query command: the limit from the system value "SYS151", then the
    // dialog. On OK in dialect 0 the server's SetTopRow gets the limit before
    // the texts are returned; ORDER is the key list when no sort was chosen.
    TQBERun Run();
    // A saved scheme by its caption (as the menu shows it): found in the scheme
    // dataset by name, user and program, loaded into the dialog and applied
    // without showing it (SetTopRow as Run). Not accepted when there is no such
    // scheme or it cannot be read.
    TQBERun RunScheme(const std::string& caption);
    // The user's scheme names for the window's menu, converted for display, in
    // the server's order. Reloads the scheme dataset (LoadTable).
    std::vector<std::string> SchemeNames();

private:
    void SendTopRow();
    TfrmRadical& window_;
    TdmBase& dm_;
    TQBEForm* dialog_;
};
