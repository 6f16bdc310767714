/*
 * Exercises the work center dispatch object: its service sub-objects, login checks, message
 * lookup, the language of its windows, the checks ExecWork makes before launching a program, help
 * page lookup and the registered program ids. Each TEST_F builds a center with Make over the
 * fixture's link. Where needed it passes TWorkCenterOptions whose callbacks (LaunchProgram,
 * OpenDocument, OpenServer) capture what would otherwise leave the process. Behaviour is switched
 * by writing files under the fixture's temporary folder: the work-library config, module files,
 * the client ini's code page and help pages. One plain TEST checks the message table itself in
 * both languages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>

#include "platform/vcl/Button.h"
#include "services/workcenter/AccountTreeWindow.h"
#include "services/workcenter/CalculatorWindow.h"
#include "services/workcenter/CharacterWindow.h"
#include "services/workcenter/MessageTable.h"
#include "services/workcenter/PhraseWindow.h"
#include "services/workcenter/PickWindow.h"
#include "services/workcenter/WorkCenter.h"
#include "tests/services/workcenter/WorkCenterFixture.h"

namespace {

class WorkCenterTest : public WorkCenterFixture {
protected:
    Variant Make(TWorkCenterOptions options = {}) {
        // Options arrive by value and are moved into the center, so a caller that reuses its own
        // options after Make still holds them intact.
        return Variant(std::static_pointer_cast<IDispatch>(std::make_shared<TWorkCenter>(link, std::move(options))));
    }
    // ExecWork as the broker calls it.
    int ExecWork(const Variant& center, const char* program, Variant& result, const char* user = "DS") {
        // The session array is the user, DEMO, the program id and 0; parameter, options and mode
        // are fixed so a test can check that they reach the launcher unchanged.
        Variant session = Variant::ArrayOf({user, "DEMO", program, 0});
        Variant parameter = "MB002='K501'", options = Variant::ArrayOf({0, 4, Variant()}), mode = 2;
        return center.Call("ExecWork", ByRef(session), ByRef(parameter), ByRef(options), ByRef(mode), ByRef(result)).AsInt();
    }
    // A work library folder holding an (empty) module file for the program.
    void InstallModule(const char* program) {
        // Path1 of [WorkDLLPath] points at the temporary modules folder.
        WriteConfig("[WorkDLLPath]\nPath1=" + dir.File("modules") + "\n");
        // The module file can stay empty because these tests either expect no launch or replace
        // launching with a LaunchProgram callback.
        WriteBytes(dir.File(std::string("modules/") + program + ".so"), "");
    }
};

TEST_F(WorkCenterTest, VersionAndServiceObjects) {
    Variant center = Make();
    EXPECT_EQ(8000, center.Get("DependencyVersion").AsInt());
    for (const char* member : {"Com_Validator", "Com_Counter"}) {
        SCOPED_TRACE(member);
        const Variant first = center.Call(member);
        ASSERT_TRUE(first.IsDispatch());
        // Repeated calls must return the same dispatch pointer, so each sub-object is made at most
        // once per center.
        EXPECT_EQ(first.AsDispatch(), center.Call(member).AsDispatch());   // fetched once
    }
}

TEST_F(WorkCenterTest, ConnectNeedsALoginTheServerAccepts) {
    Variant center = Make();
    EXPECT_NO_THROW(center.Call("Connect"));
    center.Set("UserID", "NOBODY");
    // An unknown user and an empty one both make Connect raise EOleError, while a known user set
    // afterwards on the same object connects again.
    EXPECT_THROW(center.Call("Connect"), EOleError);
    center.Set("UserID", "");
    EXPECT_THROW(center.Call("Connect"), EOleError);
    center.Set("UserID", "U1");
    EXPECT_EQ("U1", center.Get("UserID").AsString());
    EXPECT_NO_THROW(center.Call("Connect"));
}

TEST_F(WorkCenterTest, GetMessageReadsTheTableInTheInterfaceLanguage) {
    Variant center = Make();
    // Texts are looked up by kind and six-digit code; an unknown code gives an empty string
    // instead of an error, and kinds E and T share the text of 000003.
    EXPECT_EQ("%s", center.Call("GetMessage", "E", "000032").AsString());
    EXPECT_EQ("单别不存在或不符合条件!", center.Call("GetMessage", "E", "100007").AsString());
    EXPECT_EQ(center.Call("GetMessage", "E", "000003").AsString(), center.Call("GetMessage", "T", "000003").AsString());
    EXPECT_EQ("", center.Call("GetMessage", "E", "999999").AsString());

    // Rewriting the client ini with UICodePage=437 switches later lookups on this same center to
    // English, so the language is not fixed when the center is made.
    WriteBytes(dir.File("client/VelmoraC.ini"), "[CodePage]\nUICodePage=437\n");
    EXPECT_EQ("No such account!", center.Call("GetMessage", "E", "100009").AsString());
}

// The work center's own windows speak the client's interface language: their
// titles and buttons are English with code page 437 and Chinese otherwise.
TEST_F(WorkCenterTest, TheWindowsTitlesAndButtonsFollowTheInterfaceLanguage) {
    // Makes one window of each kind anew on every call, so the second call, after the ini change,
    // sees the new language. It collects each form's caption and the caption of every TButton it
    // owns, keyed by form and button name.
    const auto texts = [this] {
        std::vector<TFormPtr<TForm>> windows;
        windows.emplace_back(NewForm<TfrmPick>(nullptr, std::string("Lookup"), std::vector<std::string>{"Code"},
                                               std::vector<std::vector<Variant>>{}, false));
        windows.emplace_back(NewForm<TfrmPhrase>(nullptr, link, std::string("DS"), std::string()));
        windows.emplace_back(NewForm<TfrmCalculator>(nullptr, std::string("1+1")));
        windows.emplace_back(NewForm<TfrmCharacters>(nullptr, 0, false));
        windows.emplace_back(NewForm<TfrmAccountTree>(nullptr, std::vector<TAccount>{}, std::string()));
        std::vector<std::string> all;
        for (const auto& window : windows) {
            all.push_back(window->Name() + ": " + window->Caption());
            for (int i = 0; i < window->ComponentCount(); ++i)
                if (auto* button = dynamic_cast<TButton*>(window->Components(i)))
                    all.push_back(window->Name() + "." + button->Name() + ": " + button->Caption());
        }
        return all;
    };
    const std::vector<std::string> chinese = texts();
    EXPECT_NE(std::find(chinese.begin(), chinese.end(), "frmCalculator: 计算器"), chinese.end());
    EXPECT_NE(std::find(chinese.begin(), chinese.end(), "frmPhrase.btnAdd: 新增"), chinese.end());

    WriteBytes(dir.File("client/VelmoraC.ini"), "[CodePage]\nUICodePage=437\n");
    const std::vector<std::string> english = texts();
    // The same windows and buttons must exist in both languages; only their texts may differ.
    ASSERT_EQ(english.size(), chinese.size());
    for (const std::string& text : english) {
        SCOPED_TRACE(text);
        // Every English text must be 7-bit ASCII, which catches any Chinese left untranslated.
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    }
    EXPECT_NE(std::find(english.begin(), english.end(), "frmPick.btnOK: OK"), english.end());
}

// Every kind and code the program module raises has a text in both languages,
// with one "%s" for each argument its callers pass.
TEST(MessageTableTest, EveryRaisedCodeHasATextWithItsArguments) {
    struct Case {
        std::string kind;
        std::string code;
        int arguments;
    };
    std::vector<Case> cases;
    // Codes E/000001 through E/000038 are all raised; 000001, 000002, 000003 and 000032 take one
    // argument and the rest take none.
    for (int n = 1; n <= 38; ++n) {
        char code[8];
        // The %06d format pads n to six digits; for example 32 becomes "000032".
        std::snprintf(code, sizeof code, "%06d", n);
        cases.push_back({"E", code, n == 1 || n == 2 || n == 3 || n == 32 ? 1 : 0});
    }
    const Case more[] = {{"E", "100002", 0}, {"E", "100007", 0}, {"E", "100009", 0}, {"E", "100187", 0},
                         {"E", "100280", 2}, {"E", "100288", 2}, {"E", "200570", 1}, {"E", "200571", 1},
                         {"E", "200820", 0}, {"C", "000001", 0}, {"C", "000002", 0}, {"C", "000004", 0},
                         {"D", "000001", 0}, {"D", "000002", 0}, {"W", "000001", 0}, {"W", "000004", 1},
                         {"W", "100079", 1}, {"T", "000002", 1}};
    cases.insert(cases.end(), std::begin(more), std::end(more));
    // Counting the matches of a literal %s gives the number of arguments a text accepts; E/100280,
    // for example, must count 2 in each language.
    const std::regex placeholder("%s");
    for (const Case& c : cases)
        for (const char* language : {"CHS", "ENG"}) {
            SCOPED_TRACE(c.kind + "/" + c.code + " " + language);
            const std::string text = MessageText(c.kind, c.code, language);
            ASSERT_FALSE(text.empty());
            const auto count = std::distance(std::sregex_iterator(text.begin(), text.end(), placeholder), std::sregex_iterator());
            EXPECT_EQ(c.arguments, count) << text;
        }
    // One sample checks that the two languages are separate texts, not the same text returned
    // twice.
    EXPECT_NE(MessageText("E", "000004", "CHS"), MessageText("E", "000004", "ENG"));
}

TEST_F(WorkCenterTest, ExecWorkChecksTheModuleAndTheRightsBeforeLaunching) {
    Variant result;
    // -1 answers both a program with no module file and an id holding a path part.
    EXPECT_EQ(-1, ExecWork(Make(), "TOVI99", result));       // no module in the installation
    EXPECT_EQ(-1, ExecWork(Make(), "../TOVI58", result));

    InstallModule("TOVI58");
    // With a module present but no LaunchProgram callback nothing can load it, and ExecWork
    // answers -2.
    EXPECT_EQ(-2, ExecWork(Make(), "TOVI58", result));       // no launcher to load it

    TProgramStart started;
    TWorkCenterOptions options;
    // The callback records the start request and writes the value ExecWork hands back through
    // result; returning 0 makes ExecWork return 0.
    options.LaunchProgram = [&](const TProgramStart& start, Variant& out) {
        started = start;
        out = "opened";
        return 0;
    };
    Variant center = Make(options);
    // The id is given in lower case but reaches the launcher upper-cased, with the module file
    // resolved in the configured folder.
    EXPECT_EQ(0, ExecWork(center, "tovi58", result));
    EXPECT_EQ("TOVI58", started.ProgramID);
    EXPECT_EQ("DEMO", started.CompanyID);
    EXPECT_EQ("MB002='K501'", started.Parameter.AsString());
    EXPECT_EQ(2, started.Mode);
    EXPECT_EQ(dir.File("modules/TOVI58.so"), started.ModuleFile);
    EXPECT_EQ("opened", result.AsString());

    center.Set("UserID", "U3");   // group G2: power data "TOVI58,N,N,..." is still a right to run
    // The session array names U3 as well, matching the UserID just set.
    EXPECT_EQ(0, ExecWork(center, "TOVI58", result, "U3"));

    InstallModule("TOVI77");      // a module the rights table gives nobody
    EXPECT_EQ(-5, ExecWork(center, "TOVI77", result));

    // A launcher that throws is reported as -7 instead of letting the exception out of ExecWork.
    options.LaunchProgram = [](const TProgramStart&, Variant&) -> int { throw Exception("cannot load"); };
    InstallModule("TOVI58");
    EXPECT_EQ(-7, ExecWork(Make(options), "TOVI58", result));
}

TEST_F(WorkCenterTest, CallHelpOpensTheTopicPageOfTheConfiguredFolder) {
    std::vector<std::string> opened;
    TWorkCenterOptions options;
    options.OpenDocument = [&](const std::string& path) { opened.push_back(path); };
    Variant center = Make(options);

    center.Call("CallHelp", Variant::ArrayOf({"TOV", "11580000"}));
    EXPECT_TRUE(opened.empty());   // no help folder configured

    // The folder is relative and resolves under the client folder, as the expected paths show.
    WriteConfig("[Help]\nFolder=help\n");
    WriteBytes(dir.File("client/help/TOV/11580000.htm"), "<html/>");
    WriteBytes(dir.File("client/help/TOV/index.htm"), "<html/>");
    WriteBytes(dir.File("client/help/index.htm"), "<html/>");
    struct Case {
        const char* group;
        const char* topic;
        const char* page;
    };
    // Lookup falls back from group/topic.htm to the group's index.htm and then to the folder's
    // index.htm. A group of ".." is not followed out of the folder and gets the top index.
    const Case cases[] = {{"TOV", "11580000", "client/help/TOV/11580000.htm"},
                          {"TOV", "11581006", "client/help/TOV/index.htm"},
                          {"AJS", "11580000", "client/help/index.htm"},
                          {"..", "11580000", "client/help/index.htm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.group) + "/" + c.topic);
        opened.clear();
        center.Call("CallHelp", Variant::ArrayOf({c.group, c.topic}));
        // Exactly one page is opened per call: the most specific one that exists.
        ASSERT_EQ(1u, opened.size());
        EXPECT_EQ(dir.File(c.page), opened[0]);
    }
}

}  // namespace

namespace {

TEST_F(WorkCenterTest, RegisteredProgramIdsShareTheLoginOfTheWorkCenter) {
    TWorkCenterOptions options;
    // The fixture's Opener, given as OpenServer, is what the registered objects use to reach the
    // test's data.
    options.OpenServer = Opener();
    RegisterWorkCenterServices(options);
    Variant center = CreateOleObject("KestrinWorkCenter.Manager");
    center.Set("UserID", "DS");
    center.Set("CompanyID", "DEMO");
    center.Set("DatabaseName", "DEMO");
    center.Call("Connect");

    Variant database = "DEMO", values = Variant::ArrayOf({"1001"}), result;
    // The validator reached through the registered center answers without a login of its own,
    // using the center's connection.
    EXPECT_TRUE(center.Call("Com_Validator").Call("CheckValue", "ACTMA", "06", ByRef(database), ByRef(values), ByRef(result))
                    .AsBoolean());
    EXPECT_TRUE(center.Call("Com_Pikvalo").IsDispatch());
    // Other registered ids are created through the same registration and need no login of their
    // own either.
    EXPECT_TRUE(CreateOleObject("TrelviC.Class1").IsDispatch());
    Variant out;
    EXPECT_EQ(0, CreateOleObject("SorvakC.SorvakClass1").Call("CheckOut", "DS", "R", "DOC-A001", 1, ByRef(out)).AsInt());
    // The registered objects share the process-wide WorkCenterLink, so its login is cleared here
    // to keep later tests from inheriting DS.
    WorkCenterLink().SetLogin({});
    WorkCenterLink().SetOpener(OpenConfiguredServer);   // the test's opener goes with its folder
}

}  // namespace
