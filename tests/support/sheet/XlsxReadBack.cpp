/*
 * Reads an xlsx file back by writing an embedded openpyxl script to a temporary file, running it
 * with python3, and parsing what it prints into a TReadWorkbook. The script prints one
 * tab-separated record per sheet, per custom column width and per cell it keeps, escaping
 * backslash, tab and line breaks so that each record stays on one line. Fields splits and
 * unescapes those records. ReadWorkbook adds each width and cell record to the latest sheet
 * record, so each sheet's "S" line must come before its other lines.
 */
#include "tests/support/sheet/XlsxReadBack.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// One line per sheet ("S"), set column width ("W") and cell ("C"), fields
// separated by tabs; backslash, tab and line breaks escaped.
const char* const kScript = R"PY(
import sys, datetime, openpyxl
def esc(s):
    return s.replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n').replace('\r', '\\r')
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    active = ws.sheet_view.selection[0].activeCell if ws.sheet_view.selection else 'A1'
    print('S\t%s\t%s' % (esc(ws.title), active or 'A1'))
    for key, dim in ws.column_dimensions.items():
        if dim.customWidth:
            print('W\t%s\t%r' % (key, dim.width))
    for row in ws.iter_rows():
        for c in row:
            v = c.value
            if v is None and c.number_format == 'General':
                continue
            if isinstance(v, bool):
                t, text = 'b', 'True' if v else 'False'
            elif isinstance(v, (int, float)):
                t, text = 'n', repr(v)
            elif isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
                t, text = 'd', v.isoformat()
            elif v is None:
                t, text = 'blank', ''
            else:
                t, text = 's', str(v)
            color = ''
            if c.font is not None and c.font.color is not None and c.font.color.type == 'rgb':
                color = c.font.color.rgb
            print('C\t%d\t%d\t%s\t%s\t%s\t%s' % (c.row, c.column, t, esc(text), esc(c.number_format), color))
)PY";

// Reverses the script's esc: "\t", "\n" and "\r" become the control characters, and any other
// escaped character, such as a second backslash, stands for itself. A lone backslash at the end is
// kept as it is.
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) fields.push_back(Unescape(field));
    // getline yields no field after a final tab, so a cell record whose last field (an automatic
    // font colour) is empty would come out one field short; this adds that field back.
    if (!line.empty() && line.back() == '\t') fields.emplace_back();
    return fields;
}

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    // Each quote becomes '\'' (close, escaped quote, reopen), so "it's" turns into 'it'\''s' and
    // the shell passes it through unchanged.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

int TReadSheet::Rows() const {
    int rows = 0;
    // Gives 0 when the sheet has no cells.
    for (const auto& [place, cell] : Cells) rows = std::max(rows, place.first);
    return rows;
}

const TReadCell& TReadSheet::At(int row, int column) const {
    // A shared default whose Type is empty, so callers can test for a missing cell without a null
    // check.
    static const TReadCell none;
    auto it = Cells.find({row, column});
    return it == Cells.end() ? none : it->second;
}

TReadWorkbook ReadWorkbook(const std::string& path) {
    char scriptPath[] = "/tmp/velmora-readback-XXXXXX.py";
    // The suffix length 3 keeps ".py" after the six replaced characters.
    const int fd = mkstemps(scriptPath, 3);
    if (fd < 0) throw std::runtime_error("cannot create the reader script");
    close(fd);
    std::ofstream(scriptPath) << kScript;
    // The system's python3: the Debian package of the reader lives there.
    FILE* pipe = popen(("/usr/bin/python3 -W ignore " + ShellQuoted(scriptPath) + " " + ShellQuoted(path) + " 2>&1").c_str(), "r");
    // Standard error is merged into this, so on failure the exception carries python's message.
    std::string output;
    if (pipe) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    }
    const int status = pipe ? pclose(pipe) : -1;
    // The script is removed before any throw, so a failed read leaves no temporary file behind.
    unlink(scriptPath);
    if (status != 0) throw std::runtime_error("the spreadsheet reader failed on " + path + ":\n" + output);

    TReadWorkbook book;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const auto f = Fields(line);
        if (f.empty()) continue;
        // Records with too few fields fall through to the final exception.
        if (f[0] == "S" && f.size() >= 3) {
            book.Sheets.push_back({f[1], f[2], {}, {}});
        } else if (f[0] == "W" && f.size() >= 3 && !book.Sheets.empty()) {
            book.Sheets.back().Widths[f[1]] = std::stod(f[2]);
        } else if (f[0] == "C" && f.size() >= 7 && !book.Sheets.empty()) {
            TReadCell cell{f[3], f[4], 0, f[5], f[6]};
            if (cell.Type == "n") cell.Number = std::stod(cell.Value);
            book.Sheets.back().Cells[{std::stoi(f[1]), std::stoi(f[2])}] = cell;
        } else {
            throw std::runtime_error("unexpected reader output: " + line);
        }
    }
    return book;
}
