// TdmSingle against a recording application server: kept values across new
// records, column sorts, the selection column, rejected changes, record
// colours, and the spreadsheet exports read back with a real reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/core/DateTime.h"
#include "platform/db/Fields.h"
#include "platform/vcl/DBComboBox.h"
#include "services/excel/ExcelApplication.h"
#include "src/display/ShowStatusCF.h"
#include "src/lib/OleExcel.h"
#include "src/lib/LibRTTI.h"
#include "tests/src/data/DataFixture.h"
#include "tests/support/sheet/XlsxReadBack.h"
#include "tests/support/vcl/DialogAnswerer.h"

namespace {

namespace fs = std::filesystem;

// 5 March 2024, 14:05 and the given second.
TDateTime At(int second) { return TDateTime(EncodeDate(2024, 3, 5).Value + EncodeTime(14, 5, second).Value); }

class SingleDataTest : public DataModuleTest {
protected:
    // Builds the fixture around a TdmSingle module and prepares everything the exports touch. The
    // profile points into the test folder, GETCOUNTER answers with nothing, and a spreadsheet
    // application without a display is registered. Both the application's and the module's
    // open-document hooks push into `opened`, so a test checks one vector whichever route opened
    // the file.
    SingleDataTest() : DataModuleTest([](TComponent* owner) -> TdmBase* { return NewDataModule<TdmSingle>(owner); }) {
        // `dm` is the module the factory built. The tests use `single` without a null check, so
        // the factory must keep returning a TdmSingle.
        single = dynamic_cast<TdmSingle*>(dm);
        window->Profile = dir.File("profile");
        // c_data has to exist for exports to succeed:
        // WithoutCDataEveryExportStopsWithItsFolderMessage removes it and every export fails. The
        // DS folder below it is left for the first export to create.
        fs::create_directories(dir.File("profile/c_data"));
        // Default handler: any counter query gets an empty Variant, that is, no rows.
        // FieldDigitsAndHomeCurrency replaces it before connecting.
        counter->On("GETCOUNTER", [](OleArgs&) { return Variant(); });
        TExcelOptions excel;
        excel.HasDisplay = [] { return false; };
        // Paths are only recorded, never opened, so answering Yes in a test leaves nothing running
        // on the desktop.
        excel.OpenDocument = [this](const std::string& path) { opened.push_back(path); };
        RegisterExcelApplication(excel);
        single->OpenDocument = [this](const std::string& path) { opened.push_back(path); };
    }
    // Unregistering here lets the next test's constructor register a fresh application with its
    // own `opened` capture.
    ~SingleDataTest() override { UnregisterOleClass("Excel.Application"); }

    // Rows K5/0001.. with MB019 "row n", QTY n * 1.5, CNT n.
    void Connect(int rows) {
        // Each row has eight values in the provider's column order. For example, i = 12 gives key
        // "0012", MB019 "row 12", QTY 18.0 and CNT 12.
        std::vector<std::vector<Variant>> values;
        for (int i = 1; i <= rows; ++i) {
            char key[8];
            // %04d pads to four digits, so the keys sort the same as text and as numbers. The
            // eight-byte buffer holds them up to 9999 rows.
            std::snprintf(key, sizeof key, "%04d", i);
            values.push_back({"K5", key, "row " + std::to_string(i), 1.0, i * 1.5, "NTD", 0.0, i});
        }
        ServeMain(values);
        // A failed ASSERT here only leaves Connect, not the calling test. The test then goes on
        // against an unconnected module and fails on its own checks.
        ASSERT_TRUE(dm->ConnectServer());
    }
    TField* Main(const char* name) { return dm->cdsMain->FieldByName(name); }
    // Another client changes the first record's MB019 to `theirs` and saves
    // first; then this module changes it too and saves, answering OK to what
    // it shows. Whether the save went through, and the dialogs shown.
    std::pair<bool, std::vector<TShownDialog>> SaveAfterAnotherClient(const std::string& theirs) {
        // A second client dataset on the same server provider stands in for the other user. It
        // reads the record before this module's edit, saves first, and bumps FLAG as well as
        // MB019, so the stored row no longer matches what cdsMain holds.
        TClientDataSet other(nullptr);
        other.SetRemoteServer(server->AsVariant());
        other.SetProviderName("pvdMain");
        other.Open();
        other.Edit();
        other.FieldByName("MB019")->SetAsString(theirs);
        other.FieldByName("FLAG")->SetAsFloat(other.FieldByName("FLAG")->AsFloat() + 1);
        // ApplyUpdates returns the number of errors. Zero means their version is on the server
        // before ours is sent.
        EXPECT_EQ(other.ApplyUpdates(0), 0);

        // Edit 1 is the window state the tests use when changing an existing record; 2 is used
        // when appending.
        window->Edit = 1;
        dm->cdsMain->Edit();
        SetFieldValue(Main("MB019"), "mine", false);
        // The answerer clicks OK on whatever SaveData shows and records it. The caller gets the
        // list, so it can check both count and wording.
        TDialogAnswerer answers;
        answers.Click("OK");
        const bool saved = single->SaveData(dm->cdsMain);
        return {saved, answers.Shown()};
    }
    // MB002 of every record in the dataset's current order.
    std::string Order() {
        // Walks from First to Eof and joins the keys with commas; three records in key order give
        // "0001,0002,0003". It returns to the first record so the next step starts from a known
        // place.
        std::string keys;
        for (dm->cdsMain->First(); !dm->cdsMain->Eof(); dm->cdsMain->Next())
            keys += (keys.empty() ? "" : ",") + Main("MB002")->AsString();
        dm->cdsMain->First();
        return keys;
    }
    // Only MB002, QTY and CNT stay visible: three columns.
    void ThreeColumns() {
        // Every other field is hidden, including the selection column. The exported sheets
        // therefore have exactly these three columns, in field order.
        for (int i = 0; i < dm->cdsMain->FieldCount(); ++i) {
            TField* field = dm->cdsMain->Fields(i);
            field->SetVisible(field->FieldName() == "MB002" || field->FieldName() == "QTY" ||
                              field->FieldName() == "CNT");
        }
        // Labels are set so the header row of a sheet can be compared with known texts.
        Main("MB002")->SetDisplayLabel("单号");
        Main("QTY")->SetDisplayLabel("数量");
        Main("CNT")->SetDisplayLabel("次数");
    }
    // This is the same folder ExportFolder reports in ExportFileNameFromTheClock.
    std::string UserFolder() const { return dir.File("profile/c_data/DS"); }
    std::vector<std::string> ExportedFiles() const {
        std::vector<std::string> files;
        // std::filesystem::directory_iterator throws on a missing path. A missing folder therefore
        // returns an empty list, which tests read as nothing exported.
        if (!fs::exists(UserFolder())) return files;
        // Only file names are kept, in the iterator's unspecified order. Callers compare either a
        // count or a single-element list.
        for (const auto& entry : fs::directory_iterator(UserFolder())) files.push_back(entry.path().filename().string());
        return files;
    }
    // After an export the dataset is back on its record, with its controls
    // enabled, and no progress window is left showing.
    void ExpectRestored(int recNo) {
        // Exports walk every record. This checks they put the cursor back and re-enabled the
        // controls they disabled.
        EXPECT_EQ(dm->cdsMain->RecNo(), recNo);
        EXPECT_FALSE(dm->cdsMain->ControlsDisabled());
        // Fails for each status form still visible, not just the first.
        for (int i = 0; i < Screen()->FormCount(); ++i)
            EXPECT_FALSE(dynamic_cast<TfrmShowStatus*>(Screen()->Forms(i)) && Screen()->Forms(i)->Visible());
    }

    // One export under test: a trace name, a call returning the export's result, and the warning
    // text it must show.
    struct TExportCase {
        const char* name;
        std::function<bool()> run;
        std::string message;
    };
    // The three exports, each with the message it is expected to show.
    std::vector<TExportCase> EveryExport(const std::string& formatted, const std::string& texts,
                                         const std::string& direct) {
        // The three messages are passed in separately because the exports word the same failure
        // slightly differently (colon, spacing). Each lambda captures `this`, so the cases must
        // not outlive the fixture.
        return {{"formatted", [this] { return single->ExportToExcel(dm->cdsMain, window.get(), true); }, formatted},
                {"texts", [this] { return single->ExportToExcelText(dm->cdsMain, window.get()); }, texts},
                {"direct", [this] { return single->ExportToXLSFile(dm->cdsMain, window.get(), true); }, direct}};
    }
    // Each export fails with its one warning (answered OK), the dataset back
    // on record `recNo` and the application closed; `check` runs after each.
    void ExpectFailures(const std::vector<TExportCase>& cases, int recNo, const std::function<void()>& check) {
        // The record is set once before the loop. Each failed export must leave the cursor on it,
        // so every later case starts from the same place.
        dm->cdsMain->SetRecNo(recNo);
        for (const TExportCase& c : cases) {
            SCOPED_TRACE(c.name);
            // A fresh answerer per case means Shown() holds only that export's dialogs.
            TDialogAnswerer answers;
            answers.Click("OK");
            EXPECT_FALSE(c.run());
            // ASSERT ends the helper at the first export showing a different number of dialogs,
            // since indexing [0] would otherwise be out of range.
            ASSERT_EQ(answers.Shown().size(), 1u);
            EXPECT_EQ(answers.Shown()[0].Caption, MsgDlgCaption(TMsgDlgType::mtWarning));
            EXPECT_EQ(answers.Shown()[0].Text, c.message);
            ExpectRestored(recNo);
            // After a failure the spreadsheet application must be released, not left connected.
            EXPECT_FALSE(single->OLEExcel1->Connected());
            check();
        }
    }

    // The same object as `dm`, seen as TdmSingle; set once in the constructor.
    TdmSingle* single = nullptr;
    // Paths handed to either open-document hook, in call order.
    std::vector<std::string> opened;
};

// ---- new records ----

TEST_F(SingleDataTest, KeptValuesCarryEmptyTextsAndDropNulls) {
    Connect(0);
    // NOSUCH names no field. It tests that unknown names are carried along rather than dropped or
    // rejected.
    single->KeptValues.SetText("MB001=\nMB019=\nDOC_DATE=\nNOSUCH=");
    // Edit 2 with Append is the add mode in which SaveData stores kept values.
    window->Edit = 2;
    TClientDataSet* main = dm->cdsMain;

    main->Append();
    SetFieldValue(Main("MB001"), "K1", false);
    SetFieldValue(Main("MB002"), "T001", false);
    SetFieldValue(Main("MB019"), "", false);
    Main("DOC_DATE")->SetAsDateTime(EncodeDate(2024, 3, 5));
    ASSERT_TRUE(single->SaveData(main));
    // The value is stored with one trailing space, "K1 ", and an empty text as " ". An empty text
    // is thus told apart from a null, whose line is removed instead.
    EXPECT_EQ(single->KeptValues.Values("MB001"), "K1 ");
    EXPECT_EQ(single->KeptValues.Values("MB019"), " ") << "an empty text keeps its line";
    EXPECT_EQ(single->KeptValues.Values("NOSUCH"), "") << "names that are no field stay as they are";
    // NOSUCH keeps its position as the fourth line; saving rewrites values in place without
    // reordering.
    EXPECT_EQ(single->KeptValues.IndexOfName("NOSUCH"), 3);

    main->Append();
    // The next Append puts kept values back without the trailing space: "K1" for MB001 and a
    // non-null empty text for MB019.
    EXPECT_EQ(Main("MB001")->AsString(), "K1");
    EXPECT_FALSE(Main("MB019")->IsNull());
    EXPECT_EQ(Main("MB019")->AsString(), "");
    EXPECT_EQ(Main("DOC_DATE")->AsDateTime(), EncodeDate(2024, 3, 5));
    SetFieldValue(Main("MB002"), "T002", false);
    // Clearing DOC_DATE makes it null, so this save drops its line from KeptValues.
    Main("DOC_DATE")->Clear();
    ASSERT_TRUE(single->SaveData(main));
    EXPECT_EQ(single->KeptValues.IndexOfName("DOC_DATE"), -1) << "a null value drops its line";

    main->Append();
    EXPECT_EQ(Main("MB001")->AsString(), "K1");
    EXPECT_TRUE(Main("DOC_DATE")->IsNull()) << "a dropped line sets nothing";
    main->Cancel();

    // Clearing resets each remaining value to a single space but keeps the names. DOC_DATE,
    // dropped earlier, does not come back; the next Append then gives MB001 as empty text.
    single->ClearKeptValues();
    // TStrings text uses CRLF line ends, one per line, including the last.
    EXPECT_EQ(single->KeptValues.Text(), "MB001= \r\nMB019= \r\nNOSUCH= \r\n");
    main->Append();
    EXPECT_EQ(Main("MB001")->AsString(), "") << "a new series starts without the last record's values";
    main->Cancel();
}

TEST_F(SingleDataTest, ValuesAreKeptOnlyAfterSavingInAddMode) {
    Connect(2);
    // The value starts empty. After saving an edit (Edit 1), it must still be exactly empty with
    // no added space, showing nothing was stored.
    single->KeptValues.SetText("MB019=");
    window->Edit = 1;
    dm->cdsMain->Edit();
    SetFieldValue(Main("MB019"), "edited", false);
    ASSERT_TRUE(single->SaveData(dm->cdsMain));
    EXPECT_EQ(single->KeptValues.Text(), "MB019=\r\n");
}

TEST_F(SingleDataTest, NewRecordTakesKeptThenPresetThenUserDefaults) {
    Connect(0);
    // Kept values for both MB019 and MB001, so the test can see which source wins on the field
    // where they overlap.
    single->KeptValues.SetText("MB019=kept \nMB001=K9 ");
    // A two-by-two array. The first index picks the name (0) or the value (1), the second picks
    // the pair. The NOSUCH pair names no field and must be ignored.
    single->PresetValues = Variant::CreateArray({{0, 1}, {0, 1}});
    single->PresetValues.At(0, 0) = "MB019";
    single->PresetValues.At(1, 0) = "preset";
    single->PresetValues.At(0, 1) = "NOSUCH";
    single->PresetValues.At(1, 1) = "x";
    // A per-user default for CUR, a field neither kept values nor presets touch.
    window->FieldDefaults = {{"CUR", "USD"}};
    single->SetAutoNumber(true);
    ASSERT_TRUE(single->AutoNumber());

    dm->cdsMain->Append();
    // MB019 comes from the preset, though a kept value exists, while MB001 still comes from kept
    // values. Presets are applied after kept values.
    EXPECT_EQ(Main("MB019")->AsString(), "preset");
    EXPECT_EQ(Main("MB001")->AsString(), "K9");
    EXPECT_EQ(Main("CUR")->AsString(), "USD");
    EXPECT_FALSE(single->AutoNumber()) << "a new record turns the numbering off";
    // Exactly one counter query is expected. Its SQL is the first element of the call's second
    // argument, and the checks look for the program id TOVI58 among its conditions.
    ASSERT_EQ(counter->Count("GETCOUNTER"), 1) << "the user-defined rules without sources are read";
    const std::string query = counter->Last("GETCOUNTER")[1][0].AsString();
    EXPECT_NE(query.find("TL005 = 'Z01'"), std::string::npos) << query;
    EXPECT_NE(query.find("TL012 = ''"), std::string::npos) << query;
    EXPECT_NE(query.find("TL003 = 'TOVI58'"), std::string::npos) << query;
}

TEST_F(SingleDataTest, AutomaticNumberingFreesTheLastKeyField) {
    Connect(1);
    // The fixture's dataset has two key fields, MB001 and MB002. Numbering takes the last one.
    EXPECT_EQ(single->KeyFieldCount(), 2);
    Main("MB002")->SetRequired(true);
    single->SetAutoNumber(true);
    EXPECT_EQ(single->GetAutoNumberField(), "MB002");
    // The numbered field is made optional, since the user no longer fills it in.
    EXPECT_FALSE(Main("MB002")->Required());
    single->SetAutoNumber(false);
    EXPECT_EQ(single->GetAutoNumberField(), "");

    // Turned on before the keys are known, the numbering takes the last key
    // once they arrive.
    single->SetAutoNumber(true);
    // Clearing the module's field name imitates numbering switched on before any keys were known.
    dm->AutoNumberField.clear();
    // Setting three keys then picks the new last key, MB019, without calling SetAutoNumber again.
    single->SetKeyFields("MB001,MB002,MB019");
    EXPECT_EQ(single->KeyFieldCount(), 3);
    EXPECT_EQ(single->GetAutoNumberField(), "MB019");
}

// ---- browse grid ----

TEST_F(SingleDataTest, SelectionColumnComesFirstAndFollowsTheGrid) {
    Connect(2);
    TField* select = single->SelectField();
    ASSERT_NE(select, nullptr);
    // The selection column is created ahead of the provider's fields, at index 0.
    EXPECT_EQ(select, dm->cdsMain->Fields(0));
    EXPECT_EQ(select->FieldName(), "MultiSelected");
    EXPECT_EQ(select->DisplayLabel(), "选定");
    EXPECT_FALSE(select->Visible());
    EXPECT_TRUE(select->ReadOnly());
    EXPECT_EQ(dm->cdsMain->ControlTypeOf("MultiSelected"), "CheckBox");
    // Its text follows the window's Selected flag rather than a stored value: N, then Y once
    // Selected is set.
    EXPECT_EQ(select->DisplayText(), "N");
    window->Selected = true;
    EXPECT_EQ(select->DisplayText(), "Y");
    single->SetShowSelect(true);
    EXPECT_TRUE(select->Visible());

    dm->cdsMain->Close();
    dm->cdsMain->Open();
    // Reopening must not create a second MultiSelected field. The pointer taken before Close is
    // still the dataset's selection field.
    EXPECT_EQ(single->SelectField(), select) << "reopening keeps the one column";
    // Two RefreshBrowseLayout calls in all are expected by this point, with the close and reopen
    // included.
    EXPECT_EQ(std::count(window->Calls.begin(), window->Calls.end(), "RefreshBrowseLayout"), 2);
}

TEST_F(SingleDataTest, ColumnClicksSortAscendingDescendingAndBack) {
    Connect(3);
    // Clicks cycle through ascending, then descending (through an index named after the field),
    // then ascending again.
    single->SortByField(Main("MB002"));
    EXPECT_EQ(Order(), "0001,0002,0003");
    EXPECT_FALSE(single->SortDescending());
    single->SortByField(Main("MB002"));
    EXPECT_EQ(Order(), "0003,0002,0001");
    EXPECT_TRUE(single->SortDescending());
    EXPECT_EQ(dm->cdsMain->IndexName(), "MB002");
    single->SortByField(Main("MB002"));
    EXPECT_EQ(Order(), "0001,0002,0003");
    EXPECT_FALSE(single->SortDescending());

    // The fourth click on MB002 makes it descending again. A click on QTY then starts that column
    // ascending through IndexFieldNames, not descending.
    single->SortByField(Main("MB002"));
    single->SortByField(Main("QTY"));
    EXPECT_EQ(single->SortField(), Main("QTY"));
    EXPECT_EQ(dm->cdsMain->IndexFieldNames(), "QTY") << "another column sorts ascending";
    // A null field clears both the index name and the field names, leaving record order to the
    // provider.
    single->SortByField(nullptr);
    EXPECT_EQ(single->SortField(), nullptr);
    EXPECT_EQ(dm->cdsMain->IndexFieldNames(), "");
    EXPECT_EQ(dm->cdsMain->IndexName(), "");
}

TEST_F(SingleDataTest, ColumnClicksThatDoNotSort) {
    Connect(3);
    struct Case {
        const char* name;
        const char* field;
        bool allow;
        uint8_t edit;
    };
    // Each case sets both AllowSort and Edit, so no flag carries over from the previous case. Edit
    // 1 alone is enough to block sorting.
    for (const Case& c : {Case{"the selection column is calculated", "MultiSelected", true, 0},
                          Case{"the window forbids sorting", "MB002", false, 0},
                          Case{"the window edits", "MB002", true, 1}}) {
        SCOPED_TRACE(c.name);
        window->AllowSort = c.allow;
        window->Edit = c.edit;
        single->SortByField(Main(c.field));
        EXPECT_EQ(single->SortField(), nullptr);
        EXPECT_EQ(dm->cdsMain->IndexFieldNames(), "");
    }
}

// ---- saving ----

TEST_F(SingleDataTest, ChangeRejectedBecauseAnotherClientSavedFirst) {
    Connect(2);
    // Rejected: one error dialog, and the server still holds the other client's value.
    const auto [saved, shown] = SaveAfterAnotherClient("theirs");
    EXPECT_FALSE(saved);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Caption, MsgDlgCaption(TMsgDlgType::mtError));
    EXPECT_NE(shown[0].Text.find("changed by another user"), std::string::npos) << shown[0].Text;
    EXPECT_EQ(server->Provider("pvdMain").Value(0, "MB019").AsString(), "theirs") << "their change stands";

    // The alert log is named by the program id and today's date from Now(). No FixedClock is
    // active here, so for 5 March 2024 the stamp would read "20240305".
    const std::string log = ReadBytes(dir.File("client/Log/Alert_TOVI58_" + [] {
        int y, m, d;
        DecodeDate(Now(), y, m, d);
        char stamp[16];
        std::snprintf(stamp, sizeof stamp, "%04d%02d%02d", y, m, d);
        return std::string(stamp);
    }() + ".log"));
    // Both entries are matched as substrings, so other text around them in the log does not
    // matter.
    EXPECT_NE(log.find("Single保存失败Context :"), std::string::npos) << log;
    EXPECT_NE(log.find("Single保存失败PreviousError :0"), std::string::npos) << log;
}

// A refusal whose meaning its code carries is shown in the interface's words
// when the language file has them, else as the server worded it.
TEST_F(SingleDataTest, AChangeAnotherClientMadeFirstIsReportedInTheInterfacesWords) {
    // An empty `file` means no language file is written for that case.
    const struct {
        const char* name;
        const char* file;   // the TdmSingle package of the language folder, "" for none
        const char* shown;
    } cases[] = {
        {"no language file", "", "changed by another user"},
        {"the file's text", "<TdmSingle><sReconcileChanged Msg=\"Somebody was faster\"/></TdmSingle>",
         "Somebody was faster"},
    };
    Connect(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole language folder is removed each time, so the first case is not affected by a
        // file from an earlier run.
        std::filesystem::remove_all(dir.File("client/MultiLanguage"));
        if (*c.file) WriteBytes(dir.File("client/MultiLanguage/CHS/TdmSingle.Lng"), c.file);
        // Reopening reloads the record from the server, so this module starts from the value the
        // previous case's other client saved.
        dm->cdsMain->Close();
        dm->cdsMain->Open();
        // The case name goes into the other client's text, so each round saves a real change over
        // the last one.
        const auto [saved, shown] = SaveAfterAnotherClient(std::string("theirs ") + c.name);
        EXPECT_FALSE(saved);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].Text.find(c.shown), std::string::npos) << shown[0].Text;
        // Drops this module's rejected change, so the next round's Edit does not build on it.
        dm->cdsMain->CancelUpdates();
    }
}

TEST_F(SingleDataTest, BasicDataRightsOfTheBodyBeforeSaving) {
    Connect(0);
    TFieldDefs lines;
    // The nested lines have a four-character key, NO, and a FLAG. They go into a BODY dataset
    // field added after the fixture's main fields.
    lines.Add("NO", TFieldType::ftString, 4).Key = true;
    lines.Add("FLAG", TFieldType::ftFloat);
    TFieldDefs defs = MainFields();
    TFieldDef body;
    body.Name = "BODY";
    body.DataType = TFieldType::ftDataSet;
    body.ChildDefs = lines.Items();
    defs.Add(body);
    auto main = std::make_shared<TMemoryProvider>(defs);
    std::vector<std::vector<Variant>> rows;
    for (const char* no : {"L1", "L2", "L3", "L4", "L5", "L6"}) rows.push_back({no, 1.0});
    std::vector<Variant> record{"K5", "0001"};
    while (record.size() < static_cast<size_t>(defs.Count() - 1)) record.push_back(Variant::Null());
    record.push_back(VarArrayOfRows(rows));
    main->AppendRow(record);
    server->AddProvider("pvdMain", main);
    dm->cdsMain->Close();
    dm->cdsMain->Open();

    // With no H11_KEY in the server data, the check passes without ever asking the server for
    // limited records.
    EXPECT_TRUE(single->BeforeSaveCheck()) << "no H11_KEY: nothing to check";
    EXPECT_EQ(std::count(server->Log.begin(), server->Log.end(), "GetBaseLimitedRecs"), 0);
    // From here the check reads NO keys of table LINES and asks the server which lines are
    // permitted.
    brokers->ServerData.Add("H11_KEY=NO");
    brokers->ServerData.Add("H11_TABLE=LINES");
    struct Case {
        const char* name;
        Variant answer;
        bool result;
        std::string message;
    };
    // The server answers with an array of two values. 6 with no keys passes. 0 refuses with the
    // short message. 1 with "L2  " refuses and lists the other lines padded to four characters.
    // Five lines are refused there, but only four are listed before the ellipsis.
    const Case cases[] = {
        {"every line permitted", Variant::ArrayOf({6, ""}), true, ""},
        {"no line permitted", Variant::ArrayOf({0, ""}), false, "E/200570:; "},
        {"some lines forbidden", Variant::ArrayOf({1, "L2  "}), false,
         "E/200571:\r\n\r\nL1  \r\nL3  \r\nL4  \r\nL5  \r\n...; "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->BaseLimited = c.answer;
        TDialogAnswerer answers;
        // OK is clicked only when a dialog is expected. In the passing case nothing may be shown
        // at all.
        if (!c.message.empty()) answers.Click("OK");
        EXPECT_EQ(single->BeforeSaveCheck(), c.result);
        EXPECT_EQ(answers.Shown().empty() ? "" : answers.Shown()[0].Text, c.message);
    }
}

TEST_F(SingleDataTest, SavingRefreshesTheRecordsColours) {
    // The colour table is keyed like the main records, by MB001 and MB002, with the colour name in
    // NH001.
    TFieldDefs colour;
    colour.Add("MB001", TFieldType::ftString, 2);
    colour.Add("MB002", TFieldType::ftString, 4);
    colour.Add("NH001", TFieldType::ftString, 10);
    Connect(0);
    auto colours = std::make_shared<TMemoryProvider>(colour);
    colours->AppendRow({"K5", "0007", "red"});
    server->AddProvider("pvdColor", colours);
    // Reopening loads the newly added pvdColor provider into the colour dataset.
    dm->cdsMainColor->Close();
    dm->cdsMainColor->Open();
    window->ColorManage = true;
    window->Edit = 2;

    dm->cdsMain->Append();
    SetFieldValue(Main("MB001"), "K5", false);
    SetFieldValue(Main("MB002"), "0007", false);
    // Clearing just before the save leaves only the save's window calls. They must come in this
    // order: refresh for the added record, clear, then take the colour matched by K5/0007.
    window->Calls.clear();
    ASSERT_TRUE(single->SaveData(dm->cdsMain));
    EXPECT_EQ(window->Calls,
              (std::vector<std::string>{"RefreshColorData added", "ClearRecordColours", "TakeRecordColours red"}));

    window->Calls.clear();
    window->ColorManage = false;
    // With colour management off, applying a record colour makes no window call.
    single->ApplyRecordColour();
    EXPECT_TRUE(window->Calls.empty()) << "no colours without colour management";
}

TEST_F(SingleDataTest, ScrollingColoursOnlyOnceTheHostConditionIsGone) {
    Connect(2);
    window->ColorManage = true;
    // While the host condition holds, scrolling makes no colour calls at all. Once it is gone, the
    // next scroll clears the record colours.
    window->HostCondition = true;
    window->Calls.clear();
    dm->cdsMain->Next();
    EXPECT_TRUE(window->Calls.empty());
    window->HostCondition = false;
    dm->cdsMain->Prior();
    EXPECT_EQ(window->Calls, std::vector<std::string>{"ClearRecordColours"});
}

// ---- numbers and texts of the exports ----

TEST_F(SingleDataTest, FieldDigitsAndHomeCurrency) {
    // Each line is "digits=field list". A field on no line gets the default passed in, so CNT
    // returns 7.
    dm->DigitFieldMap.SetText("2=QTY,AMT\n4=PRICE");
    EXPECT_EQ(single->FieldDigits("AMT", 7), 2);
    EXPECT_EQ(single->FieldDigits("PRICE", 7), 4);
    EXPECT_EQ(single->FieldDigits("CNT", 7), 7);

    dm->DigitFieldMap.Clear();
    // Only a SimpleSql query for RMB gets an answer, a single currency row. Any other query gets
    // nothing.
    counter->On("GETCOUNTER", [](OleArgs& a) -> Variant {
        if (a[0].AsString() != "SimpleSql" || a[1][4][0].AsString() != "RMB") return {};
        return Variant::ArrayOf({Variant::ArrayOf({"RMB", 4, 2, 3, 1})});
    });
    // SYS003 is the home currency, so only lines whose source is SYS003 are applied.
    brokers->SetSysParam("SYS003", "RMB");
    Connect(1);
    // Lines read "source||kind=dataset:field". The CUR line is for another source and must leave
    // CNT's format empty.
    dm->CurrencyFieldMap.SetText("SYS003||cdtPrice=cdsMain:QTY\nSYS003||cdtMoney=cdsMain:AMT\nCUR||cdtMoney=cdsMain:CNT");
    single->ApplyHomeCurrencyFormats();
    // The price field ends up with four optional decimals and the money field with two fixed ones.
    EXPECT_EQ(dynamic_cast<TNumericField*>(Main("QTY"))->EditFormat(), "##0.####");
    EXPECT_EQ(Main("AMT")->DisplayText(), "0.00");
    EXPECT_EQ(dynamic_cast<TNumericField*>(Main("CNT"))->EditFormat(), "") << "only the home currency's lines";
}

TEST_F(SingleDataTest, DisplayTextOfAComboColumnIsTheItemsFirstPart) {
    Connect(1);
    // The window owns the combo box, so it is freed with the window.
    auto* combo = new TwwDBComboBox(window.get());
    combo->SetName("cboMB019");
    // Each item is "shown text", a tab, then the stored code.
    combo->Items()->SetText("甲方\t1\n乙方\t2");
    // The control-type line names the field, the edit kind, the combo box's name, and a last flag.
    dm->cdsMain->ControlType()->Add("MB019;CustomEdit;cboMB019;F");
    struct Case {
        const char* name;
        const char* field;
        const char* display;
        const char* expected;
    };
    // A code no item holds, and a field with no control-type line, both come back unchanged as the
    // display text.
    for (const Case& c : {Case{"the stored code of an item", "MB019", "2", "乙方"},
                          Case{"a code no item holds", "MB019", "9", "9"},
                          Case{"a field without the control type", "MB001", "1", "1"}}) {
        SCOPED_TRACE(c.name);
        std::string text;
        single->ExportDisplayText(dm->cdsMain, text, c.display, c.field);
        EXPECT_EQ(text, c.expected);
    }
}

// ---- the exports ----

TEST_F(SingleDataTest, ExportFileNameFromTheClock) {
    // The clock is pinned to 14:05:09, which gives the stamp 20240305140509 after the program id.
    const FixedClock clock(At(9));
    EXPECT_EQ(single->ExportFolder(), dir.File("profile") + "/c_data/DS");
    EXPECT_EQ(single->ExportFileName(Now()), dir.File("profile") + "/c_data/DS/TOVI58_20240305140509.xlsx");
}

TEST_F(SingleDataTest, FormattedExportReadBack) {
    Connect(25);
    ThreeColumns();
    dm->DigitFieldMap.SetText("2=QTY");
    // The export starts away from the first record, so ExpectRestored(7) shows the cursor is put
    // back.
    dm->cdsMain->SetRecNo(7);
    window->ColorManage = true;
    window->Calls.clear();
    // The rights counter is read before the export, so walking the records must not update it.
    const int rightsUpdates = window->RightsUpdates;
    const FixedClock clock(At(9));
    TDialogAnswerer answers;
    answers.Click("No");
    ASSERT_TRUE(single->ExportToExcel(dm->cdsMain, window.get(), true));
    ExpectRestored(7);
    EXPECT_TRUE(window->Calls.empty()) << "walking the records runs no per-record work of the window";
    EXPECT_EQ(window->RightsUpdates, rightsUpdates);
    ASSERT_EQ(answers.Shown().size(), 1u);
    const std::string path = UserFolder() + "/TOVI58_20240305140509.xlsx";
    // The message separates its parts with single CRs, not CRLF.
    EXPECT_EQ(answers.Shown()[0].Text, "转出文档: \r" + path + "\r\r是否打开文档?");
    EXPECT_TRUE(opened.empty()) << "No leaves the file closed";
    EXPECT_FALSE(single->OLEExcel1->Connected());

    const TReadWorkbook book = ReadWorkbook(path);
    ASSERT_EQ(book.Sheets.size(), 1u);
    const TReadSheet& sheet = book.Sheets[0];
    EXPECT_EQ(sheet.Name, "TOVI58");
    // 26 rows: the header plus 25 records.
    EXPECT_EQ(sheet.Rows(), 26);
    const std::vector<std::string> labels{"单号", "数量", "次数"};
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(sheet.At(1, c).Type, "s");
        EXPECT_EQ(sheet.At(1, c).Value, labels[static_cast<size_t>(c - 1)]);
    }
    // Row r holds record r - 1. For example, row 10 holds key "0010", QTY 13.5 with two decimals
    // from DigitFieldMap, and CNT 9 with the integer format.
    for (int r = 2; r <= 26; ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        const int n = r - 1;
        char key[8];
        std::snprintf(key, sizeof key, "%04d", n);
        EXPECT_EQ(sheet.At(r, 1).Type, "s");
        EXPECT_EQ(sheet.At(r, 1).Value, key);
        EXPECT_EQ(sheet.At(r, 2).Type, "n");
        EXPECT_DOUBLE_EQ(sheet.At(r, 2).Number, n * 1.5);
        EXPECT_EQ(sheet.At(r, 2).NumberFormat, "#,##0.00_ ");
        EXPECT_EQ(sheet.At(r, 3).Type, "n");
        EXPECT_DOUBLE_EQ(sheet.At(r, 3).Number, n);
        EXPECT_EQ(sheet.At(r, 3).NumberFormat, "0_ ");
        // No fourth column: hidden fields are not exported.
        EXPECT_EQ(sheet.At(r, 4).Type, "");
    }
}

TEST_F(SingleDataTest, AnsweringYesShowsTheWorkbook) {
    Connect(2);
    ThreeColumns();
    TDialogAnswerer answers;
    answers.Click("Yes");
    ASSERT_TRUE(single->ExportToExcel(dm->cdsMain, window.get(), true));
    // On Yes the application is left connected and visible for the user.
    EXPECT_TRUE(single->OLEExcel1->Connected()) << "the application stays for the user";
    EXPECT_TRUE(single->OLEExcel1->Visible());
}

TEST_F(SingleDataTest, ExportsWithoutNumberFormatsReadBack) {
    // The dataset is fetched in packets. Before the export it holds fewer than 45 records; after
    // it, all 45.
    Connect(45);   // more than one packet: the export fetches the rest first
    ThreeColumns();
    ASSERT_LT(dm->cdsMain->RecordCount(), 45);
    struct Case {
        const char* name;
        std::function<bool()> run;
        const char* sheetName;
        const char* qtyType;
        const char* qtyValue;
    };
    const Case cases[] = {
        {"through the application, display texts", [&] { return single->ExportToExcelText(dm->cdsMain, window.get()); },
         "TOVI58", "s", "1.5"},
        {"through the application, numbers untyped",
         [&] { return single->ExportToExcel(dm->cdsMain, window.get(), false); }, "TOVI58", "s", "1.5"},
        {"written directly", [&] { return single->ExportToXLSFile(dm->cdsMain, window.get(), true); }, "TOVI58", "n",
         "1.5"},
    };
    // Each export gets its own second, so the three files have different names: 140501, 140502,
    // 140503.
    int second = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FixedClock clock(At(++second));
        TDialogAnswerer answers;
        answers.Click("No");
        ASSERT_TRUE(c.run());
        ExpectRestored(1);
        char name[64];
        std::snprintf(name, sizeof name, "/TOVI58_202403051405%02d.xlsx", second);
        const TReadWorkbook book = ReadWorkbook(UserFolder() + name);
        ASSERT_EQ(book.Sheets.size(), 1u);
        const TReadSheet& sheet = book.Sheets[0];
        EXPECT_EQ(sheet.Name, c.sheetName);
        // 46 rows: the header and all 45 records, including those fetched during the export.
        EXPECT_EQ(sheet.Rows(), 46);
        EXPECT_EQ(sheet.At(1, 2).Value, "数量");
        EXPECT_EQ(sheet.At(2, 1).Value, "0001");
        EXPECT_EQ(sheet.At(2, 1).Type, "s");
        // Through the application QTY arrives as the text "1.5"; written directly it is a number.
        EXPECT_EQ(sheet.At(2, 2).Type, c.qtyType);
        EXPECT_EQ(sheet.At(2, 2).Value, c.qtyValue);
        EXPECT_EQ(sheet.At(46, 1).Value, "0045");
    }
    EXPECT_EQ(dm->cdsMain->RecordCount(), 45);
}

// Each export reads the field's control type and combo box as they are then:
// what one walk looked up is not kept for the next export.
TEST_F(SingleDataTest, DirectExportWritesTheComboItemsOfEveryRecord) {
    Connect(4);
    // Only MB002 stays visible, so the key is the one exported column.
    for (int i = 0; i < dm->cdsMain->FieldCount(); ++i)
        dm->cdsMain->Fields(i)->SetVisible(dm->cdsMain->Fields(i)->FieldName() == "MB002");
    for (const auto& [name, items] : {std::pair{"cboParties", "甲方\t0001\n乙方\t0002"}, std::pair{"cboOthers", "丙方\t0004"}}) {
        auto* combo = new TwwDBComboBox(window.get());
        combo->SetName(name);
        combo->Items()->SetText(items);
    }
    struct Case {
        const char* name;
        const char* controlType;
        std::vector<std::string> column;
    };
    // Cases run in this order on purpose. Each export after the first must read the control type
    // and combo box as they are then, not reuse the previous walk's lookup.
    const Case cases[] = {
        {"codes with items", "MB002;CustomEdit;cboParties;F", {"甲方", "乙方", "0003", "0004"}},
        {"another combo box since", "MB002;CustomEdit;cboOthers;F", {"0001", "0002", "0003", "丙方"}},
        {"no control type since", "MB019;CustomEdit;cboParties;F", {"0001", "0002", "0003", "0004"}},
    };
    int second = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetText replaces all control-type lines, so only this case's line applies.
        dm->cdsMain->ControlType()->SetText(c.controlType);
        const FixedClock clock(At(++second));
        TDialogAnswerer answers;
        answers.Click("No");
        ASSERT_TRUE(single->ExportToXLSFile(dm->cdsMain, window.get(), true));
        char name[64];
        std::snprintf(name, sizeof name, "/TOVI58_202403051405%02d.xlsx", second);
        const TReadSheet sheet = ReadWorkbook(UserFolder() + name).Sheets.at(0);
        std::vector<std::string> column;
        for (int row = 2; row <= sheet.Rows(); ++row) column.push_back(sheet.At(row, 1).Value);
        EXPECT_EQ(column, c.column);
    }
}

TEST_F(SingleDataTest, DirectExportOpensTheFileOnYes) {
    Connect(1);
    TDialogAnswerer answers;
    answers.Click("Yes");
    ASSERT_TRUE(single->ExportToXLSFile(dm->cdsMain, window.get(), true));
    ASSERT_EQ(opened.size(), 1u);
    // On Yes the written file, in the user folder, is handed to the open hook.
    EXPECT_EQ(fs::path(opened[0]).parent_path(), fs::path(UserFolder()));
}

TEST_F(SingleDataTest, NothingToExport) {
    Connect(0);
    TDialogAnswerer answers;
    // With no records every export succeeds without a dialog and without creating the user folder.
    // ExportToExcelText also accepts a closed dataset.
    EXPECT_TRUE(single->ExportToExcel(dm->cdsMain, window.get(), true));
    EXPECT_TRUE(single->ExportToXLSFile(dm->cdsMain, window.get(), true));
    dm->cdsMain->Close();
    EXPECT_TRUE(single->ExportToExcelText(dm->cdsMain, window.get()));
    EXPECT_TRUE(answers.Shown().empty());
    EXPECT_FALSE(fs::exists(UserFolder()));
}

TEST_F(SingleDataTest, WithoutCDataEveryExportStopsWithItsFolderMessage) {
    Connect(3);
    // Removing c_data makes creating the DS folder fail for every export.
    fs::remove_all(dir.File("profile/c_data"));
    const std::string folder = dir.File("profile") + "/c_data/DS";
    ExpectFailures(EveryExport("创建目录" + folder + "失败!", "创建目录：" + folder + " 失败!",
                               "创建目录：" + folder + " 失败!"),
                   2, [&] { EXPECT_FALSE(fs::exists(dir.File("profile/c_data"))); });

    // Once c_data exists again, the next export creates DS and writes one file.
    fs::create_directory(dir.File("profile/c_data"));
    TDialogAnswerer answers;
    answers.Click("No");
    EXPECT_TRUE(single->ExportToXLSFile(dm->cdsMain, window.get(), true));
    EXPECT_EQ(ExportedFiles().size(), 1u) << "the user's folder is made on the first export";
}

TEST_F(SingleDataTest, AFileThatCannotBeWrittenIsReportedAndNotLeft) {
    Connect(3);
    // With the clock pinned, all three exports aim at the same file name.
    const FixedClock clock(At(9));
    // A folder in the file's place: no file can be written under that name.
    const std::string path = UserFolder() + "/TOVI58_20240305140509.xlsx";
    // The directory stays in place after each failure, so every export meets the same obstacle.
    fs::create_directories(path);
    ExpectFailures(EveryExport("保存为----> " + path + " 失败!", "保存为---->  " + path + " 失败!",
                               "保存为----> " + path + " 失败!"),
                   3, [&] {
                       EXPECT_EQ(ExportedFiles(), std::vector<std::string>{"TOVI58_20240305140509.xlsx"})
                           << "no partial or hidden file is left beside it";
                       EXPECT_TRUE(fs::is_directory(path));
                   });
}

TEST_F(SingleDataTest, AProgramIdThatCannotNameASheet) {
    Connect(2);
    // Square brackets are not allowed in spreadsheet sheet names.
    brokers->ProgramID = "TOVI[58]";
    {
        TDialogAnswerer answers;
        answers.Click("OK");
        EXPECT_FALSE(single->ExportToExcel(dm->cdsMain, window.get(), true));
        ASSERT_EQ(answers.Shown().size(), 1u);
        EXPECT_EQ(answers.Shown()[0].Text, "创建新的 EXCEL 文件");
        EXPECT_TRUE(ExportedFiles().empty());
        EXPECT_FALSE(single->OLEExcel1->Connected());
    }
    TDialogAnswerer answers;
    answers.Click("No");
    // Direct writing still succeeds with this id, naming the sheet Sheet1 instead.
    EXPECT_TRUE(single->ExportToXLSFile(dm->cdsMain, window.get(), true));
    ASSERT_EQ(ExportedFiles().size(), 1u);
    EXPECT_EQ(ReadWorkbook(UserFolder() + "/" + ExportedFiles()[0]).Sheets[0].Name, "Sheet1");
}

TEST_F(SingleDataTest, ACellTheSpreadsheetRefusesIsMarked) {
    Connect(2);
    ThreeColumns();
    dm->cdsMain->Edit();
    Main("MB002")->SetAsString("\xff\xfe");   // not UTF-8: no spreadsheet holds it
    dm->cdsMain->Post();
    const FixedClock clock(At(9));
    TDialogAnswerer answers;
    answers.Click("No");
    ASSERT_TRUE(single->ExportToExcel(dm->cdsMain, window.get(), true));
    const TReadSheet sheet = ReadWorkbook(UserFolder() + "/TOVI58_20240305140509.xlsx").Sheets[0];
    // The refused value is replaced by "Error!" in a red font (opaque ARGB red). The next row
    // keeps its text and has no colour.
    EXPECT_EQ(sheet.At(2, 1).Value, "Error!");
    EXPECT_EQ(sheet.At(2, 1).FontColor, "FFFF0000");
    EXPECT_EQ(sheet.At(3, 1).Value, "0002");
    EXPECT_EQ(sheet.At(3, 1).FontColor, "");

    // A new second gives the direct export its own file rather than overwriting the first.
    const FixedClock later(At(10));
    answers.Click("No");
    ASSERT_TRUE(single->ExportToXLSFile(dm->cdsMain, window.get(), true));
    const TReadSheet direct = ReadWorkbook(UserFolder() + "/TOVI58_20240305140510.xlsx").Sheets[0];
    EXPECT_EQ(direct.At(2, 1).Value, "Error!");
    EXPECT_EQ(direct.At(3, 1).Value, "0002");
}

}  // namespace
