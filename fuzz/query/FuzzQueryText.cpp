// Feeds arbitrary values (with an operator, a field and a logic word chosen by the
// first bytes) to the query texts of both pages, and checks the texts with the
// oracle of QueryOracle.h.
#include <cstdint>
#include <string>

#include "fuzz/query/QueryOracle.h"

using fuzz_query::Check;
using fuzz_query::TQuery;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TQuery q;
    if (size < 3) return 0;
    const std::string value(reinterpret_cast<const char*>(data) + 3, size - 3);
    const TStrings& operators = q.model->OperatorTable();
    const int field = data[1] % q.model->RecordInfos().Count();

    // The grid page: two rows, the value in the second.
    TStringAlignGrid& grid = q.model->Grid();
    while (grid.RowCount() < 3) grid.InsertRow(grid.RowCount());
    grid.SetRows(1, {"MB001", operators.Strings(0).substr(0, operators.Strings(0).find('\t')), "A", "AND"});
    grid.SetCells(0, 2, q.model->RecordInfos().Info(field)->Label);
    q.model->PrepareValueCell(2);
    const std::string& line = operators.Strings(data[0] % operators.Count());
    grid.SetCells(1, 2, line.substr(0, line.find('\t')));
    grid.SetCells(2, 2, value);
    grid.SetCells(3, 2, data[2] % 2 ? "OR" : value);
    Check(q, q.model->GridWhereText());

    // The advanced page: one line of each operator the box offers.
    const TQBEFieldBox& box = q.model->FieldBox();
    std::string text;
    TQBEFieldBox::AppendLine(text, "AND", box.ConditionLine(data[1] % box.Count(), data[0] % 9, value));
    TQBEFieldBox::AppendLine(text, value, box.ConditionLine(data[2] % box.Count(), data[0] % 9, value));
    Check(q, text);
    return 0;
}
