#include "data/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/helpers.h"
#include "tests/data/temp_folder.h"

namespace quillet {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;
namespace fs = std::filesystem;
namespace key = settings_key;

std::string Gb(std::string_view utf8) {
    return EncodeGb18030(utf8);
}

std::string Utf16(std::string_view ascii, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
        if (bigEndian) out += '\0';
        out += c;
        if (!bigEndian) out += '\0';
    }
    return out;
}

class SettingsTest : public ::testing::Test {
  protected:
    TempFolder dir;
    fs::path ini() const { return dir / "vq.ini"; }
    Settings LoadFrom(const std::string& bytes) {
        WriteBytes(ini(), bytes);
        SettingsFile file(dir.path());
        EXPECT_TRUE(file.open());
        return file.load();
    }
};

TEST_F(SettingsTest, MissingFileGivesDefaultsAndTheFirstCloseWritesAllKeys) {
    SettingsFile file(dir.path());
    ASSERT_TRUE(file.open());
    Settings s = file.load();
    EXPECT_EQ(s, DefaultSettings(dir.path()));
    for (const FilterBoxSettings& v : {s.agenda, s.monthPage, s.monthChart, s.desk})
        EXPECT_EQ(v, (FilterBoxSettings{true, true, false}));
    EXPECT_FALSE(s.isSound);
    EXPECT_FALSE(s.isBeep);
    EXPECT_EQ(s.skipTime, 10);
    EXPECT_EQ(s.soundFileName, (dir / "vq.wav").string());
    EXPECT_TRUE(s.autorun);
    EXPECT_FALSE(s.calendarLeft);
    EXPECT_FALSE(fs::exists(ini()));

    // The main window's close: view filters, then the general save.
    s.calendarLeft = DefaultCalendarLeft(1920, 200);
    EXPECT_EQ(*s.calendarLeft, 1620);
    ASSERT_TRUE(file.saveViewFilters(s));
    ASSERT_TRUE(file.saveGeneral(s));
    const std::string bytes = ReadBytes(ini());
    EXPECT_EQ(bytes.substr(0, 6), "[vq]\r\n");
    EXPECT_NE(bytes.find(Gb("显示周期提醒_tl=1\r\n")), std::string::npos);
    EXPECT_NE(bytes.find(Gb("日历left=1620\r\n")), std::string::npos);
    EXPECT_EQ(bytes.find("\n\n"), std::string::npos);
    IniFile read(ini());
    ASSERT_TRUE(read.load());
    size_t keys = 0;
    for (auto order :
         {std::vector<std::string_view>(kGeneralSaveOrder.begin(), kGeneralSaveOrder.end()),
          std::vector<std::string_view>(kViewFilterSaveOrder.begin(), kViewFilterSaveOrder.end())})
        for (std::string_view k : order) keys += read.read(kSettingsSection, k).has_value();
    EXPECT_EQ(keys, 25u);

    // What was written reads back the same.
    SettingsFile again(dir.path());
    ASSERT_TRUE(again.open());
    EXPECT_EQ(again.load(), s);
}

TEST_F(SettingsTest, NumbersAreReadWithDefaultsAndLimits) {
    struct Case {
        const char* value;
        int skipTime;
        bool isSound;  // the same text as issound (default false)
    };
    const Case cases[] = {
        {"3", 10, true},    {"5", 10, true},     {"10", 10, true},   {"17", 17, true},
        {"60", 60, true},   {"90", 60, true},    {"-4", 10, true},   {"0", 10, false},
        {"abc", 10, false}, {"", 10, false},     {" 30 ", 30, true}, {"3000000000", 10, false},
        {"1.5", 10, false}, {"0x10", 10, false},
    };
    for (const Case& c : cases) {
        const Settings s = LoadFrom(std::string("[vq]\r\nskiptime=") + c.value +
                                    "\r\nissound=" + c.value + "\r\n");
        EXPECT_EQ(s.skipTime, c.skipTime) << c.value;
        EXPECT_EQ(s.isSound, c.isSound) << c.value;
    }
    const Settings s =
        LoadFrom(Gb("[vq]\r\n显示周期提醒=0\r\n显示停止的_tl=x\r\npage2=3\r\n日历top=-"
                    "20\r\n日历left=abc\r\n自动运行=0\r\n"));
    EXPECT_FALSE(s.agenda.periodic);
    EXPECT_FALSE(s.desk.stopped);  // not a number: the default
    EXPECT_EQ(s.page2, 3);
    EXPECT_EQ(s.calendarTop, -20);
    EXPECT_FALSE(s.calendarLeft);
    EXPECT_FALSE(s.autorun);
}

TEST_F(SettingsTest, SoundFileFallsBackWhenItDoesNotExist) {
    const fs::path sound = dir / "提醒.mp3";
    WriteBytes(sound, "x");
    EXPECT_EQ(LoadFrom(Gb("[vq]\r\nsoundfilename=" + sound.string() + "\r\n")).soundFileName,
              sound.string());
    fs::remove(sound);
    EXPECT_EQ(LoadFrom(Gb("[vq]\r\nsoundfilename=" + sound.string() + "\r\n")).soundFileName,
              (dir / "vq.wav").string());
}

TEST_F(SettingsTest, OddFilesAreReadAsTheProfileFunctionsWould) {
    struct Case {
        const char* name;
        std::string bytes;
        int skipTime;
    };
    const Case cases[] = {
        {"garbage lines", "\x01\x02junk\r\n=5\r\n[vq\r\n[vq]\r\nnot a key\r\nskiptime=20\r\n", 20},
        {"duplicate keys: first wins", "[vq]\nskiptime=20\nskiptime=30\n", 20},
        {"second section of the name is not searched", "[vq]\n[other]\n[VQ]\nskiptime=20\n", 10},
        {"no section header", "skiptime=20\r\n", 10},
        {"names without case, blanks ignored", "  [ VQ ]  \r\n  SkipTime  =  25  \r\n", 25},
        {"UTF-8 mark", "\xEF\xBB\xBF[vq]\r\nskiptime=30\r\n", 30},
        {"UTF-16 little endian", Utf16("[vq]\r\nskiptime=35\r\n", false), 35},
        {"UTF-16 big endian", Utf16("[vq]\r\nskiptime=40\r\n", true), 40},
        {"old CR line ends", "[vq]\rskiptime=20\r", 20},
        {"empty file", "", 10},
    };
    for (const Case& c : cases) EXPECT_EQ(LoadFrom(c.bytes).skipTime, c.skipTime) << c.name;

    // Chinese keys in every encoding.
    EXPECT_FALSE(LoadFrom(Gb("[vq]\n显示天周期=0\n")).agenda.daily);
    EXPECT_FALSE(LoadFrom("\xEF\xBB\xBF[vq]\n显示天周期=0\n").agenda.daily);
    EXPECT_FALSE(LoadFrom("[vq]\n显示天周期=0\n").agenda.daily);  // UTF-8 without a mark
}

TEST_F(SettingsTest, SavesKeepUnknownLinesAndChangeOnlyTheirOwnKeys) {
    const std::string badBytes = "\x81\x20\xFF line that is no text";
    WriteBytes(ini(),
               "; comment\r\n[other]\r\na=1\r\n\r\n[vq]\r\nSKIPTIME=30\r\nunknown=" + Gb("值") +
                   "\r\nskiptime=45\r\n" + badBytes + "\r\n\r\n[last]\r\nb=2\r\n");
    SettingsFile file(dir.path());
    ASSERT_TRUE(file.open());
    Settings s = file.load();
    EXPECT_EQ(s.skipTime, 30);

    s.desk.stopped = true;
    ASSERT_TRUE(file.saveViewFilters(s));
    std::string bytes = ReadBytes(ini());
    EXPECT_NE(bytes.find(Gb("显示停止的_tl=1\r\n")), std::string::npos);
    EXPECT_EQ(bytes.find("issound"), std::string::npos);  // general keys are not written
    EXPECT_EQ(bytes.find("SKIPTIME=30"), bytes.find("SKIPTIME"));

    s.skipTime = 15;
    ASSERT_TRUE(file.saveGeneral(s));
    bytes = ReadBytes(ini());
    EXPECT_EQ(bytes.substr(0, 33), "; comment\r\n[other]\r\na=1\r\n\r\n[vq]\r\n");
    EXPECT_NE(bytes.find("skiptime=15\r\nunknown=" + Gb("值") + "\r\nskiptime=45\r\n" + badBytes +
                         "\r\n"),
              std::string::npos);
    // New keys go to the end of the section, before the blank line and the next section.
    EXPECT_NE(bytes.find(Gb("日历top=0\r\n\r\n[last]\r\nb=2\r\n")), std::string::npos);
    EXPECT_EQ(bytes.find(Gb("日历left")), std::string::npos);  // no known position yet

    // A line someone added since start-up survives the next save.
    WriteBytes(ini(), ReadBytes(ini()) + "added=1\r\n");
    ASSERT_TRUE(file.saveViewFilters(s));
    EXPECT_NE(ReadBytes(ini()).find("added=1\r\n"), std::string::npos);
}

TEST_F(SettingsTest, AFailedSaveLeavesTheFileAndReportsIt) {
    WriteBytes(ini(), "[vq]\r\nskiptime=30\r\n");
    SettingsFile file(dir.path());
    ASSERT_TRUE(file.open());
    fs::create_directories(TempPathFor(ini()) / "x");
    Settings s = file.load();
    s.skipTime = 50;
    const FileResult r = file.saveGeneral(s);
    EXPECT_FALSE(r);
    EXPECT_NE(r.message.find("vq.ini"), std::string::npos);
    EXPECT_EQ(ReadBytes(ini()), "[vq]\r\nskiptime=30\r\n");
}

TEST_F(SettingsTest, AFileThatCouldNotBeReadIsNotOverwrittenByTheSaves) {
    // Root reads every file, so the check runs in a child as an ordinary user when needed.
    const std::string held = "[vq]\r\nskiptime=30\r\nissound=1\r\n";
    WriteBytes(ini(), held);
    fs::permissions(ini(), fs::perms::none);
    fs::permissions(dir.path(), fs::perms::all);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        SettingsFile file(dir.path());
        if (file.open()) ::_exit(3);  // readable after all: nothing to check
        Settings s = file.load();     // the defaults
        const FileResult general = file.saveGeneral(s);
        const FileResult filters = file.saveViewFilters(s);
        const bool refused =
            !general && !filters && general.message.find("vq.ini") != std::string::npos;
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    fs::permissions(ini(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadBytes(ini()), held);

    // Once the file reads again, the saves go on as before.
    SettingsFile file(dir.path());
    ASSERT_TRUE(file.open());
    Settings s = file.load();
    s.skipTime = 40;
    ASSERT_TRUE(file.saveGeneral(s));
    EXPECT_NE(ReadBytes(ini()).find("skiptime=40\r\n"), std::string::npos);
}

TEST_F(SettingsTest, AFifoAFolderOrADeviceInPlaceOfTheFileIsSaidAndLeftAlone) {
    // Reading a FIFO or a device would never end; they and a folder are refused like an
    // unreadable file: defaults, a message naming the file and what it is, and no save
    // replaces what is there. The saves fail with the open's own words, so it is said once.
    struct Case {
        const char* what;
        fs::file_type type;
        const char* kind;
    };
    for (const Case c : {Case{"fifo", fs::file_type::fifo, "命名管道"},
                         Case{"folder", fs::file_type::directory, "文件夹"},
                         Case{"device", fs::file_type::symlink, "设备文件"}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(ini());
        if (c.type == fs::file_type::fifo)
            ASSERT_EQ(::mkfifo(ini().c_str(), 0600), 0);
        else if (c.type == fs::file_type::directory)
            fs::create_directory(ini());
        else
            fs::create_symlink("/dev/zero", ini());
        SettingsFile file(dir.path());
        const FileResult opened = file.open();
        EXPECT_FALSE(opened);
        EXPECT_NE(opened.message.find(ini().string() + " 是" + c.kind), std::string::npos)
            << opened.message;
        EXPECT_NE(opened.message.find("不会保存"), std::string::npos) << opened.message;
        EXPECT_EQ(file.load(), DefaultSettings(dir.path()));
        const FileResult general = file.saveGeneral(file.load());
        const FileResult filters = file.saveViewFilters(file.load());
        EXPECT_FALSE(general);
        EXPECT_EQ(general.message, opened.message);
        EXPECT_EQ(filters.message, opened.message);
        EXPECT_EQ(fs::symlink_status(ini()).type(), c.type);
    }
}

// A new installation starts with "声音提醒" ticked; the built-in default stays off, and a
// vq.ini that is already there (whatever it holds, even a link) is the user's and stays.
TEST_F(SettingsTest, TheInstallationsFileTicksSoundAndNeverReplacesTheUsers) {
    ASSERT_TRUE(WriteInstallationSettings(dir.path()));
    SettingsFile file(dir.path());
    ASSERT_TRUE(file.open());
    Settings expected = DefaultSettings(dir.path());
    EXPECT_FALSE(expected.isSound);
    expected.isSound = true;
    EXPECT_EQ(file.load(), expected);

    for (const std::string held : {"[vq]\r\nissound=0\r\nskiptime=30\r\n", ""}) {
        WriteBytes(ini(), held);
        ASSERT_TRUE(WriteInstallationSettings(dir.path()));
        EXPECT_EQ(ReadBytes(ini()), held);
    }
    fs::remove(ini());
    WriteBytes(dir / "mine.ini", "[vq]\r\nissound=0\r\n");
    fs::create_symlink(dir / "mine.ini", ini());
    ASSERT_TRUE(WriteInstallationSettings(dir.path()));
    EXPECT_TRUE(fs::is_symlink(ini()));
    EXPECT_EQ(ReadBytes(dir / "mine.ini"), "[vq]\r\nissound=0\r\n");
}

TEST(IniFile, ValuesWithLineBreaksStayOneLine) {
    IniFile ini;
    ini.write("vq", "soundfilename", "a\r\nb=c");
    EXPECT_EQ(ini.bytes(), "[vq]\r\nsoundfilename=ab=c\r\n");
    EXPECT_EQ(ini.read("vq", "soundfilename"), "ab=c");
}

}  // namespace
}  // namespace quillet
