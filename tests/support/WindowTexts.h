#pragma once
// What the user reads in the program's windows, for language checks.
//
// `VisibleTexts` walks a window or data module and every component it owns (and
// what those own), and reports each text a user can read: captions, hints and
// button hints, status and simple texts, field labels, the lines of item lists,
// memos and tabs, the items of collections (status panels, list-view columns,
// grid columns), list-view items and sub-items, tree nodes, string-grid cells
// and the titles of data grids. Texts of data-aware controls (those with a
// DataField) are data and are left out; so are empty texts. A window the walked
// one owns (a dialog it keeps) is a window of its own and is not walked with it.
//
// `OpenEveryWindow` starts the program as the shell does (the built module over
// the in-process application server with the demonstration data, in a client
// installation of its own) and brings up every window and dialog it has, one
// after the other, handing each to a visitor while it is open:
//   "TfrmTOVI58 browse", "TfrmTOVI58 link hint" (the grid's hint over a linked
//   cell with Ctrl held), "TfrmTOVI58 record", "TfrmTOVI58 editing",
//   "TfrmTOVI58 adding", "TfrmTOVI58 adding accounts", "TfrmTOVI58 colour hint"
//   (as U1: the grid's hint is the colour rule of the record under the mouse),
//   "TdmTOVI58" (the data module), the work center's windows and the pick
//   dialog of the lookups ("pick document type", "pick voucher type", "pick
//   summary source", "pick phrase", "account tree"), the query dialog
//   "TQBEForm" (and "TQBEForm again"), the scheme dialog "TfrmDocuCondition",
//   the options dialog "TfrmOptions", the find dialog "TfrmSearchDlg" (with its
//   messages "message: nothing to find" and "message: not found"), the
//   file-properties window "TfrmFileProperties" (and "TfrmFileProperties
//   again"), the status window "TfrmShowStatus" (while a spreadsheet export
//   runs), the colour dialog "TColorQBEForm" (as U1, whose settings turn colour
//   rules on), the shell's login dialog "TfrmLogin", and the message dialogs
//   the program asks or tells with ("message: <why>").
// Every dialog is closed without changing anything after its visit (Cancel, No,
// or the pick window's cancel). Raises when a step cannot be reached, so a test
// never passes over a window it did not see. (The two hint states are visits of
// the program window with whatever hint its grid then has.)
#include <functional>
#include <map>
#include <string>
#include <vector>

class TComponent;

struct TWindowText {
    std::string Path;   // component path below the window, then the property: "pgHead.tbsHead1.Caption"
    std::string Text;
};

// Every visible text of `window` and the components it owns, in component order.
std::vector<TWindowText> VisibleTexts(const TComponent& window);

struct TWindowFont {
    std::string Path;   // component path below the window, then "Font" (or "TitleFont", ...)
    std::string Name;
    int Charset = 0;
};

// Every font of `window` and the components it owns (not of windows it owns).
std::vector<TWindowFont> WindowFonts(const TComponent& window);

// The client installation the program runs in.
struct TInstallation {
    std::string UICodePage = "936";      // [CodePage] UICodePage of the client configuration
    std::string DBCodePage = "936";      // [CodePage] DBCodePage
    std::string SysCodePage;             // the system code page (registry value); empty: the locale's
    // Language files: name below the client folder ("MultiLanguage/ENG/TfrmTOVI58.Lng") and contents.
    std::map<std::string, std::string> Files;
    // A folder copied as the client folder's "MultiLanguage" (for instance the
    // repository's data/MultiLanguage); empty: none.
    std::string LanguageFolder;
    // The code-page table file copied as the client folder's "Language" (the
    // repository's data/Language, as an installation has it); empty: none.
    std::string TableFile;
};

// `state` names what is open (see above); `window` is the window, dialog or data
// module, valid only during the call.
using TWindowVisitor = std::function<void(const std::string& state, TComponent& window)>;

void OpenEveryWindow(const TInstallation& installation, const TWindowVisitor& visit);
