// The spreadsheet component: what it sends to "Excel.Application" (against a
// recorder), and the workbook it makes through the real stand-in, read back
// with a spreadsheet reader.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "platform/classes/PropertyAccess.h"
#include "platform/core/Automation.h"
#include "services/excel/ExcelApplication.h"
#include "src/lib/OleExcel.h"
#include "tests/support/TempDir.h"
#include "tests/support/sheet/XlsxReadBack.h"

namespace {

using TLog = std::vector<std::string>;

// Renders an argument as the log spells it: strings in double quotes, booleans as True or False,
// and anything else through AsString. So 1234.5 logs bare and "TOVI58" logs with its quotes.
std::string ValueText(const Variant& v) {
    if (v.IsString()) return "\"" + v.AsString() + "\"";
    if (v.Type() == VarType::Boolean) return v.AsBoolean() ? "True" : "False";
    return v.AsString();
}

// Logs every call as "<object>.<member>(<arguments>)" or, for a property
// put, "<object>.<member>(<indexes>) := <value>"; answers every get and call
// with another recorder named after the member and its arguments, or with
// nothing for the members in `nothing`, or raises for those in `failing`.
class TRecorder : public IDispatch {
public:
    // Every recorder made from this one shares the same log, so a chain of objects appends to one
    // ordered list. The two member sets are passed down to each child, so a rule on a member holds
    // at any depth.
    TRecorder(std::string name, std::shared_ptr<TLog> log, std::set<std::string> nothing, std::set<std::string> failing)
        : name_(std::move(name)), log_(std::move(log)), nothing_(std::move(nothing)), failing_(std::move(failing)) {}

    Variant Invoke(std::string_view member, InvokeKind kind, OleArgs& args) override {
        // For a property put, the last argument is the assigned value and only the ones before it
        // are indexes. For example, Cells(1, 1) := "x" arrives with three arguments, two of them
        // indexes.
        const size_t indexes = kind == InvokeKind::PropertyPut ? args.size() - 1 : args.size();
        std::string called = std::string(member);
        // A member with no indexes is logged bare, as in "Excel.WorkBooks", so the recorder it
        // returns is named just "WorkBooks".
        if (indexes > 0) {
            called += "(";
            for (size_t i = 0; i < indexes; ++i) called += (i ? ", " : "") + ValueText(args[i]);
            called += ")";
        }
        // Puts return before the failing and nothing sets are consulted, so those sets only change
        // gets and calls.
        if (kind == InvokeKind::PropertyPut) {
            log_->push_back(name_ + "." + called + " := " + ValueText(args.back()));
            return {};
        }
        log_->push_back(name_ + "." + called);
        // The call is logged before it raises, so a failing member still appears in the log.
        if (failing_.count(std::string(member))) throw EOleError(std::string(member) + " failed");
        if (nothing_.count(std::string(member))) return {};
        // The child is named after the member with its indexes, which is why the object from
        // ActiveSheet.Cells(1, 1) logs its own calls as "Cells(1, 1).Select".
        return Variant(std::make_shared<TRecorder>(called, log_, nothing_, failing_));
    }

private:
    std::string name_;
    std::shared_ptr<TLog> log_;
    std::set<std::string> nothing_, failing_;
};

class OleExcelTest : public ::testing::Test {
protected:
    // Each test starts with a recorder that passes every call through. Record can register a
    // factory with other sets, and it only affects applications created by later Connect calls.
    void SetUp() override { Record(); }
    // Unregistering keeps a recorder or application registered by one test from answering the next
    // test.
    void TearDown() override { UnregisterOleClass("Excel.Application"); }

    // The sets are captured by value and the log through this, so every application the component
    // creates writes into this fixture's log.
    void Record(std::set<std::string> nothing = {}, std::set<std::string> failing = {}) {
        RegisterOleClass("Excel.Application", [this, nothing, failing] {
            return std::make_shared<TRecorder>("Excel", log, nothing, failing);
        });
    }

    TempDir dir;
    // Points the registry environment variable at a file in the temporary directory for the
    // fixture's lifetime; the code-page test fills that file in.
    ScopedEnv registry{"VELMORA_REGISTRY", dir.File("registry.ini").c_str()};
    std::shared_ptr<TLog> log = std::make_shared<TLog>();
    std::unique_ptr<TOLEExcel> excel = std::make_unique<TOLEExcel>(nullptr);
};

TEST_F(OleExcelTest, TheDataModulesSequenceSendsThisAndNothingElse) {
    excel->Connect();
    EXPECT_TRUE(excel->Connected());
    excel->SetVisible(false);
    excel->NewWorkbook();
    excel->SetSheetName("TOVI58");
    excel->WriteText(1, 1, true, "单别");
    excel->SetDecimals(0);
    excel->WriteInteger(2, 1, true, 5);
    excel->SetDecimals(2);
    excel->WriteNumber(2, 2, true, 1234.5);
    excel->WriteNumber(2, 3, false, -1.25);
    excel->WriteText(3, 1, false, "N");
    excel->SaveWorkbook("/data/c_data/DS/TOVI58_20240305140509.xlsx");
    excel->SetVisible(true);
    EXPECT_TRUE(excel->Visible());
    // Each write flagged true first selects cell (1, 1) and sets NumberFormatLocal before
    // assigning the value. Writes flagged false only assign. Text gets "@"; the integer gets "0_
    // "; the number with 2 decimals gets "#,##0.00_ ", the default type's format with the default
    // "," sign. SaveAs goes to the object returned by WorkBooks.Add, not to the sheet.
    EXPECT_EQ(*log, (TLog{
                        "Excel.Visible := False",
                        "Excel.SheetsInNewWorkbook := 1",
                        "Excel.WorkBooks",
                        "WorkBooks.Add",
                        "Add.ActiveSheet",
                        "ActiveSheet.Name := \"TOVI58\"",
                        "ActiveSheet.Cells(1, 1)",
                        "Cells(1, 1).Select",
                        "ActiveSheet.Cells(1, 1)",
                        "Cells(1, 1).NumberFormatLocal := \"@\"",
                        "ActiveSheet.Cells(1, 1) := \"单别\"",
                        "ActiveSheet.Cells(1, 1)",
                        "Cells(1, 1).Select",
                        "ActiveSheet.Cells(2, 1)",
                        "Cells(2, 1).NumberFormatLocal := \"0_ \"",
                        "ActiveSheet.Cells(2, 1) := 5",
                        "ActiveSheet.Cells(1, 1)",
                        "Cells(1, 1).Select",
                        "ActiveSheet.Cells(2, 2)",
                        "Cells(2, 2).NumberFormatLocal := \"#,##0.00_ \"",
                        "ActiveSheet.Cells(2, 2) := 1234.5",
                        "ActiveSheet.Cells(2, 3) := -1.25",
                        "ActiveSheet.Cells(3, 1) := \"N\"",
                        "Add.SaveAs(\"/data/c_data/DS/TOVI58_20240305140509.xlsx\")",
                        "Excel.Visible := True",
                    }));
}

// The same component is connected again on each pass, so Connect must work after Disconnect. The
// log is cleared after NewWorkbook so that only Disconnect's traffic is compared.
TEST_F(OleExcelTest, DisconnectQuitsOnlyWithAutoClose) {
    for (const bool autoClose : {true, false}) {
        SCOPED_TRACE(autoClose ? "auto close" : "left running");
        log->clear();
        excel->SetAutoCloseExcel(autoClose);
        excel->Connect();
        excel->NewWorkbook();
        log->clear();
        excel->Disconnect();
        EXPECT_EQ(*log, autoClose ? TLog{"Excel.Quit"} : TLog{});
        EXPECT_FALSE(excel->Connected());
        EXPECT_TRUE(excel->Application().IsEmpty());
        EXPECT_TRUE(excel->Workbook().IsEmpty());
        EXPECT_TRUE(excel->Sheet().IsEmpty());
        excel->SetSheetName("X");
        excel->WriteText(1, 1, true, "x");
        // The one entry expected with auto close is the Quit already logged. The sheet name and
        // text calls after Disconnect add nothing.
        EXPECT_EQ(log->size(), autoClose ? 1u : 0u) << "nothing is sent without the objects";
    }
}

// With auto close, destruction sends Quit exactly once after the Visible put. Without it, nothing
// follows the put.
TEST_F(OleExcelTest, DestructionAsksTheApplicationToQuitOnce) {
    for (const bool autoClose : {true, false}) {
        SCOPED_TRACE(autoClose ? "auto close" : "left running");
        log->clear();
        auto shown = std::make_unique<TOLEExcel>(nullptr);
        shown->SetAutoCloseExcel(autoClose);
        shown->Connect();
        shown->SetVisible(true);
        shown.reset();
        EXPECT_EQ(*log, autoClose ? (TLog{"Excel.Visible := True", "Excel.Quit"}) : TLog{"Excel.Visible := True"});
    }
}

// Before any Connect, every call is a no-op that sends nothing. SetVisible(true) leaves Visible
// false because there is no application to hold it.
TEST_F(OleExcelTest, WithoutTheObjectsNothingIsSent) {
    excel->SetVisible(true);
    EXPECT_FALSE(excel->Visible()) << "the flag is kept only when the application has it";
    excel->NewWorkbook();
    excel->SetSheetName("TOVI58");
    excel->SaveWorkbook("x.xlsx");
    excel->SelectCell(1, 1);
    excel->WriteText(1, 1, true, "x");
    excel->WriteInteger(1, 1, true, 1);
    excel->WriteNumber(1, 1, true, 1);
    excel->Disconnect();
    EXPECT_TRUE(log->empty());

    // A workbook collection that gives no workbook leaves no workbook and no sheet.
    Record({"Add"});
    // A new application is made by the factory just registered, where Add answers nothing.
    excel->Connect();
    excel->NewWorkbook();
    // An empty workbook also leaves the sheet empty, so the sheet name and save that follow send
    // nothing.
    EXPECT_TRUE(excel->Workbook().IsEmpty());
    EXPECT_TRUE(excel->Sheet().IsEmpty());
    log->clear();
    excel->SetSheetName("TOVI58");
    excel->SaveWorkbook("x.xlsx");
    EXPECT_TRUE(log->empty());
}

class TDesignedExcel : public TOLEExcel {
public:
    using TOLEExcel::TOLEExcel;
    // Exposes SetComponentState so the test can put the component into the designing state.
    void Design() { SetComponentState(TComponentState{TComponentStateItem::csDesigning}); }
};

// In the designing state, Connect neither creates an application nor marks the component
// connected.
TEST_F(OleExcelTest, DesignModeConnectsNothing) {
    TDesignedExcel designed(nullptr);
    designed.Design();
    designed.Connect();
    EXPECT_FALSE(designed.Connected());
    EXPECT_TRUE(log->empty());
}

TEST_F(OleExcelTest, ApplicationErrorsReachTheCallerUnchanged) {
    UnregisterOleClass("Excel.Application");
    // With no class registered, Connect raises EOleSysError and leaves the component unconnected.
    EXPECT_THROW(excel->Connect(), EOleSysError) << "no application installed";
    EXPECT_FALSE(excel->Connected());

    Record({}, {"Add", "SaveAs"});
    excel->Connect();
    // WorkBooks.Add raises here, and the recorder's EOleError reaches the caller from NewWorkbook.
    EXPECT_THROW(excel->NewWorkbook(), EOleError);
    Record({}, {"SaveAs"});
    // Connecting again must pick up the new factory, where only SaveAs fails, because the
    // NewWorkbook that follows is expected not to raise.
    excel->Connect();
    excel->NewWorkbook();
    try {
        excel->SaveWorkbook("x.xlsx");
        ADD_FAILURE() << "saved";
    } catch (const EOleError& e) {
        // The message is the recorder's own text, so the error passes through without being
        // wrapped.
        EXPECT_EQ(e.Message(), "SaveAs failed");
    }
}

// NumberFormat is built from type, decimals and thousand sign. tp_Number4 with 2 and "," gives
// "#,##0.00_ ", and with 0 decimals and no sign it gives "0_ ". tp_Number5 with 1 and "'" gives
// "#'##0.0_ ;-#'##0.0 ", so the sign is inserted as given.
TEST_F(OleExcelTest, NumberFormats) {
    const struct {
        TNumberType type;
        uint16_t decimals;
        const char* thousandSign;
        const char* format;
    } cases[] = {
        {TNumberType::tp_Number1, 2, ",", "#,##0.00_);(#,##0.00)"},
        {TNumberType::tp_Number2, 2, ",", "#,##0.00_);(#,##0.00)"},
        {TNumberType::tp_Number3, 2, ",", "#,##0.00;#,##0.00"},
        {TNumberType::tp_Number4, 2, ",", "#,##0.00_ "},
        {TNumberType::tp_Number5, 2, ",", "#,##0.00_ ;-#,##0.00 "},
        {TNumberType::tp_Number4, 0, "", "0_ "},
        {TNumberType::tp_Number4, 0, ",", "#,##0_ "},
        {TNumberType::tp_Number3, 3, "", "0.000;0.000"},
        {TNumberType::tp_Number5, 1, "'", "#'##0.0_ ;-#'##0.0 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        excel->SetNumberType(c.type);
        excel->SetDecimals(c.decimals);
        excel->SetThousandSign(c.thousandSign);
        EXPECT_EQ(excel->NumberFormat(), c.format);
    }
}

TEST_F(OleExcelTest, PublishedSettingsAndTheirDefaults) {
    const struct {
        const char* name;
        const char* value;
    } defaults[] = {
        {"AutoCloseExcel", "True"}, {"ExceptRaise", "True"},     {"Decimals", "0"},
        {"DecimalSeparator", "."},  {"Visible", "False"},        {"DateType", "tpDate_8"},
        {"TimeType", "tp_Time1"},   {"DateTimeType", "tp_DateTime1"}, {"NumberType", "tp_Number4"},
        {"ThousandSign", ","},
    };
    // Reads each published property by name as text, so enumeration defaults come back as their
    // names, such as "tp_Number4".
    for (const auto& d : defaults) EXPECT_EQ(GetPropText(excel.get(), d.name), d.value) << d.name;
    SetPropValue(excel.get(), "NumberType", "tp_Number5");
    EXPECT_EQ(excel->NumberType(), TNumberType::tp_Number5);
    // Only the first character is kept: ",;" becomes ",".
    excel->SetDecimalSeparator(",;");
    EXPECT_EQ(excel->DecimalSeparator(), ",");
}

TEST_F(OleExcelTest, TheInterfaceCodePageComesFromTheClientConfiguration) {
    WriteBytes(dir.File("registry.ini"), "[Software\\QVN\\Velmora]\nClientPath=" + dir.File("client") + "\n");
    WriteBytes(dir.File("client/VelmoraC.ini"), "[CodePage]\nUICodePage=950\n");
    // The component follows the registry file's ClientPath to the client's ini file and returns
    // its UICodePage key as text. It is built after both files are written.
    EXPECT_EQ(TOLEExcel(nullptr).UICodePage(), "950");
}

// The whole road: the component drives the stand-in application, which
// writes a workbook that a spreadsheet reader reads back cell by cell.
TEST_F(OleExcelTest, TheApplicationWritesWhatTheComponentSends) {
    TExcelOptions options;
    // The display check answers false, so the application runs without a display.
    options.HasDisplay = [] { return false; };
    // Replaces the recorder registration with the real application; TearDown removes it again.
    RegisterExcelApplication(options);
    excel->Connect();
    excel->SetVisible(false);
    excel->NewWorkbook();
    excel->SetSheetName("TOVI58");
    const char* labels[] = {"单别", "数量", "金额"};
    for (int c = 0; c < 3; ++c) excel->WriteText(1, c + 1, true, labels[c]);
    for (int r = 2; r <= 4; ++r) {
        // The "@" format set before each flagged text write keeps strings such as "002" as text,
        // so the leading zeros survive.
        excel->WriteText(r, 1, true, "00" + std::to_string(r));
        excel->SetDecimals(0);
        excel->WriteInteger(r, 2, true, r * 10);
        excel->SetDecimals(2);
        excel->WriteNumber(r, 3, true, r * 1000.5);
    }
    const std::string path = dir.File("TOVI58_20240305140509.xlsx");
    excel->SaveWorkbook(path);
    excel->Disconnect();

    const TReadWorkbook book = ReadWorkbook(path);
    ASSERT_EQ(book.Sheets.size(), 1u);
    const TReadSheet& s = book.Sheets[0];
    EXPECT_EQ(s.Name, "TOVI58");
    EXPECT_EQ(s.Rows(), 4);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(s.At(1, c + 1).Type, "s");
        EXPECT_EQ(s.At(1, c + 1).Value, labels[c]);
    }
    for (int r = 2; r <= 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(s.At(r, 1).Type, "s");
        EXPECT_EQ(s.At(r, 1).Value, "00" + std::to_string(r)) << "text kept as text, leading zeros included";
        EXPECT_EQ(s.At(r, 2).Type, "n");
        // The values r * 10 and r * 1000.5 are 20, 30, 40 and 2001, 3001.5, 4002, all exact in a
        // double, so plain equality holds.
        EXPECT_EQ(s.At(r, 2).Number, r * 10);
        // These formats are the same ones the first test sees being sent for 0 and 2 decimals.
        EXPECT_EQ(s.At(r, 2).NumberFormat, "0_ ");
        EXPECT_EQ(s.At(r, 3).Type, "n");
        EXPECT_EQ(s.At(r, 3).Number, r * 1000.5);
        EXPECT_EQ(s.At(r, 3).NumberFormat, "#,##0.00_ ");
    }
}

}  // namespace
