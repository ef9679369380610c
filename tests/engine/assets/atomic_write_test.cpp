// Whole-file replacement: a failing write (full disk, no folder, a device)
// reports failure and leaves the old file exactly as it was, with nothing
// left behind.
#include "engine/assets/atomic_write.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/image/image_codec.hpp"
#include "tests/fixtures/disk_full.hpp"

namespace fs = std::filesystem;

namespace {

// Each test works in its own folder, named after the process and the test, so that tests run in
// parallel do not see each other's files.
class AtomicWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tw_atomic_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process number may have left, since stray
        // files would upset filesIn().
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Counts the entries directly in the folder. With the picture as the only expected file, a
    // temporary file left beside it would make this 2.
    size_t filesIn() const {
        return size_t(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }
    fs::path dir_;
};

using tw_test::DiskFullAfter;

// Synced or not, the file is replaced whole and every failure is reported:
// the sync only decides what a power cut leaves.
constexpr engine::Durability kDurabilities[] = {engine::Durability::Synced, engine::Durability::Unsynced};

TEST_F(AtomicWriteTest, ReplacesTheFileWhole) {
    for (const engine::Durability durability : kDurabilities) {
        SCOPED_TRACE(durability == engine::Durability::Synced ? "synced" : "unsynced");
        const fs::path path = dir_ / "picture.png";
        std::ofstream(path) << "old";
        const std::string text = durability == engine::Durability::Synced ? "new picture" : "newer picture";
        std::string error;
        ASSERT_TRUE(engine::writeFileAtomically(
            path.string(), {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error, durability))
            << error;
        EXPECT_EQ(read(path), text);
        EXPECT_EQ(filesIn(), 1u);
        // Temporary files are commonly created readable by their owner alone. The file that takes
        // the old one's place must be readable by other users too.
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::others_read, fs::perms::others_read);
    }
}

TEST_F(AtomicWriteTest, FailuresLeaveTheOldFileAndNoTemporaryFile) {
    for (const engine::Durability durability : kDurabilities) {
        SCOPED_TRACE(durability == engine::Durability::Synced ? "synced" : "unsynced");
        const fs::path path = dir_ / "picture.png";
        const std::string old(1000, 'o');
        std::ofstream(path) << old;
        const std::vector<uint8_t> big(64 * 1024, 'n');
        std::string error;
        {
            // The 65536 bytes to write are far beyond the limit of 4096, so the failure comes
            // partway through the data. The inner block ends the limit before the checks and the
            // next cases run.
            DiskFullAfter full(4096);
            EXPECT_FALSE(engine::writeFileAtomically(path.string(), big, error, durability));
        }
        EXPECT_NE(error.find("write"), std::string::npos) << error;
        EXPECT_EQ(read(path), old);
        EXPECT_EQ(filesIn(), 1u) << "no temporary file left";

        // Cleared so that the text of the previous failure cannot pass for this one's.
        error.clear();
        // With the folder missing, not even a temporary file can be made, so this failure comes at
        // an earlier step than the full disk.
        EXPECT_FALSE(
            engine::writeFileAtomically((dir_ / "no_folder" / "x.png").string(), big, error, durability));
        EXPECT_FALSE(error.empty());

        // A device is never replaced, nor written as if it were a file.
        error.clear();
        EXPECT_FALSE(engine::writeFileAtomically("/dev/full", big, error, durability));
        // The text shows that the path was refused for its kind. A write to this device would have
        // failed with a disk-full error instead, and putting a file in its place would make the
        // device check below fail.
        EXPECT_EQ(error, "not a regular file");
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
    }
}

TEST_F(AtomicWriteTest, AnEncodedPictureOnAFullDiskIsReportedAndTheOldOneKept) {
    const fs::path path = dir_ / "Image_Save.png";
    std::ofstream(path) << "the old picture";
    std::vector<uint8_t> noise(256 * 256 * 4);
    // Scatters the byte values so that neither format can pack the picture into the 2048 bytes
    // allowed below; a plain picture could fit, and the save would then succeed. For example, i =
    // 0 gives 0 and i = 1 gives 187.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 2654435761u >> 13);
    for (auto format : {engine::ImageFormat::Jpeg, engine::ImageFormat::Png}) {
        std::string error;
        {
            DiskFullAfter full(2048);
            // The encoder must pass on the failure of the file write: a false result, a reason in
            // error, and the old picture untouched for both formats.
            EXPECT_FALSE(
                engine::encodeImage(path.string(), noise.data(), 256, 256, format, false, 90, error));
        }
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(read(path), "the old picture");
        EXPECT_EQ(filesIn(), 1u);
    }
}

}  // namespace
