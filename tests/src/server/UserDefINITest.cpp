// The local format-defaults file "UserDef.ini" in the client installation folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Exception.h"
#include "platform/core/IniFile.h"
#include "src/server/UserDefINI.h"
#include "tests/support/TempDir.h"

namespace {

// Fixture whose registry file points the client folder into a temporary directory. UserDef.ini is
// expected there and does not exist until a test writes it.
class UserDefIniTest : public ::testing::Test {
protected:
    UserDefIniTest() {
        WriteBytes(dir.File("registry.ini"), "[Software\\QVN\\Velmora]\nClientPath=" + dir.File("client") + "\n");
        WriteBytes(dir.File("client/VelmoraC.ini"), "[CodePage]\nUICodePage=936\n");
    }
    // The full path where TUserDefIni is expected to place its file.
    std::string File() const { return dir.File("client/UserDef.ini"); }

    TempDir dir;
    ScopedEnv registry{"VELMORA_REGISTRY", dir.File("registry.ini").c_str()};
};

// With no file, Entries is empty and any lookup gives "<New>", the name that means no default is
// set.
TEST_F(UserDefIniTest, AMissingFileHasNoDefaults) {
    TUserDefIni defaults;
    EXPECT_EQ(defaults.FilePath, File());
    EXPECT_TRUE(defaults.Entries.empty());
    EXPECT_EQ(defaults.GetFormatName("TOVI58", "K5"), "<New>");
    EXPECT_FALSE(std::filesystem::exists(File())) << "reading writes nothing";
}

TEST_F(UserDefIniTest, DefaultsRoundTripWithEscapedKeys) {
    // The key is the type, an underscore, then the key, with "=" stored as $EQUAL$. So TOVI58 with
    // MB001=K5 is written as TOVI58_MB001$EQUAL$K5 under VoucherFormatDef.
    TUserDefIni().SetFormatName("TOVI58", "MB001=K5", "凭证格式一");
    EXPECT_EQ(TIniFile(File()).ReadString("VoucherFormatDef", "TOVI58_MB001$EQUAL$K5", ""), "凭证格式一");
    TUserDefIni defaults;
    EXPECT_EQ(defaults.Entries, (std::vector<std::string>{"TOVI58_MB001$EQUAL$K5=凭证格式一"}));
    EXPECT_EQ(defaults.GetFormatName("tovi58", "MB001=K5"), "凭证格式一") << "types compare without case";
    EXPECT_EQ(defaults.GetFormatName("TOVI58", "MB001=K6"), "<New>");

    // A second instance writes one more entry. Its Entries then counts both lines, including the
    // one another instance wrote.
    TUserDefIni changer;
    changer.SetFormatName("TOVI58", "MB001=K6", "格式二");
    EXPECT_EQ(changer.Entries.size(), 2u) << "a set reloads";
    changer.SetFormatName("TOVI58", "MB001=K6", "<new>");
    EXPECT_EQ(changer.GetFormatName("TOVI58", "MB001=K6"), "<New>") << "\"<New>\" in any case removes the default";
    // Each step uses a fresh instance, so the check reads the file again rather than memory.
    TUserDefIni().DeleteFormatName("TOVI58", "MB001=K5");
    EXPECT_TRUE(TUserDefIni().Entries.empty());
}

// Keys a line of the file cannot hold as they are: each used to be lost or to
// write lines of its own into the file.
TEST_F(UserDefIniTest, KeysTheFileCannotHoldAreEscaped) {
    // The file starts with an entry of its own and an [Other] section. After each case both must
    // still read back unchanged, proving an escaped key added no lines or sections.
    WriteBytes(File(), "[VoucherFormatDef]\nA_K=F1\n[Other]\nX=1\n");
    const struct {
        const char* name;
        const char* type;
        const char* key;
        const char* stored;
    } cases[] = {
        {"line break", "TOVI58", "K\n[Other]\nX", "TOVI58_K$0A$[Other]$0A$X"},
        {"section header first", "[TOVI58]", "K", "$5B$TOVI58]_K"},
        {"comment first", ";TOVI58", "K", "$3B$TOVI58_K"},
        {"blank last", "TOVI58", "K5 ", "TOVI58_K5$20$"},
        {"blank first", " TOVI58", "K5", "$20$TOVI58_K5"},
        {"equals sign in the type", "T=1", "K", "T$EQUAL$1_K"},
    };
    // Each case checks the stored form, then a write, read, delete and read again through fresh
    // instances, ending at "<New>".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TUserDefIni::EntryKey(c.type, c.key), c.stored);
        TUserDefIni().SetFormatName(c.type, c.key, "格式");
        EXPECT_EQ(TUserDefIni().GetFormatName(c.type, c.key), "格式");
        const TIniFile file(File());
        EXPECT_EQ(file.ReadString("VoucherFormatDef", "A_K", ""), "F1");
        EXPECT_EQ(file.ReadSection("Other"), (std::vector<std::string>{"X"}));
        TUserDefIni().DeleteFormatName(c.type, c.key);
        EXPECT_EQ(TUserDefIni().GetFormatName(c.type, c.key), "<New>");
    }
    EXPECT_EQ(TUserDefIni::EntryKey("TOVI58", "MB001=K5;MB002 X"), "TOVI58_MB001$EQUAL$K5;MB002 X")
        << "keys the file holds are written as they always were";
}

// The client path is pointed at /proc/self/, so the file path is built there and cannot be
// created.
TEST_F(UserDefIniTest, AFileThatCannotBeWrittenRaises) {
    // A folder nobody may create files in, the superuser included.
    WriteBytes(dir.File("registry.ini"), "[Software\\QVN\\Velmora]\nClientPath=/proc/self/\n");
    TUserDefIni defaults;
    EXPECT_EQ(defaults.FilePath, "/proc/self/UserDef.ini");
    // The failed write throws EFileError, and the lookup after it still finds no default.
    EXPECT_THROW(defaults.SetFormatName("T", "A", "F2"), EFileError);
    EXPECT_EQ(defaults.GetFormatName("T", "A"), "<New>");
}

}  // namespace
