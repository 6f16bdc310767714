// "Excel.Application" driven late-bound, as the module drives it, and its
// files read back with a real spreadsheet reader.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Automation.h"
#include "services/excel/ExcelApplication.h"
#include "tests/support/TempDir.h"
#include "tests/support/sheet/XlsxReadBack.h"

namespace {

// Each test starts with the automation class registered with a display and ends by unregistering
// it. OpenDocument records paths in opened instead of showing them, so tests can check what would
// have been opened.
class ExcelApplicationTest : public ::testing::Test {
protected:
    void SetUp() override { Register(true); }
    void TearDown() override { UnregisterOleClass("Excel.Application"); }

    void Register(bool display) {
        TExcelOptions options;
        // The callbacks capture this for the opened list and capture display by value, so a later
        // Register call with another flag gives a different answer.
        options.OpenDocument = [this](const std::string& path) { opened.push_back(path); };
        options.HasDisplay = [display] { return display; };
        RegisterExcelApplication(options);
    }

    // A new workbook of one sheet, as the module asks for it.
    Variant NewBook(const Variant& excel) {
        // The sheet count is set before Add so the new workbook has one sheet; without it, Add
        // gives three sheets, as the last test shows.
        excel.Set("SheetsInNewWorkbook", 1);
        return excel.Get("Workbooks").Call("Add");
    }

    TempDir dir;
    std::vector<std::string> opened;
};

TEST_F(ExcelApplicationTest, AWorkbookIsSavedCellByCell) {
    const Variant excel = CreateOleObject("Excel.Application");
    const Variant book = NewBook(excel);
    const Variant sheet = book.Get("ActiveSheet");
    sheet.Set("Name", "TOVI58");
    auto cells = [&](int row, int column) { return sheet.Call("Cells", row, column); };
    // Selecting A1 is what the read-back expects as the active cell.
    cells(1, 1).Call("Select");
    cells(1, 1).Set("NumberFormatLocal", "@");
    // This performs the same write as Set("Value") but through a raw property put with row, column
    // and value, the way a late-bound caller sends it.
    OleArgs put{1, 1, Variant("单别")};   // Cells(1, 1) := "单别"
    sheet.AsDispatch()->Invoke("Cells", InvokeKind::PropertyPut, put);
    cells(1, 2).Set("NumberFormatLocal", "@");
    cells(1, 2).Set("Value", "金额");
    cells(2, 1).Set("NumberFormatLocal", "@");
    cells(2, 1).Set("Value", "001");
    cells(2, 2).Set("NumberFormatLocal", "#,##0.00_ ");
    cells(2, 2).Set("Value", 1234.5);
    cells(2, 3).Set("NumberFormatLocal", "0_ ");
    cells(2, 3).Set("Value", 42);
    cells(3, 1).Set("Value", "Error!");
    cells(3, 1).Get("Font").Set("ColorIndex", 3);
    const std::string path = dir.File("TOVI58_20240305140509.xlsx");
    book.Call("SaveAs", path);

    // The saved file is read back with a separate reader, which checks each cell's type (s for
    // text, n for number), its value and its number format.
    const TReadWorkbook read = ReadWorkbook(path);
    ASSERT_EQ(read.Sheets.size(), 1u);
    const TReadSheet& s = read.Sheets[0];
    EXPECT_EQ(s.Name, "TOVI58");
    EXPECT_EQ(s.ActiveCell, "A1");
    const struct {
        int row, column;
        const char *type, *value, *format;
    } expected[] = {
        {1, 1, "s", "单别", "@"},          {1, 2, "s", "金额", "@"},       {2, 1, "s", "001", "@"},
        {2, 2, "n", "1234.5", "#,##0.00_ "}, {2, 3, "n", "42", "0_ "}, {3, 1, "s", "Error!", "General"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(std::to_string(e.row) + "," + std::to_string(e.column));
        EXPECT_EQ(s.At(e.row, e.column).Type, e.type);
        EXPECT_EQ(s.At(e.row, e.column).Value, e.value);
        EXPECT_EQ(s.At(e.row, e.column).NumberFormat, e.format);
    }
    EXPECT_EQ(s.At(3, 1).FontColor, "FFFF0000");
    // Six stored cells, one per written value, show that selecting and font access add no cells of
    // their own.
    EXPECT_EQ(s.Cells.size(), 6u);
    // Column B holds longer texts than column C, so the fitted widths must keep that order.
    EXPECT_GT(s.Widths.at("B"), s.Widths.at("C")) << "columns fit their texts";
}

TEST_F(ExcelApplicationTest, ValuesAreStoredAsTypingThemWould) {
    const Variant excel = CreateOleObject("Excel.Application");
    const Variant sheet = NewBook(excel).Get("ActiveSheet");
    const struct {
        const char* name;
        const char* format;   // set before the value; nullptr for none
        Variant value;
        Variant stored;
        const char* storedFormat;
    } cases[] = {
        {"text in a text cell", "@", Variant("001"), Variant("001"), "@"},
        {"numeric text in a General cell", nullptr, Variant("001"), Variant(1.0), "General"},
        {"decimal text", nullptr, Variant(" -12.5 "), Variant(-12.5), "General"},
        {"exponent", nullptr, Variant("1e3"), Variant(1000.0), "General"},
        {"text that is no number", nullptr, Variant("12abc"), Variant("12abc"), "General"},
        {"infinity spelt out stays text", nullptr, Variant("inf"), Variant("inf"), "General"},
        {"integer", "0_ ", Variant(7), Variant(7), "0_ "},
        {"boolean", nullptr, Variant(true), Variant(true), "General"},
        {"date", nullptr, Variant(TDateTime(45356)), Variant(TDateTime(45356)), "yyyy-mm-dd"},
        {"date and time", nullptr, Variant(TDateTime(45356.5)), Variant(TDateTime(45356.5)), "yyyy-mm-dd hh:mm:ss"},
        {"null clears the value and keeps the format", "0_ ", Variant::Null(), Variant(), "0_ "},
    };
    // Each case gets its own row so that a format from one case cannot leak into the next.
    int row = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Variant cell = sheet.Call("Cells", row++, 1);
        if (c.format) cell.Set("NumberFormatLocal", c.format);
        cell.Set("Value", c.value);
        EXPECT_EQ(cell.Get("Value").Type(), c.stored.Type());
        // Type and value are both checked, so the text "001" and the number 1 are told apart.
        EXPECT_TRUE(cell.Get("Value") == c.stored) << cell.Get("Value").AsString();
        EXPECT_EQ(cell.Get("NumberFormatLocal").AsString(), c.storedFormat);
    }
    // A cell that was never touched reads as empty with the General format.
    EXPECT_EQ(sheet.Call("Cells", 99, 1).Get("NumberFormatLocal").AsString(), "General") << "an untouched cell";
    EXPECT_TRUE(sheet.Call("Cells", 99, 1).Get("Value").IsEmpty());
}

TEST_F(ExcelApplicationTest, RefusalsNameTheirCause) {
    const Variant excel = CreateOleObject("Excel.Application");
    const Variant sheet = NewBook(excel).Get("ActiveSheet");
    const struct {
        const char* name;
        std::function<void()> call;
        const char* cause;
    } cases[] = {
        {"row 0", [&] { sheet.Call("Cells", 0, 1); }, "no such cell"},
        {"column beyond the sheet", [&] { sheet.Call("Cells", 1, 16385); }, "no such cell"},
        {"cells without a place", [&] { sheet.Call("Cells"); }, "row and a column"},
        {"sheet name with a slash", [&] { sheet.Set("Name", "2024/03"); }, "invalid"},
        {"empty sheet name", [&] { sheet.Set("Name", ""); }, "empty"},
        {"text too long", [&] { sheet.Call("Cells", 1, 1).Set("Value", std::string(32768, 'x')); }, "32,767"},
        {"text not UTF-8", [&] { sheet.Call("Cells", 1, 1).Set("Value", "\xB7\xD1"); }, "UTF-8"},
        {"an array", [&] { sheet.Call("Cells", 1, 1).Set("Value", Variant::ArrayOf({1, 2})); }, "Type mismatch"},
        {"colour outside the palette", [&] { sheet.Call("Cells", 1, 1).Get("Font").Set("ColorIndex", 57); }, "palette"},
        {"no sheets", [&] { excel.Set("SheetsInNewWorkbook", 0); }, "1 to 255"},
        {"unknown member", [&] { sheet.Call("Cells", 1, 1).Call("Merge"); }, "Unknown name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "accepted";
        } catch (const EOleError& e) {
            // Each refusal must be an EOleError whose message contains the expected fragment. Any
            // other exception type escapes the catch and fails the test.
            EXPECT_NE(e.Message().find(c.cause), std::string::npos) << e.Message();
        }
    }
    // Both refused renames leave the default name in place.
    EXPECT_EQ(sheet.Get("Name").AsString(), "Sheet1") << "a refused name leaves the old one";
}

TEST_F(ExcelApplicationTest, SavingWhereNoFileCanBeMadeLeavesNothing) {
    const Variant excel = CreateOleObject("Excel.Application");
    const Variant book = NewBook(excel);
    book.Get("ActiveSheet").Call("Cells", 1, 1).Set("Value", "x");
    // One path lies under a folder that does not exist and the other lies under /proc, where no
    // file can be made; the error message must name the path.
    for (const std::string& path : {dir.File("c_data/DS/TOVI58.xlsx"), std::string("/proc/self/TOVI58.xlsx")}) {
        SCOPED_TRACE(path);
        try {
            book.Call("SaveAs", path);
            ADD_FAILURE() << "saved";
        } catch (const EOleError& e) {
            EXPECT_NE(e.Message().find(path), std::string::npos) << e.Message();
        }
    }
    // No partial file may remain, and setting Visible afterwards opens nothing because nothing was
    // saved.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    excel.Set("Visible", -1);
    EXPECT_TRUE(opened.empty()) << "an unsaved workbook has nothing to show";
}

TEST_F(ExcelApplicationTest, VisibleOpensTheSavedWorkbooksOnADisplay) {
    for (const bool display : {true, false}) {
        SCOPED_TRACE(display ? "display" : "no display");
        // Registering again inside the loop sets whether this round reports a display.
        Register(display);
        opened.clear();
        const Variant excel = CreateOleObject("Excel.Application");
        const Variant book = NewBook(excel);
        const std::string first = dir.File(display ? "a.xlsx" : "b.xlsx");
        book.Call("SaveAs", first);
        // A save made before Visible is set opens nothing by itself. With a display, both files
        // are opened by the end, first and then second.
        EXPECT_TRUE(opened.empty()) << "hidden while not visible";
        excel.Set("Visible", -1);
        EXPECT_TRUE(excel.Get("Visible").AsBoolean());
        // Visible accepts -1 as well as true.
        excel.Set("Visible", true);
        const std::string second = dir.File(display ? "c.xlsx" : "d.xlsx");
        NewBook(excel).Call("SaveAs", second);
        if (display) EXPECT_EQ(opened, (std::vector<std::string>{first, second}));
        else EXPECT_TRUE(opened.empty());
        excel.Call("Quit");
        // Quit turns Visible off again.
        EXPECT_FALSE(excel.Get("Visible").AsBoolean());
    }
}

TEST_F(ExcelApplicationTest, ANewWorkbookHasTheSheetsAskedFor) {
    const Variant excel = CreateOleObject("Excel.Application");
    const std::string path = dir.File("three.xlsx");
    // No sheet count is set here, so the workbook gets the default three sheets, named Sheet1 to
    // Sheet3 and empty.
    excel.Get("Workbooks").Call("Add").Call("SaveAs", path);
    const TReadWorkbook read = ReadWorkbook(path);
    ASSERT_EQ(read.Sheets.size(), 3u);
    EXPECT_EQ(read.Sheets[2].Name, "Sheet3");
    EXPECT_EQ(read.Sheets[0].Cells.size(), 0u);
}

}  // namespace
