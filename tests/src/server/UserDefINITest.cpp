// The local format-defaults file "UserDef.ini" in the client installation folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Exception.h"
#include "platform/core/IniFile.h"
#include "src/server/UserDefINI.h"
#include "tests/support/TempDir.h"

namespace {

class UserDefIniTest : public ::testing::Test {
protected:
    UserDefIniTest() {
        WriteBytes(dir.File("registry.ini"), "[Software\\QVN\\Velmora]\nClientPath=" + dir.File("client") + "\n");
        WriteBytes(dir.File("client/VelmoraC.ini"), "[CodePage]\nUICodePage=936\n");
    }
    std::string File() const { return dir.File("client/UserDef.ini"); }

    TempDir dir;
    ScopedEnv registry{"VELMORA_REGISTRY", dir.File("registry.ini").c_str()};
};

TEST_F(UserDefIniTest, AMissingFileHasNoDefaults) {
    TUserDefIni defaults;
    EXPECT_EQ(defaults.FilePath, File());
    EXPECT_TRUE(defaults.Entries.empty());
    EXPECT_EQ(defaults.GetFormatName("TOVI58", "K5"), "<New>");
    EXPECT_FALSE(std::filesystem::exists(File())) << "reading writes nothing";
}

TEST_F(UserDefIniTest, DefaultsRoundTripWithEscapedKeys) {
    TUserDefIni().SetFormatName("TOVI58", "MB001=K5", "凭证格式一");
    EXPECT_EQ(TIniFile(File()).ReadString("VoucherFormatDef", "TOVI58_MB001$EQUAL$K5", ""), "凭证格式一");
    TUserDefIni defaults;
    EXPECT_EQ(defaults.Entries, (std::vector<std::string>{"TOVI58_MB001$EQUAL$K5=凭证格式一"}));
    EXPECT_EQ(defaults.GetFormatName("tovi58", "MB001=K5"), "凭证格式一") << "types compare without case";
    EXPECT_EQ(defaults.GetFormatName("TOVI58", "MB001=K6"), "<New>");

    TUserDefIni changer;
    changer.SetFormatName("TOVI58", "MB001=K6", "格式二");
    EXPECT_EQ(changer.Entries.size(), 2u) << "a set reloads";
    changer.SetFormatName("TOVI58", "MB001=K6", "<new>");
    EXPECT_EQ(changer.GetFormatName("TOVI58", "MB001=K6"), "<New>") << "\"<New>\" in any case removes the default";
    TUserDefIni().DeleteFormatName("TOVI58", "MB001=K5");
    EXPECT_TRUE(TUserDefIni().Entries.empty());
}

TEST_F(UserDefIniTest, AFileThatCannotBeWrittenRaises) {
    // A folder nobody may create files in, the superuser included.
    WriteBytes(dir.File("registry.ini"), "[Software\\QVN\\Velmora]\nClientPath=/proc/self/\n");
    TUserDefIni defaults;
    EXPECT_EQ(defaults.FilePath, "/proc/self/UserDef.ini");
    EXPECT_THROW(defaults.SetFormatName("T", "A", "F2"), EFileError);
    EXPECT_EQ(defaults.GetFormatName("T", "A"), "<New>");
}

}  // namespace
