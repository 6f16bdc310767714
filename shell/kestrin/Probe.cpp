/*
 * Lets script checks read the live interface. It finds components by name, reads published
 * properties as text, and reads the main dataset, status bar panels, page caption, focus, grid
 * cells and the open menu level. Name lookups search the active form first and then the program
 * window, each breadth-first through owned components. Every failure raises EScriptFailure with a
 * message for the script report. Functions that take programWindow fail with "the program window
 * is closed" when it is null.
 */
#include "shell/kestrin/Probe.h"

#include <deque>

#include "platform/classes/PropertyAccess.h"
#include "platform/core/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/DBGrid.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/StatusBar.h"

namespace {

// Breadth first, so that a window's own components come before those of what it owns.
TComponent* SearchOwned(TComponent* root, const std::string& name) {
    // The root's own name is checked before its owned components.
    if (!root) return nullptr;
    if (SameText(root->Name(), name)) return root;
    std::deque<TComponent*> queue{root};
    while (!queue.empty()) {
        TComponent* c = queue.front();
        queue.pop_front();
        // The search follows ownership (Components), not parent controls, so a control shown
        // inside another form's panel is found through its owner.
        for (int i = 0; i < c->ComponentCount(); ++i) {
            TComponent* child = c->Components(i);
            if (SameText(child->Name(), name)) return child;
            queue.push_back(child);
        }
    }
    return nullptr;
}

template <typename T>
T* FirstOwned(TComponent* root) {
    if (!root) return nullptr;
    std::deque<TComponent*> queue{root};
    while (!queue.empty()) {
        TComponent* c = queue.front();
        queue.pop_front();
        for (int i = 0; i < c->ComponentCount(); ++i) {
            // The root itself is never tested. The first match in breadth-first order wins.
            if (auto* found = dynamic_cast<T*>(c->Components(i))) return found;
            queue.push_back(c->Components(i));
        }
    }
    return nullptr;
}

TCustomForm& RequireWindow(TCustomForm* programWindow) {
    if (!programWindow) throw EScriptFailure("the program window is closed");
    return *programWindow;
}

}  // namespace

TComponent* FindNamed(const std::string& name, TCustomForm* programWindow) {
    TCustomForm* active = Screen()->ActiveForm();
    // A dialog in front, such as a modal one, is searched first, so its components shadow
    // same-named ones in the program window.
    if (TComponent* found = SearchOwned(active, name)) return found;
    // This skips searching the same form twice when the program window is the active form.
    return active == programWindow ? nullptr : SearchOwned(programWindow, name);
}

TComponent& NamedComponent(const std::string& name, TCustomForm* programWindow) {
    TComponent* found = FindNamed(name, programWindow);
    if (!found) throw EScriptFailure("no component named " + name);
    return *found;
}

std::string PropertyText(const TObject& object, const std::string& path) {
    const TObject* owner = &object;
    // For "Font.Color", "Font" must be an object property, and "Color" is read from the object it
    // holds. A null object along the way yields "".
    std::vector<std::string> segments = SplitString(path, '.');
    for (size_t i = 0; i + 1 < segments.size(); ++i) {
        if (PropKind(owner, segments[i]) != TTypeKind::tkClass)
            throw EScriptFailure("no object property " + segments[i] + " in " + path);
        owner = GetObjectProp(owner, segments[i]);
        if (!owner) return "";
    }
    const std::string& name = segments.back();
    const TPropInfo* info = GetPropInfo(owner, name);
    if (!info) throw EScriptFailure("no property " + path);
    switch (PropKind(owner, name)) {
        case TTypeKind::tkEnumeration:
            // Boolean enumerations give "True" or "False"; other enumerations give their value
            // name.
            if (info->Type && info->Type->IsBoolean()) return GetPropValue(owner, name).AsBoolean() ? "True" : "False";
            return GetPropText(owner, name);
        case TTypeKind::tkSet: return GetPropText(owner, name);
        case TTypeKind::tkClass: {
            const TObject* value = GetObjectProp(owner, name);
            if (!value) return "";
            const auto* component = dynamic_cast<const TComponent*>(value);
            // An object value shows its component name, or its class name when it is unnamed or
            // not a component.
            return component && !component->Name().empty() ? component->Name() : value->ClassName();
        }
        case TTypeKind::tkMethod: throw EScriptFailure(path + " is an event, not a value");
        default: return GetPropValue(owner, name).AsString();
    }
}

TDataSet& MainDataSet(TCustomForm* programWindow) {
    // Uses the dataset named "cdsMain" (any case), not simply the first dataset found.
    auto* dataSet = dynamic_cast<TDataSet*>(SearchOwned(&RequireWindow(programWindow), "cdsMain"));
    if (!dataSet) throw EScriptFailure("the program window has no dataset cdsMain");
    return *dataSet;
}

std::string StatusPanelText(TCustomForm* programWindow, int index) {
    auto* bar = FirstOwned<TStatusBar>(&RequireWindow(programWindow));
    if (!bar) throw EScriptFailure("the program window has no status bar");
    // In simple mode only index 0 is accepted, and it returns SimpleText.
    if (bar->SimplePanel()) {
        if (index != 0) throw EScriptFailure("the status bar shows one simple panel only");
        return bar->SimpleText();
    }
    // Panels are indexed from 0, unlike GridCellText's rows.
    if (index < 0 || index >= bar->Panels()->Count())
        throw EScriptFailure("the status bar has " + std::to_string(bar->Panels()->Count()) + " panels");
    return bar->Panels()->Items(index)->Text();
}

std::string ActivePageCaption(TCustomForm* programWindow) {
    auto* pages = dynamic_cast<TPageControl*>(SearchOwned(&RequireWindow(programWindow), "pgHead"));
    if (!pages) throw EScriptFailure("the program window has no page control pgHead");
    return pages->ActivePage() ? pages->ActivePage()->Caption() : "";
}

std::string FocusedName() {
    TWinControl* focused = Screen()->ActiveControl();
    // Walks up the parents to the nearest named control, so an unnamed inner editor reports its
    // named container.
    for (TControl* c = focused; c; c = c->Parent())
        if (!c->Name().empty()) return c->Name();
    return "<none>";
}

TField& GridField(const TwwDBGrid& grid, const std::string& fieldName) {
    TDataSet* ds = grid.DataSet();
    if (!ds || !ds->Active()) throw EScriptFailure("the grid " + grid.Name() + " shows no open dataset");
    TField* field = ds->FindField(fieldName);
    if (!field) throw EScriptFailure("the grid " + grid.Name() + "'s dataset has no field " + fieldName);
    return *field;
}

// Compares field pointers and returns -1 when the grid does not list the field as a column.
int GridColumn(const TwwDBGrid& grid, const TField& field) {
    for (int i = 0; i < grid.FieldCount(); ++i)
        if (grid.Fields(i) == &field) return i;
    return -1;
}

std::string GridCellText(const TwwDBGrid& grid, int row, const std::string& fieldName) {
    TField& field = GridField(grid, fieldName);
    if (GridColumn(grid, field) < 0) throw EScriptFailure("the grid " + grid.Name() + " shows no column " + fieldName);
    const int loaded = grid.DataSet()->RecordCount();
    // Rows are 1-based and limited to the records loaded. Row 1 reads CellText(0, ...).
    if (row < 1 || row > loaded)
        throw EScriptFailure("row " + std::to_string(row) + " is not loaded (" + std::to_string(loaded) + " rows)");
    return grid.CellText(row - 1, &field);
}

std::string GridColumnText(const TwwDBGrid& grid, const std::string& fieldName, const std::string& property) {
    const TField& field = GridField(grid, fieldName);
    // "Visible" means the grid lists the field. Title and Width come from the field itself.
    if (SameText(property, "Visible")) return GridColumn(grid, field) >= 0 ? "True" : "False";
    if (SameText(property, "Title")) return field.DisplayLabel();
    if (SameText(property, "Width")) return std::to_string(field.DisplayWidth());
    throw EScriptFailure("a grid column has no property " + property);
}

std::string OpenMenuText(const TMenu& menu) {
    const TMenuItem* level = menu.OpenItem();
    std::string text;
    bool first = true;
    // A null open level gives "". Visible items are joined with "|": a separator is "-", a
    // disabled item is prefixed "-", and a checked item "*". Open, a separator and a disabled
    // Close give "Open|-|-Close".
    for (int i = 0; level && i < level->Count(); ++i) {
        const TMenuItem* item = level->Items(i);
        if (!item->Visible()) continue;
        if (!first) text += "|";
        first = false;
        if (item->IsLine()) {
            text += "-";
            continue;
        }
        if (!item->Enabled()) text += "-";
        if (item->Checked()) text += "*";
        text += StripHotkey(item->Caption());
    }
    return text;
}
