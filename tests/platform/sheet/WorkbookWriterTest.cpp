// The workbook writer, read back with a real spreadsheet reader.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/sheet/WorkbookWriter.h"
#include "tests/support/TempDir.h"
#include "tests/support/sheet/XlsxReadBack.h"

namespace {

// What is left in a folder: the names of its entries, hidden ones included.
std::vector<std::string> Entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    // The listing includes hidden entries, so the writer's hidden file shows while it writes;
    // sorting lets tests compare against a literal list whatever order the directory yields.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Only ConstantMemory is set; true selects the mode that, as a later test shows, needs rows in
// ascending order.
TWorkbookOptions Streamed(bool constantMemory) {
    TWorkbookOptions options;
    options.ConstantMemory = constantMemory;
    return options;
}

// Limits the size of any file this process writes, so that writing runs into
// the limit as into a full disk (EFBIG); the signal that would end the process
// is ignored meanwhile.
class FileSizeLimit {
public:
    // The current limit is saved first so the destructor can restore it; with SIGXFSZ ignored, a
    // write past the limit fails with EFBIG instead of ending the process. Only the soft limit is
    // lowered.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        // The limit is restored before the old handler returns, so no signal is raised between the
        // two.
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    sighandler_t oldHandler_;
};

// Each test gets its own TempDir, so the folder listings start from nothing.
class WorkbookWriterTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(WorkbookWriterTest, CellsComeBackAsWrittenInBothMemoryModes) {
    // Both modes are held to the same expectations.
    for (const bool constantMemory : {false, true}) {
        SCOPED_TRACE(constantMemory ? "constant memory" : "in memory");
        const std::string path = dir.File(constantMemory ? "constant.xlsx" : "memory.xlsx");
        {
            TWorkbookWriter book(path, Streamed(constantMemory));
            TSheetWriter& sheet = book.AddSheet("TOVI58");
            const TSheetFormat text = book.Format({"@"});
            const TSheetFormat money = book.Format({"#,##0.00_ "});
            const TSheetFormat whole = book.Format({"0_ "});
            const TSheetFormat red = book.Format({"", 0xFF0000});
            EXPECT_EQ(book.Format({"@"}), text) << "one handle per style";
            // Equal specs share one handle; the same number format with a colour is another style.
            EXPECT_FALSE(book.Format({"@", 0xFF0000}) == text);
            sheet.WriteText(0, 0, "单别", text);
            sheet.WriteText(0, 1, "金额", text);
            sheet.WriteText(0, 2, "Count", text);
            sheet.WriteText(1, 0, "001", text);
            sheet.WriteNumber(1, 1, 1234567.891, money);
            sheet.WriteNumber(1, 2, 42, whole);
            // With no format the reader sees General, and the tab and newline come back inside the
            // text.
            sheet.WriteText(2, 0, "line\tbreak\nhere");
            sheet.WriteNumber(2, 1, -0.5);
            sheet.WriteBoolean(2, 2, true);
            sheet.WriteText(3, 0, "Error!", red);
            // A blank with a format is still stored, as a styled empty cell the reader reports as
            // "blank".
            sheet.WriteBlank(3, 1, money);
            // Zero-based row 3, column 2 is what the reader reports as C4.
            sheet.SelectCell(3, 2);
            book.Close();
        }
        const TReadWorkbook book = ReadWorkbook(path);
        ASSERT_EQ(book.Sheets.size(), 1u);
        const TReadSheet& s = book.Sheets[0];
        EXPECT_EQ(s.Name, "TOVI58");
        EXPECT_EQ(s.ActiveCell, "C4");
        // The reader counts rows and columns from 1, the writer from 0: WriteText(0, 0, ...) is
        // read at (1, 1), WriteNumber(1, 2, 42, ...) at (2, 3).
        const struct {
            int row, col;
            const char *type, *value, *format;
        } cells[] = {
            {1, 1, "s", "单别", "@"},
            {1, 2, "s", "金额", "@"},
            {2, 1, "s", "001", "@"},
            {2, 2, "n", "1234567.891", "#,##0.00_ "},
            {2, 3, "n", "42", "0_ "},
            {3, 1, "s", "line\tbreak\nhere", "General"},
            {3, 2, "n", "-0.5", "General"},
            {3, 3, "b", "True", "General"},
            {4, 1, "s", "Error!", "General"},
            {4, 2, "blank", "", "#,##0.00_ "},
        };
        for (const auto& c : cells) {
            SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
            const TReadCell& cell = s.At(c.row, c.col);
            EXPECT_EQ(cell.Type, c.type);
            EXPECT_EQ(cell.Value, c.value);
            EXPECT_EQ(cell.NumberFormat, c.format);
        }
        // 0xFF0000 comes back with an opaque alpha byte in front; a cell without a colour has
        // none.
        EXPECT_EQ(s.At(4, 1).FontColor, "FFFF0000");
        EXPECT_EQ(s.At(1, 1).FontColor, "");
        // Rows 0 to 3 were written, so four rows are read.
        EXPECT_EQ(s.Rows(), 4);
    }
}

TEST_F(WorkbookWriterTest, ColumnsFitTheirWidestCell) {
    const std::string path = dir.File("widths.xlsx");
    {
        TWorkbookWriter book(path, Streamed(true));
        TSheetWriter& sheet = book.AddSheet("Widths");
        sheet.WriteText(0, 0, "费用调整单据性质");   // 8 CJK characters: 16 columns
        sheet.WriteText(0, 1, "A");
        sheet.WriteNumber(0, 3, 7);
        sheet.WriteText(1, 0, "short");
        sheet.WriteNumber(1, 1, 1234567.5, book.Format({"#,##0.00_ "}));   // "1,234,567.50 "
        book.Close();
    }
    const TReadSheet s = ReadWorkbook(path).Sheets.at(0);
    // Widths are stored with the spreadsheet's own padding of under a character.
    EXPECT_NEAR(s.Widths.at("A"), 18, 1);
    // The formatted number, not the one-letter "A" above it, sets the width of column B.
    EXPECT_NEAR(s.Widths.at("B"), 15, 1);
    EXPECT_EQ(s.Widths.count("C"), 0u) << "a column without cells keeps the default";
    EXPECT_NEAR(s.Widths.at("D"), 3, 1);
}

TEST_F(WorkbookWriterTest, RefusedSheetNamesNameTheirCause) {
    const struct {
        const char* name;
        std::string sheet;
        const char* cause;
    } cases[] = {
        {"empty", "", "empty"},
        {"32 characters", std::string(32, 'x'), "31"},
        {"slash", "2024/03", "invalid"},
        {"brackets", "TOVI58[1]", "invalid"},
        {"leading apostrophe", "'TOVI58", "apostrophe"},
        {"trailing apostrophe", "TOVI58'", "apostrophe"},
        {"used already", "TOVI58", "already"},
    };
    const std::string path = dir.File("names.xlsx");
    TWorkbookWriter book(path);
    book.AddSheet("TOVI58");
    book.AddSheet(std::string(31, 'x'));
    // This name is far over 31 bytes in UTF-8 and is still accepted, so the limit counts
    // characters, not bytes.
    book.AddSheet("费用调整单据性质费用调整单据性质费用调整单据性质费用调整单据") ;   // 31 characters
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            book.AddSheet(c.sheet);
            ADD_FAILURE() << "accepted";
        } catch (const ESheetError& e) {
            EXPECT_NE(e.Message().find(c.cause), std::string::npos) << e.Message();
        }
    }
    book.Close();
    // Only the three names accepted above became sheets; each refused name added nothing.
    EXPECT_EQ(ReadWorkbook(path).Sheets.size(), 3u);
}

TEST_F(WorkbookWriterTest, ConstantMemoryNeedsRowsInOrder) {
    TWorkbookWriter streamed(dir.File("streamed.xlsx"), Streamed(true));
    TSheetWriter& sheet = streamed.AddSheet("S");
    sheet.WriteText(5, 0, "a");
    // A later column of the same row still counts as in order.
    sheet.WriteText(5, 1, "same row, later column");
    try {
        sheet.WriteText(4, 0, "back");
        ADD_FAILURE() << "an earlier row was accepted";
    } catch (const ESheetError& e) {
        EXPECT_NE(e.Message().find("ascending"), std::string::npos) << e.Message();
        // The message gives the cell in the zero-based numbers it was written with.
        EXPECT_NE(e.Message().find("row 4, column 0"), std::string::npos) << e.Message();
    }

    const std::string path = dir.File("memory.xlsx");
    TWorkbookWriter book(path);
    TSheetWriter& free = book.AddSheet("S");
    free.WriteText(5, 0, "a");
    // Without constant memory an earlier row may follow a later one.
    free.WriteText(4, 0, "back");
    book.Close();
    // Zero-based row 4, column 0 reads back at (5, 1).
    EXPECT_EQ(ReadWorkbook(path).Sheets[0].At(5, 1).Value, "back");
}

TEST_F(WorkbookWriterTest, CellsThatNoSpreadsheetHoldsAreRefused) {
    TWorkbookWriter book(dir.File("bad.xlsx"));
    TSheetWriter& sheet = book.AddSheet("S");
    const struct {
        const char* name;
        std::function<void()> write;
        const char* cause;
    } cases[] = {
        {"row beyond the sheet", [&] { sheet.WriteText(1048576, 0, "x"); }, "range"},
        {"column beyond the sheet", [&] { sheet.WriteNumber(0, 16384, 1); }, "range"},
        {"negative row", [&] { sheet.WriteNumber(-1, 0, 1); }, "range"},
        {"text not UTF-8", [&] { sheet.WriteText(0, 0, "\xB7\xD1"); }, "UTF-8"},
        {"text too long", [&] { sheet.WriteText(0, 0, std::string(32768, 'x')); }, "32,767"},
        {"not a number", [&] { sheet.WriteNumber(0, 0, std::nan("")); }, "finite"},
        {"infinite", [&] { sheet.WriteNumber(0, 0, 1.0 / 0.0); }, "finite"},
        {"selection beyond the sheet", [&] { sheet.SelectCell(0, 20000); }, "range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.write();
            ADD_FAILURE() << "accepted";
        } catch (const ESheetError& e) {
            EXPECT_NE(e.Message().find(c.cause), std::string::npos) << e.Message();
        }
    }
}

TEST_F(WorkbookWriterTest, AFolderThatCannotTakeTheFileIsReportedAtOnce) {
    WriteBytes(dir.File("plain"), "a file, not a folder");
    const struct {
        const char* name;
        std::string path;
        const char* reason;
    } cases[] = {
        {"missing folder", dir.File("c_data/DS/TOVI58.xlsx"), "No such file or directory"},
        {"a file as folder", dir.File("plain/TOVI58.xlsx"), "Not a directory"},
        {"a folder nobody may write to, the superuser included", "/proc/self/TOVI58.xlsx", "/proc/self/TOVI58.xlsx"},
        {"no name", "", "without a file name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The failure comes from the constructor, before any sheet is added.
            TWorkbookWriter book(c.path);
            ADD_FAILURE() << "created";
        } catch (const ESheetError& e) {
            EXPECT_NE(e.Message().find(c.reason), std::string::npos) << e.Message();
        }
    }
    // Only the file planted above remains: no failed attempt left a file or folder.
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"plain"}));
}

TEST_F(WorkbookWriterTest, NothingIsLeftBeforeCloseOrAfterAFailedOne) {
    const std::string path = dir.File("TOVI58.xlsx");
    {
        TWorkbookWriter book(path);
        book.AddSheet("S").WriteText(0, 0, "x");
        EXPECT_EQ(Entries(dir.Path()).size(), 1u) << "only the hidden file exists while writing";
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    EXPECT_TRUE(Entries(dir.Path()).empty()) << "a writer dropped without Close leaves nothing";

    // A disk that fills: the earlier file of that name stays as it was and
    // no hidden or temporary file is left behind.
    WriteBytes(path, "the earlier export");
    const struct {
        const char* name;
        bool constantMemory;
        bool fullWhileRowsStream;   // else only when the file is put together
    } cases[] = {
        {"in memory, full at close", false, false},
        {"constant memory, full at close", true, false},
        {"constant memory, full while the rows stream", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<FileSizeLimit> full;
        // Here the rows themselves run into the limit as they are written; the loop below has no
        // try, so the writes are expected not to throw and the failure to come out of Close.
        if (c.fullWhileRowsStream) full.emplace(64 * 1024);   // far more than the packed file needs
        TWorkbookWriter book(path, Streamed(c.constantMemory));
        TSheetWriter& sheet = book.AddSheet("S");
        for (int row = 0; row < 20000; ++row) {
            sheet.WriteText(row, 0, "费用调整单据性质 " + std::to_string(row));
            sheet.WriteNumber(row, 1, row * 1.25);
        }
        // In the other cases the limit comes only after the rows, so nothing fails before Close.
        if (!full) full.emplace(4 * 1024);   // less than the smallest workbook
        try {
            book.Close();
            ADD_FAILURE() << "closed on a full disk";
        } catch (const ESheetError& e) {
            EXPECT_NE(e.Message().find("Cannot write the workbook " + path), std::string::npos) << e.Message();
        }
        // The limit is lifted before the file is read back and before the next case.
        full.reset();
        // The failed workbook replaced nothing: the earlier bytes are unchanged.
        EXPECT_TRUE(ReadBytes(path) == "the earlier export");
        // The one entry left is the earlier file; no hidden or temporary file survived the
        // failure.
        EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"TOVI58.xlsx"}));
        EXPECT_THROW(book.Close(), ESheetError) << "a failed workbook stays closed";
    }
}

TEST_F(WorkbookWriterTest, AClosedWorkbookReplacesAnEarlierFile) {
    const std::string path = dir.File("TOVI58.xlsx");
    WriteBytes(path, "the earlier export");
    TWorkbookWriter book(path);
    book.AddSheet("New").WriteNumber(0, 0, 1);
    book.Close();
    EXPECT_EQ(ReadWorkbook(path).Sheets.at(0).Name, "New");
    // The new workbook took the earlier file's place, with no other entry left.
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"TOVI58.xlsx"}));
    // After Close the workbook takes no more sheets and refuses a second Close.
    EXPECT_THROW(book.AddSheet("Late"), ESheetError);
    EXPECT_THROW(book.Close(), ESheetError);
}

}  // namespace
