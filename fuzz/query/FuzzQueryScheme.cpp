// Feeds arbitrary saved-scheme texts to the scheme reader. The first byte picks
// the page (bit 0 clear: the grid page, set: the advanced page) and what the
// rest is (bit 1 clear: a scheme text; set: the cells of grid rows as the
// dialog writes them, 0x1F between cells, 0x1E between rows, each cell a line
// of typed text).
// Oracles:
//  - round trip: a scheme read from any text, written and read again, is the
//    same scheme (less the grid rows the writer leaves out: those without a
//    label and a value, or blank); grid rows written from cells read back as
//    those cells (less the blanks before the label and after the logic word);
//  - the grid page's rows, put into the query grid as the dialog restores a
//    scheme, give a WHERE text that passes the oracle of QueryOracle.h: a
//    stored scheme is as hostile as typed values and no safer.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "fuzz/query/QueryOracle.h"
#include "platform/core/Strings.h"
#include "src/query/DocuConditionCF.h"

using fuzz_query::Check;
using fuzz_query::TQuery;

namespace {

std::string Same(const std::string& text) { return text; }

// The scheme as the writer keeps it.
TQueryScheme Written(int page, TQueryScheme scheme) {
    if (page != 0) return scheme;
    std::erase_if(scheme.Rows, [](const std::array<std::string, 4>& row) {
        return (row[0].empty() && row[2].empty()) ||
               Trim(row[0] + "\r\n" + row[1] + "\r\n" + row[2] + "\r\n" + row[3]).empty();
    });
    return scheme;
}

// Grid rows from cells; control characters (which a grid cell's single line
// does not hold) become blanks.
TQueryScheme RowsFromCells(const std::string& cells) {
    TQueryScheme scheme;
    scheme.TopRow = "200";
    std::array<std::string, 4> row;
    size_t col = 0;
    for (char c : cells + '\x1e') {
        if (c == '\x1e') {
            scheme.Rows.push_back(row);
            row = {};
            col = 0;
        } else if (c == '\x1f') {
            col = std::min<size_t>(col + 1, 3);
        } else {
            row[col] += static_cast<unsigned char>(c) < ' ' ? ' ' : c;
        }
    }
    return scheme;
}

// What reading a written row gives back.
TQueryScheme AsRead(TQueryScheme scheme) {
    scheme = Written(0, scheme);
    for (auto& row : scheme.Rows) {
        row[0] = TrimLeft(row[0]);
        row[3] = TrimRight(row[3]);
    }
    return scheme;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TQuery q;
    if (size < 1) return 0;
    const int page = data[0] % 2;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 2) {
        const TQueryScheme written = RowsFromCells(text);
        if (SchemeFromText(0, SchemeToText(0, written), Same) != AsRead(written)) __builtin_trap();
        return 0;
    }

    const TQueryScheme scheme = SchemeFromText(page, text, Same);
    const TQueryScheme again = SchemeFromText(page, SchemeToText(page, scheme), Same);
    if (again != Written(page, scheme)) __builtin_trap();
    if (page != 0) return 0;

    TStringAlignGrid& grid = q.model->Grid();
    while (grid.RowCount() > 2) grid.DeleteRow(grid.RowCount() - 1);
    grid.ClearRow(1);
    for (size_t k = 0; k < scheme.Rows.size() && k < 8; ++k) {
        const int row = static_cast<int>(k) + 1;
        if (row >= grid.RowCount()) grid.InsertRow(grid.RowCount());
        grid.SetCells(0, row, scheme.Rows[k][0]);
        q.model->FieldChosen(row);
        for (int col = 0; col < 4; ++col) grid.SetCells(col, row, scheme.Rows[k][static_cast<size_t>(col)]);
    }
    Check(q, q.model->GridWhereText());
    return 0;
}
