#pragma once
// "Excel.Application": the spreadsheet application as an automation object.
// It keeps its workbooks in memory and saves them as .xlsx files with the
// workbook writer (platform/sheet). Rows and columns count from 1.
//
// | object      | member              | kind         | behaviour                                      |
// |-------------|---------------------|--------------|------------------------------------------------|
// | application | SheetsInNewWorkbook | property     | sheets of a new workbook, 1 to 255 (default 3) |
// |             | Workbooks           | property get | the collection of open workbooks               |
// |             | Visible             | property     | see below                                      |
// |             | Quit                | method       | closes every workbook without saving           |
// | Workbooks   | Add                 | method       | a new workbook of sheets "Sheet1", "Sheet2"... |
// | workbook    | ActiveSheet         | property get | its first sheet                                |
// |             | SaveAs(file name)   | method       | writes the workbook, always in the .xlsx       |
// |             |                     |              | format whatever the file name's extension      |
// | sheet       | Name                | property     | the sheet's name                               |
// |             | Cells(row, column)  | property     | get: the cell; put: the cell's value           |
// | cell        | Value               | property     | the value (also put through Cells)             |
// |             | NumberFormatLocal   | property     | the number format text ("@", "0_ ", "#,##0.00_ ") |
// |             | Select              | method       | makes the cell the one the sheet opens on      |
// |             | Font                | property get | the cell's font, with the property ColorIndex  |
// |             |                     |              | (1 to 56 of the standard palette, 3 is red;    |
// |             |                     |              | -4105 automatic)                               |
//
// Values put into a cell, as a user's typing would store them: a text into a
// cell of the text format "@" stays text; into any other cell a text that
// reads as a plain decimal number ("12.5", "-3", "1e3") becomes that number,
// any other text stays text. Numbers, booleans and dates (as day numbers with
// the format "yyyy-mm-dd" unless the cell has one) are stored as such; Empty
// and Null clear the value and keep the format.
//
// Visible: set to True (-1) it shows each saved workbook, and every workbook
// saved while it stays True, by opening its file with the desktop's program.
// Without a display nothing is opened. Reading it gives the flag.
//
// Errors raise EOleError with the cause: a cell outside the sheet, a value a
// cell cannot hold (a text longer than 32767 characters or not UTF-8, an
// infinite number, an array), a sheet name a spreadsheet refuses, a colour
// index outside the palette, a file that cannot be written. A failed SaveAs
// leaves no file behind and an earlier file of that name as it was.
#include <functional>

#include "platform/core/Desktop.h"

struct TExcelOptions {
    TDocumentOpener OpenDocument = OpenWithDesktop;
    std::function<bool()> HasDisplay = HasDesktopDisplay;
};

// Registers "Excel.Application" for CreateOleObject; registering again
// replaces the options.
void RegisterExcelApplication(TExcelOptions options = {});
