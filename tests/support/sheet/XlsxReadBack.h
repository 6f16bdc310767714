#pragma once
// Reads a workbook back with a real spreadsheet reader (openpyxl, run by the
// system's python3), so that tests check what another program sees in a file
// rather than what the writer meant to write.
#include <map>
#include <string>
#include <utility>
#include <vector>

struct TReadCell {
    // "n" number, "s" text, "b" boolean, "d" date, "blank" an empty cell with a format.
    std::string Type;
    std::string Value;          // texts as they are, numbers as the reader prints them
    double Number = 0;          // for "n"
    std::string NumberFormat;   // "General" when none was set
    std::string FontColor;      // "FFFF0000" style ARGB, "" for the automatic colour
};

struct TReadSheet {
    std::string Name;
    std::string ActiveCell;                          // "A1", "C5"
    std::map<std::pair<int, int>, TReadCell> Cells;  // by (row, column), both from 1
    std::map<std::string, double> Widths;            // set column widths by column letter
    int Rows() const;                                // the highest row holding a cell
    // The cell at (row, column) from 1; a cell of type "" when there is none.
    const TReadCell& At(int row, int column) const;
};

struct TReadWorkbook {
    std::vector<TReadSheet> Sheets;
};

// Raises std::runtime_error with the reader's message when it cannot read the file.
TReadWorkbook ReadWorkbook(const std::string& path);
