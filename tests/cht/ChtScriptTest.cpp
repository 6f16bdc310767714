// The shell in script mode with a Traditional interface: kestrin runs the
// entry-property module headless over the in-process server, in a client
// installation for code page 950 on a Big5 system, and the script checks what
// the user reads in the window, its messages and its fonts.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/shell/KestrinProcess.h"
#include "tests/support/TempDir.h"

namespace {

TEST(ChtScript, TheWindowAndItsMessagesReadInTraditionalScript) {
    TempDir dir;
    WriteBytes(dir.File("registry.ini"),
               "[Software\\QVN\\Velmora]\nClientPath=" + dir.File("client") + "\nSysCodePage=950\n");
    WriteBytes(dir.File("client/VelmoraC.ini"), "[CodePage]\nUICodePage=950\nDBCodePage=936\n");
    std::filesystem::copy_file(VELMORA_SOURCE_DIR "/data/Language", dir.File("client/Language"));
    WriteBytes(dir.File("test.ks"), R"ks(# Browsing
expect state "瀏覽"
expect lblMB048.Caption = "憑證生成方式"
expect lblMB048.Font.Name = "SimSun"
expect lblMB048.Font.Charset = "136"
expect edMB002.Hint = "[F2]單別信息查詢"
expect tbsBrowse.Caption = "信息瀏覽"
# A question about the current record, answered No
answer Cancel
key F8
expect dialog "確定刪除此筆資料嗎?"
expect rows 3
# Adding, then giving it up
key F5
expect state "新增"
expect page "詳細字段"
type K530
answer OK
key Esc
expect dialog "新增的資料尚未保存, 確定放棄嗎?"
expect dialog none
close
expect closed
)ks");
    std::vector<std::string> env = IsolatedEnvironment(dir, {"VELMORA_REGISTRY=" + dir.File("registry.ini")});
    const std::string out = dir.File("stdout"), err = dir.File("stderr");
    const int status = TChild({KESTRIN_EXE, "--headless", "--module", TOVI58_MODULE, "--data", dir.File("data"),
                               "--script", dir.File("test.ks")},
                              env, out, err)
                           .Wait(120);
    EXPECT_EQ(status, 0) << "stderr:\n" << ReadBytes(err) << "stdout:\n" << ReadBytes(out);
}

}  // namespace
