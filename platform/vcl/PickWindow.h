#pragma once
// `IPickWindow`: a modal window that lists rows for the user to choose from
// (the work center's lookup and pick windows, value-pick dialogs). Whoever
// drives windows without a person (the shell's script mode) reads what such a
// window lists and answers it through this interface when its modal run starts
// (TApplication::OnModalStart). Every answer acts as the user would: it moves
// the window's own selection and presses its OK or Cancel button, so the
// window's handlers run as for a click.
#include <string>
#include <vector>

class IPickWindow {
public:
    virtual ~IPickWindow();

    // The rows the window lists now, in order; each row holds the texts of its
    // columns (the first column first).
    virtual std::vector<std::vector<std::string>> ListedRows() const = 0;
    // Chooses the listed rows (0-based) and confirms. Raises EInvalidOperation
    // for a row it does not list, for no row, or for several rows where only one
    // may be chosen.
    virtual void PickRows(const std::vector<int>& rows) = 0;
    // Ends on the cell of a listed row and column (0-based) and confirms.
    // Raises EInvalidOperation for a cell it does not list, or when the window
    // does not answer cells.
    virtual void PickCell(int row, int column) = 0;
    // Takes nothing, as Cancel does.
    virtual void CancelPick() = 0;
};
