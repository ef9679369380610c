// The disk's streams: a file read in pieces, to its end within a limit,
// whatever it is (a file, a pipe, a device); a folder or a failed read says
// why, as the system does.
#include "engine/assets/file_reader.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Holds one file of ten known bytes. The folder name carries only the process number, which is
// enough as long as tests in one process run one after another.
class DiskStreams : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tw_disk_streams_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::ofstream(dir_ / "ten.txt") << "0123456789";
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(DiskStreams, AreReadToTheirEndWithinALimitOrSayWhyNot) {
    struct Case {
        std::string path;
        size_t limit;
        const char* openError;  // "" when it opens
        // Not looked at in rows whose open fails; the loop moves on before reading.
        engine::ReadToEnd result;
        const char* readError;
        // What the buffer holds afterwards. When the input is too long this is the limit plus one,
        // as the extra byte is what proves there is more: a limit of 9 leaves 10 bytes.
        size_t bytes;
    };
    const std::string ten = (dir_ / "ten.txt").string();
    // The limit itself is allowed, so ten bytes within 10 are whole and within 9 are too long. The
    // process's own memory opens like a file but fails on the first read, because nothing is
    // mapped at address 0, and so tests a read error after a good open.
    const Case cases[] = {
        {ten, 100, "", engine::ReadToEnd::Whole, "", 10},
        {ten, 10, "", engine::ReadToEnd::Whole, "", 10},
        {ten, 9, "", engine::ReadToEnd::TooLong, "", 10},
        {"/dev/zero", 1 << 20, "", engine::ReadToEnd::TooLong, "", (1 << 20) + 1},  // no size to ask
        {"/proc/self/mem", 100, "", engine::ReadToEnd::Failed, "Input/output error", 0},
        {dir_.string(), 100, "a folder, not a file", engine::ReadToEnd::Failed, "", 0},
        {(dir_ / "absent.txt").string(), 100, "No such file or directory", engine::ReadToEnd::Failed, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " within " + std::to_string(c.limit));
        std::string error;
        std::unique_ptr<engine::FileStream> stream = engine::diskReader()->open(c.path, error);
        if (*c.openError) {
            EXPECT_EQ(stream, nullptr);
            EXPECT_EQ(error, c.openError);
            continue;
        }
        ASSERT_NE(stream, nullptr) << error;
        std::vector<uint8_t> bytes;
        EXPECT_EQ(engine::readToEnd(*stream, c.limit, bytes, error), c.result);
        EXPECT_EQ(bytes.size(), c.bytes);
        if (*c.readError) {
            EXPECT_EQ(error, c.readError);
        }
    }
}

TEST_F(DiskStreams, AFileTellsItsSizeAndSeeksAPipeDoesNeither) {
    std::string error;
    auto file = engine::diskReader()->open((dir_ / "ten.txt").string(), error);
    ASSERT_NE(file, nullptr) << error;
    EXPECT_EQ(file->size(), 10u);
    // From position 7 only three of the ten bytes remain, so a read of 8 returns 3. The zeroed
    // buffer then ends the text for the comparison.
    ASSERT_TRUE(file->seek(7));
    char tail[8] = {};
    EXPECT_EQ(file->read(tail, sizeof tail, error), 3);
    EXPECT_STREQ(tail, "789");

    const std::string fifo = (dir_ / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe waits until its other end is opened too, so the writer needs its own thread,
    // started before the open below.
    std::thread writer([&fifo] { std::ofstream(fifo) << "tap 1 2\n"; });
    auto pipe = engine::diskReader()->open(fifo, error);
    ASSERT_NE(pipe, nullptr) << error;
    EXPECT_EQ(pipe->size(), std::nullopt);
    std::vector<uint8_t> bytes;
    // With no size to go by, the end shows only when the writer closes its side, so reading must
    // go on until then.
    EXPECT_EQ(engine::readToEnd(*pipe, 100, bytes, error), engine::ReadToEnd::Whole);
    writer.join();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "tap 1 2\n");
    EXPECT_FALSE(pipe->seek(0));
}

}  // namespace
