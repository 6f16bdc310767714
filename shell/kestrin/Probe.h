#pragma once
// What a script checks, read the way a user sees it, from the windows of the
// component model. Nothing here changes the program: reading a grid cell never
// moves its dataset, reading a menu needs it already open.
//
// Components are found by name in the active window first (a dialog on top),
// then in the program window; each window is searched through everything it
// owns, its data modules' components included.
//
// Failures (a component that is not there, or not of the kind asked) raise
// EScriptFailure with a message for the script's report.
#include <string>

#include "platform/core/Exception.h"

class TComponent;
class TCustomForm;
class TDataSet;
class TMenu;
class TObject;
class TwwDBGrid;
class TField;

VELMORA_DECLARE_EXCEPTION(EScriptFailure, Exception);

// The component of that name, or nullptr. `programWindow` may be null.
TComponent* FindNamed(const std::string& name, TCustomForm* programWindow);
// The same, failing when there is none.
TComponent& NamedComponent(const std::string& name, TCustomForm* programWindow);

// A published property by dotted path, as text: booleans "True"/"False",
// integers (colours too) in decimal, enumerations and sets by name
// ("alClient", "[fsBold]"), objects by name (their class name when unnamed).
std::string PropertyText(const TObject& object, const std::string& path);

// The program window's main dataset `cdsMain`.
TDataSet& MainDataSet(TCustomForm* programWindow);
// The text of status panel `index` of the program window's status bar (its
// simple text when it shows one panel only).
std::string StatusPanelText(TCustomForm* programWindow, int index);
// The caption of the active page of the program window's `pgHead` ("" when none).
std::string ActivePageCaption(TCustomForm* programWindow);
// The name of the focused component ("<none>" when nothing has the focus). A
// grid's cell editor counts as its grid.
std::string FocusedName();

// The grid column of a field of the grid's dataset: its 0-based position
// among the shown columns (-1 when the field is not shown).
TField& GridField(const TwwDBGrid& grid, const std::string& fieldName);
int GridColumn(const TwwDBGrid& grid, const TField& field);
// The text the grid shows in a cell of data row `row` (1 = the first loaded record).
std::string GridCellText(const TwwDBGrid& grid, int row, const std::string& fieldName);
// A property of the grid's column of the field: Visible ("True" when the grid
// shows it), Title (its title) or Width (its width in characters).
std::string GridColumnText(const TwwDBGrid& grid, const std::string& fieldName, const std::string& property);

// The items of the open menu's open level in order: captions without "&", "*"
// before a ticked item, "-" before a disabled one ("-*" for both), a line as
// "-"; hidden items are left out; joined by "|".
std::string OpenMenuText(const TMenu& menu);
