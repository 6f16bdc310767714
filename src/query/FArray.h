#pragma once
// `TfrmFArray`: the value-pick dialog. It shows codes and their descriptions
// in a two-column grid and answers the cell the user ends on: the code when
// the current cell is in column 0, the description in column 1. A program
// window offers a fixed list of values with it (PickFromList).
//
// A second page, a sort-field chooser (two check-list boxes), is part of the
// dialog's definition; nothing in this program opens the dialog on it.
#include <string>

#include "platform/core/Variant.h"
#include "src/forms/QVForm.h"

class TButton;
class TFCheckListBox;
class TLabel;
class TPageControl;
class TPanel;
class TSpeedButton;
class TStringGrid;
class TTabSheet;

class TfrmFArray : public TQVForm {
    VELMORA_CLASS(TfrmFArray)
public:
    explicit TfrmFArray(TComponent* owner);

    // Fills the grid: converts the dialog's texts, takes the owner window's
    // caption, puts each code and description (each an array or a single value,
    // trimmed) in a row, and sizes the columns and the dialog to the texts.
    void Fill(const Variant& codes, const Variant& descriptions);
    // The text of the current cell.
    std::string CurrentText() const;

    // The sort-field page: the chosen items' field names (the text after a tab,
    // else the whole item) with " ASC" or " DESC", joined by ",".
    std::string SortOrderText() const;
    // Copies the selected items of ListBox1 that ListBox2 lacks into ListBox2.
    void AddSortFields();
    // Removes the selected item of ListBox2.
    void RemoveSortField();

    TPageControl* pg1 = nullptr;
    TTabSheet* TabSheet1 = nullptr;
    TStringGrid* StringGrid1 = nullptr;
    TTabSheet* TabSheet2 = nullptr;
    TFCheckListBox* ListBox1 = nullptr;
    TFCheckListBox* ListBox2 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    TLabel* Label1 = nullptr;
    TPanel* Panel2 = nullptr;
    TButton* btnOK = nullptr;
    TButton* btnCancel = nullptr;
};

// Shows the dialog modally with `owner` as its owner; on OK `text` becomes the
// current cell's text and the result is true; otherwise `text` stays. The
// dialog is freed afterwards.
bool PickFromArray(TCustomForm* owner, const Variant& codes, const Variant& descriptions, std::string& text);

// Makes PickFromArray the dialog of every program window's PickFromList, and
// takes it back (before the code that holds it goes away).
void InstallValuePickDialog();
void UninstallValuePickDialog();
