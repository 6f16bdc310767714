/*
 * Pins down how TIniFile reads and writes profile-style files. Each test writes bytes into a
 * TempDir, opens a TIniFile on the path and checks what the read calls return or what bytes end up
 * on disk. The reading tests cover how sections and keys are matched, integer and boolean parsing,
 * a missing file and GB18030 input. The writing tests cover where new and existing keys go,
 * replacing a whole section, a rewrite that puts a new file under the name, and a failed write.
 * Several tests reopen the file with a second TIniFile, so their checks see only what reached the
 * disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/core/Exception.h"
#include "platform/core/IniFile.h"
#include "tests/support/TempDir.h"

namespace {
using Lines = std::vector<std::string>;

// Mixes CRLF and LF line endings. It also places each trap that the first test probes: a line
// before any section, padding around a key and its value, a comment line, a line with no '=', a
// second spelling of one key, an unclosed bracket, and a later header that repeats an earlier
// section in other case.
const char* const Sample =
    "\xEF\xBB\xBF"   // a byte-order mark some editors put first
    "orphan=before any section\r\n"
    "[Server Information]\r\n"
    "  ComputerName = host1;host2 \r\n"
    "ServerPort=211\r\n"
    "; a comment=not a key\r\n"
    "not a key line\r\n"
    "Url=http://x/?a=b\r\n"
    "computername=second line of the same key\r\n"
    "[broken section\r\n"
    "[CodePage]\n"
    "UICodePage=950\n"
    "Empty=\n"
    "[server information]\n"
    "Late=merged into the first section\n";
}  // namespace

TEST(IniFile, ReadsByProfileRules) {
    TempDir dir;
    WriteBytes(dir.File("a.ini"), Sample);
    TIniFile ini(dir.File("a.ini"));
    // Each case gives a section, a key and the expected text. "<def>" is passed as the default, so
    // expecting it marks a key that must count as absent.
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Server Information", "ComputerName", "host1;host2"},   // trimmed; first line of a key wins
        {"SERVER INFORMATION", "computername", "host1;host2"},   // case does not matter
        {" Server Information ", " ComputerName ", "host1;host2"},
        {"Server Information", "Url", "http://x/?a=b"},          // split at the first '=' only
        {"Server Information", "Late", "merged into the first section"},
        {"Server Information", "; a comment", "<def>"},
        {"Server Information", "not a key line", "<def>"},
        {"Server Information", "orphan", "<def>"},
        {"CodePage", "UICodePage", "950"},
        {"CodePage", "Empty", ""},                               // present but empty: not the default
        {"CodePage", "Missing", "<def>"},
        {"No Such Section", "UICodePage", "<def>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), c.expected);
    }
    // ValueExists finds Empty although its value is empty, and it matches both names regardless of
    // case.
    EXPECT_TRUE(ini.ValueExists("codepage", "EMPTY"));
    EXPECT_FALSE(ini.ValueExists("codepage", "Missing"));
    // The unclosed "[broken section" line adds no section. The second "[server information]"
    // header merges into the first rather than adding a new one, so only two names come back, in
    // file order.
    EXPECT_EQ(ini.ReadSections(), (Lines{"Server Information", "CodePage"}));
    // Keys come back as spelt in the file and in file order, duplicates included. Both
    // ComputerName spellings appear, and Late from the merged header comes last.
    EXPECT_EQ(ini.ReadSection("server information"),
              (Lines{"ComputerName", "ServerPort", "Url", "computername", "Late"}));
    // ReadSectionValues returns raw key=value lines, so the present but empty value still shows as
    // "Empty=".
    EXPECT_EQ(ini.ReadSectionValues("CodePage"), (Lines{"UICodePage=950", "Empty="}));
    EXPECT_TRUE(ini.ReadSection("No Such Section").empty());
}

TEST(IniFile, IntegersAndBooleans) {
    TempDir dir;
    // Only A, B, C and G parse as whole integers. D has trailing letters, E is empty and F exceeds
    // the int range, so each of them yields the default 300, just as a missing key does.
    WriteBytes(dir.File("a.ini"), "[S]\nA=211\nB=-5\nC=+7\nD=12abc\nE=\nF=99999999999\nG=0\nH=yes\n");
    TIniFile ini(dir.File("a.ini"));
    struct Case {
        const char* key;
        int expected;
    } cases[] = {{"A", 211}, {"B", -5}, {"C", 7}, {"D", 300}, {"E", 300}, {"F", 300}, {"G", 0}, {"Missing", 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.ReadInteger("S", c.key, 300), c.expected);
    }
    // 211 reads as true and 0 reads as false.
    EXPECT_TRUE(ini.ReadBool("S", "A", false));
    EXPECT_FALSE(ini.ReadBool("S", "G", true));
    EXPECT_TRUE(ini.ReadBool("S", "H", true));   // not a number: the default
    EXPECT_FALSE(ini.ReadBool("S", "H", false));
}

TEST(IniFile, MissingFileIsEmpty) {
    TempDir dir;
    // Opening a path that does not exist is not an error.
    TIniFile ini(dir.File("none.ini"));
    EXPECT_TRUE(ini.ReadSections().empty());
    EXPECT_EQ(ini.ReadString("A", "B", "d"), "d");
    EXPECT_FALSE(std::filesystem::exists(dir.File("none.ini")));   // reading never creates it
}

TEST(IniFile, WritesRoundTrip) {
    TempDir dir;
    const std::string name = dir.File("w.ini");
    WriteBytes(name, "[One]\nA=1\nB=2\n[Two]\nC=3\n");
    {
        // The inner scope destroys this TIniFile before the file is reopened as back, so the
        // checks after it read what was written to disk.
        TIniFile ini(name);
        ini.WriteString("one", "b", "二");          // existing key keeps its place and spelling
        ini.WriteString("One", "New", " padded ");  // new key at the end of its section
        ini.WriteInteger("Three", "N", -42);        // new section at the end
        ini.WriteBool("Three", "Flag", true);
        ini.WriteString("Two", "Multi", "a\r\nb");  // a line break cannot survive a line format
        EXPECT_EQ(ini.ReadString("One", "B", ""), "二");
    }
    TIniFile back(name);
    EXPECT_EQ(back.ReadSections(), (Lines{"One", "Two", "Three"}));
    // B keeps its place and its original spelling but takes the new value. New comes back without
    // the padding it was written with.
    EXPECT_EQ(back.ReadSectionValues("One"), (Lines{"A=1", "B=二", "New=padded"}));
    EXPECT_EQ(back.ReadInteger("Three", "N", 0), -42);
    EXPECT_TRUE(back.ReadBool("Three", "Flag", false));
    // The CR and the LF of the stored value each come back as one space, which is why the result
    // has two spaces.
    EXPECT_EQ(back.ReadString("Two", "Multi", ""), "a  b");

    // Names match regardless of case. Each change is on disk at once, since a fresh TIniFile
    // opened on the same name sees it.
    back.DeleteKey("ONE", "a");
    back.EraseSection("two");
    back.DeleteKey("Nowhere", "A");   // missing: nothing happens
    back.EraseSection("Nowhere");
    TIniFile again(name);
    EXPECT_EQ(again.ReadSections(), (Lines{"One", "Three"}));
    EXPECT_EQ(again.ReadSection("One"), (Lines{"B", "New"}));
}

TEST(IniFile, AWholeSectionIsReplacedInOneWrite) {
    TempDir dir;
    const std::string name = dir.File("s.ini");
    WriteBytes(name, "[Grid]\nOld=1\nKept=2\n[Other]\nX=1\n");
    TIniFile ini(name);
    // Kept is given twice in different case, and a padded key has a line break in its value. The
    // whole Grid section is replaced: Old disappears, the first Kept wins, and New's value is
    // trimmed with its LF turned into one space.
    ini.WriteSection("grid", {{"Kept", "9"}, {" New ", " a\nb "}, {"kept", "lost"}});
    // A section that does not exist yet is appended after the existing ones.
    ini.WriteSection("Added", {{"K", "v"}});
    TIniFile back(name);
    EXPECT_EQ(back.ReadSections(), (Lines{"Grid", "Other", "Added"}));
    EXPECT_EQ(back.ReadSectionValues("Grid"), (Lines{"Kept=9", "New=a b"})) << "a key given twice keeps its first value";
    // Other is untouched by either call and keeps its contents.
    EXPECT_EQ(back.ReadString("Other", "X", ""), "1");
}

TEST(IniFile, ReadsGb18030FilesOfOlderTools) {
    TempDir dir;
    // "[费用]\nName=费用调整\nRare=𠀀\nBad=<lone lead byte>\n" encoded as GB18030.
    const std::string bytes =
        "[\xB7\xD1\xD3\xC3]\nName=\xB7\xD1\xD3\xC3\xB5\xF7\xD5\xFB\nRare=\x95\x32\x82\x36\nBad=A\x81";
    WriteBytes(dir.File("gb.ini"), bytes);
    // Reads return the text as UTF-8. The lone lead byte at the end of Bad becomes one U+FFFD,
    // while the A before it survives.
    TIniFile ini(dir.File("gb.ini"));
    EXPECT_EQ(ini.ReadSections(), (Lines{"费用"}));
    EXPECT_EQ(ini.ReadString("费用", "Name", ""), "费用调整");
    EXPECT_EQ(ini.ReadString("费用", "Rare", ""), "𠀀");   // four-byte form
    EXPECT_EQ(ini.ReadString("费用", "Bad", ""), "A\uFFFD");   // damage stays local

    ini.WriteString("费用", "Name", "费用");   // written back as UTF-8
    // The rewritten line is looked for as UTF-8 bytes followed by LF.
    EXPECT_EQ(ReadBytes(dir.File("gb.ini")).find("Name=费用\n") != std::string::npos, true);
}

TEST(IniFile, RewriteReplacesTheFileAtomically) {
    TempDir dir;
    const std::string name = dir.File("atomic.ini");
    WriteBytes(name, "[S]\nA=old\n");
    // A hard link keeps the old file's contents visible: a rewrite in place would
    // change it, a rename of a new file over the name does not.
    std::filesystem::create_hard_link(name, dir.File("old-link.ini"));
    // A mode other than the usual default makes it visible whether the new file takes over the old
    // file's permissions.
    ASSERT_EQ(chmod(name.c_str(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(stat(name.c_str(), &before), 0);

    TIniFile ini(name);
    ini.WriteString("S", "A", "new");

    struct stat after {};
    ASSERT_EQ(stat(name.c_str(), &after), 0);
    // A different inode number shows that a different file now sits under the name.
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0640u);   // the permissions stay
    EXPECT_EQ(ReadBytes(dir.File("old-link.ini")), "[S]\nA=old\n");
    EXPECT_EQ(ReadBytes(name), "[S]\nA=new\n");
    int files = 0;
    // The two entries expected are atomic.ini and the hard link.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++files;
    EXPECT_EQ(files, 2);   // no temporary file left behind
}

TEST(IniFile, FailedWriteRaisesAndKeepsNothingHalfWritten) {
    TempDir dir;
    // The parent folder does not exist, so the write cannot create its file.
    TIniFile ini(dir.File("no-such-folder/x.ini"));
    EXPECT_THROW(ini.WriteString("S", "A", "1"), EFileError);
    // The failed write does not create the missing folder either.
    EXPECT_FALSE(std::filesystem::exists(dir.File("no-such-folder")));
}
