// The local format-defaults file "UserDef.ini" in the client installation folder.
#include <gtest/gtest.h>

#include <unistd.h>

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

TEST_F(UserDefIniTest, AFileThatCannotBeWrittenRaisesAndStaysAsItWas) {
    TUserDefIni().SetFormatName("T", "A", "F1");
    const std::string before = ReadBytes(File());
    std::filesystem::permissions(dir.File("client"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (access(dir.File("client").c_str(), W_OK) == 0) {   // the superuser writes anyway
        std::filesystem::permissions(dir.File("client"), std::filesystem::perms::owner_all);
        GTEST_SKIP() << "the folder stays writable for this user";
    }
    EXPECT_THROW(TUserDefIni().SetFormatName("T", "A", "F2"), EFileError);
    std::filesystem::permissions(dir.File("client"), std::filesystem::perms::owner_all);
    EXPECT_EQ(ReadBytes(File()), before);
    EXPECT_EQ(TUserDefIni().GetFormatName("T", "A"), "F1");
}

}  // namespace
