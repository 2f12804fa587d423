// Outside files are read only when they are regular files; FIFOs and devices are refused at
// once instead of blocking or never ending. (A read that blocked would be ended by the test
// runner's time limit.)
#include "core/regular_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace quillet {
namespace {

namespace fs = std::filesystem;

class RegularFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("quillet-regular-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(RegularFile, ReadsRegularFilesAndRefusesEverythingElse) {
    std::ofstream(dir_ / "plain.txt", std::ios::binary) << std::string("a\0b\r\n", 5);
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir_ / "folder");
    fs::create_symlink(dir_ / "plain.txt", dir_ / "to-plain");
    fs::create_symlink(dir_ / "fifo", dir_ / "to-fifo");
    fs::create_symlink(dir_ / "nothing", dir_ / "dangling");
    std::ofstream(dir_ / "empty.txt", std::ios::binary);

    struct Case {
        fs::path file;
        FileReadStatus status;
        std::string bytes;
    };
    const Case cases[] = {
        {dir_ / "plain.txt", FileReadStatus::Ok, std::string("a\0b\r\n", 5)},
        {dir_ / "to-plain", FileReadStatus::Ok, std::string("a\0b\r\n", 5)},
        {dir_ / "empty.txt", FileReadStatus::Ok, ""},
        {dir_ / "fifo", FileReadStatus::NotRegular, ""},
        {dir_ / "to-fifo", FileReadStatus::NotRegular, ""},
        {dir_ / "folder", FileReadStatus::NotRegular, ""},
        {"/dev/zero", FileReadStatus::NotRegular, ""},
        {"/dev/null", FileReadStatus::NotRegular, ""},
        {dir_ / "missing", FileReadStatus::Missing, ""},
        {dir_ / "dangling", FileReadStatus::Missing, ""},
        {dir_ / "plain.txt" / "below", FileReadStatus::Missing, ""},
    };
    for (const Case& c : cases) {
        std::string bytes = "left over";
        const FileRead r = ReadRegularFile(c.file, bytes);
        EXPECT_EQ(r.status, c.status) << c.file;
        EXPECT_EQ(bytes, c.bytes) << c.file;
        EXPECT_EQ(CheckRegularFile(c.file).status, c.status) << c.file;
        EXPECT_EQ(r.reason().empty(), c.status == FileReadStatus::Ok) << c.file;
        MappedFile mapped;
        EXPECT_EQ(MapRegularFile(c.file, mapped).status, c.status) << c.file;
        EXPECT_EQ(mapped.bytes(), c.bytes) << c.file;
    }
    EXPECT_EQ(FileRead{FileReadStatus::NotRegular}.reason(), "不是普通文件，不能读取");
}

// A mapped file tells a write into it (its bytes may have changed under the reader) from a
// file renamed into its place (the mapped one stays as it was).
TEST_F(RegularFile, AMappedFileKnowsWhetherItWasWrittenInto) {
    const fs::path file = dir_ / "table";
    std::ofstream(file, std::ios::binary) << std::string(10000, 'a');
    MappedFile mapped;
    ASSERT_TRUE(MapRegularFile(file, mapped));
    EXPECT_EQ(mapped.bytes(), std::string(10000, 'a'));
    EXPECT_TRUE(mapped.unchanged());

    std::ofstream(dir_ / "new", std::ios::binary) << "b";
    fs::rename(dir_ / "new", file);
    EXPECT_TRUE(mapped.unchanged());
    EXPECT_EQ(mapped.bytes(), std::string(10000, 'a'));

    ASSERT_TRUE(MapRegularFile(file, mapped));
    EXPECT_EQ(mapped.bytes(), "b");
    { std::ofstream(file, std::ios::binary | std::ios::app) << "c"; }
    EXPECT_FALSE(mapped.unchanged());
    ASSERT_TRUE(MapRegularFile(file, mapped));
    EXPECT_TRUE(mapped.unchanged());
    // The same length, written again.
    const int fd = ::open(file.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    struct timespec later[2] = {{0, UTIME_OMIT}, {0, 0}};
    ASSERT_EQ(::clock_gettime(CLOCK_REALTIME, &later[1]), 0);
    later[1].tv_sec += 5;
    ASSERT_EQ(::pwrite(fd, "x", 1, 0), 1);
    ASSERT_EQ(::futimens(fd, later), 0);
    ::close(fd);
    EXPECT_FALSE(mapped.unchanged());
}

TEST_F(RegularFile, AFifoWithAWriterIsRefusedToo) {
    // With a writer at the other end a read would wait for the writer's data.
    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    std::string bytes;
    EXPECT_EQ(ReadRegularFile(fifo, bytes).status, FileReadStatus::NotRegular);
    ::close(writer);
    ::close(reader);
}

}  // namespace
}  // namespace quillet
