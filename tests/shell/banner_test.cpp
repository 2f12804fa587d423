#include "shell/banner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/helpers.h"
#include "lifecycle/names.h"

namespace quillet::shell {

using namespace quillet::lifecycle;
namespace {

TEST(BannerList, EntriesNeedBothMarksAndAPositiveTime) {
    const std::string text =
        "header *1* *2* 99\r\n"
        "a.png*1*https://a.example/*2*3000\r\n"
        "b.png*1*no second mark\r\n"
        "c.png*1*更新Quillet*2* 1500 \r\n"
        "d.png*1*https://d.example/*2*soon\r\n"
        "e.png*1*https://e.example/*2*0\r\n"
        "f.png*2*backwards*1*x\n";
    const auto entries = ParseBannerList(text);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].picture, "a.png");
    EXPECT_EQ(entries[0].link, "https://a.example/");
    EXPECT_EQ(entries[0].displayMs, 3000);
    EXPECT_EQ(entries[1].link, "更新Quillet");
    EXPECT_EQ(entries[1].displayMs, 1500);
    EXPECT_TRUE(ParseBannerList("header\r\na.png 3000\r\n").empty());
}

TEST(BannerList, ShortTimesAreRaisedAndNamesMustStayInTheFolder) {
    const std::string text =
        "header\r\n"
        "fast.png*1*https://a/*2*1\r\n"
        "almost.png*1*https://b/*2*999\r\n"
        "ok.png*1*https://c/*2*1000\r\n"
        "../up.png*1*https://x/*2*3000\r\n"
        "/etc/abs.png*1*https://x/*2*3000\r\n"
        "sub/../../up.png*1*https://x/*2*3000\r\n"
        "..\\win.png*1*https://x/*2*3000\r\n"
        "sub/../back.png*1*https://d/*2*2000\r\n"
        "sub/deep.png*1*https://e/*2*2000\r\n";
    std::vector<std::pair<std::string, int>> got;
    for (const BannerEntry& e : ParseBannerList(text)) got.emplace_back(e.picture, e.displayMs);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"fast.png", kMinBannerDisplayMs},
                                                             {"almost.png", 1000},
                                                             {"ok.png", 1000},
                                                             {"sub/../back.png", 2000},
                                                             {"sub/deep.png", 2000}}));
}

TEST(BannerList, APictureIsARegularFileInsideTheFolder) {
    namespace fs = std::filesystem;
    const fs::path root =
        fs::temp_directory_path() / ("quillet-banner-pics-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path folder = root / "vqdown";
    fs::create_directories(folder / "sub");
    for (const fs::path& f : {folder / "a.png", folder / "sub" / "b.png", root / "outside.png"})
        std::ofstream(f, std::ios::binary) << "png";
    fs::create_symlink(folder / "a.png", folder / "link-in.png");
    fs::create_symlink(root / "outside.png", folder / "link-out.png");
    fs::create_symlink(root, folder / "up");
    ASSERT_EQ(::mkfifo((folder / "fifo.png").c_str(), 0600), 0);

    for (const char* name : {"a.png", "sub/b.png", "sub/../a.png", "link-in.png"})
        EXPECT_EQ(BannerPictureFile(folder, name), folder / name) << name;
    for (const char* name : {"../outside.png", "link-out.png", "up/outside.png", "fifo.png",
                             "missing.png", "sub", "", "/etc/passwd"})
        EXPECT_FALSE(BannerPictureFile(folder, name)) << name;
    fs::remove_all(root);
}

TEST(BannerList, FileIsReadOnlyWhenScrambledWithItsKey) {
    // One folder per process: test runs of other build trees may run at the same time.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("quillet-banner-file-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string clear = "横幅\r\na.png*1*https://a.example/*2*2000\r\n";
    auto write = [&](const std::string& bytes) {
        std::ofstream(dir / "vqdown.txt", std::ios::binary | std::ios::trunc) << bytes;
    };
    write(ScrambleBannerList(clear));
    ASSERT_EQ(ReadBannerListFile((dir / "vqdown.txt").string()).size(), 1u);
    write(EncodeGb18030(clear));  // not scrambled: reads as garbage, no entries
    EXPECT_TRUE(ReadBannerListFile((dir / "vqdown.txt").string()).empty());
    write(std::string("\x00\xff\xfe garbage", 11));
    EXPECT_TRUE(ReadBannerListFile((dir / "vqdown.txt").string()).empty());
    EXPECT_TRUE(ReadBannerListFile((dir / "missing.txt").string()).empty());
    // Neither waited on nor read without end.
    std::filesystem::remove(dir / "vqdown.txt");
    ASSERT_EQ(::mkfifo((dir / "vqdown.txt").c_str(), 0600), 0);
    EXPECT_TRUE(ReadBannerListFile((dir / "vqdown.txt").string()).empty());
    EXPECT_TRUE(ReadBannerListFile("/dev/zero").empty());
    std::filesystem::remove_all(dir);
}

TEST(BannerRotation, ShowsEntriesInOrderForTheirTimesAndSkipsMissingOnes) {
    BannerRotation rotation("https://quillet.example.org/");
    rotation.setEntries({{"a.png", "https://a/", 3000},
                         {"gone.png", "https://gone/", 9000},
                         {"bad.png", "https://bad/", 7000},
                         {"c.png", "https://c/", 1500}});
    std::vector<std::string> shown;
    auto exists = [](const std::string& n) { return n != "gone.png"; };
    auto load = [&](const std::string& n) {
        if (n == "bad.png") return false;
        shown.push_back(n);
        return true;
    };
    EXPECT_EQ(rotation.currentLink(), "https://quillet.example.org/");
    EXPECT_EQ(rotation.tick(exists, load), 3000);
    EXPECT_EQ(rotation.currentLink(), "https://a/");
    EXPECT_EQ(rotation.tick(exists, load), std::nullopt);  // missing: interval and link stay
    EXPECT_EQ(rotation.currentLink(), "https://a/");
    EXPECT_EQ(rotation.tick(exists, load), 30);  // unloadable: the next one follows at once
    EXPECT_EQ(rotation.tick(exists, load), 1500);
    EXPECT_EQ(rotation.tick(exists, load), 3000);  // round again from the first
    EXPECT_EQ(rotation.index(), 0);
    EXPECT_EQ(shown, (std::vector<std::string>{"a.png", "c.png", "a.png"}));
}

TEST(BannerClick, UpdateKeywordWebAddressOrNothing) {
    EXPECT_EQ(ClassifyBannerClick("xx更新Quillet"), BannerClick::CheckUpdate);
    EXPECT_EQ(ClassifyBannerClick("https://quillet.example.org/"), BannerClick::OpenLink);
    EXPECT_EQ(ClassifyBannerClick(" HTTP://quillet.example.org/a "), BannerClick::OpenLink);
    EXPECT_EQ(ClassifyBannerClick("file:///etc/passwd"), BannerClick::Nothing);
    EXPECT_EQ(ClassifyBannerClick("rm -rf /"), BannerClick::Nothing);
}

TEST(Names, TitleAndExecutableNames) {
    EXPECT_EQ(MainWindowTitle(), "Quillet 超级日程提醒");
    EXPECT_EQ(ExecutableBaseName("/opt/q/NewVQ.exe"), "newvq");
    EXPECT_EQ(ExecutableBaseName("/opt/q/vq"), "vq");
    EXPECT_EQ(ExecutableBaseName("C:\\q\\VQ.EXE"), "vq");
}

}  // namespace
}  // namespace quillet::shell
