/*
 * Checks how a file name becomes a path and how contents are then read, using a small folder tree
 * built anew for each test. Names are looked up through the search paths in order, and the path
 * found is what the text and picture readers work on. A name that holds a path of its own is
 * refused before it can lead out of those folders. The last test swaps the disk for a reader in
 * memory, to show that lookup, text, picture size and decoding all go through the same reader.
 */
#include "engine/assets/file_utils.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "engine/image/image_codec.hpp"
#include "engine/image/image_header.hpp"
#include "tests/fixtures/memory_reader.hpp"

namespace fs = std::filesystem;

namespace {

// The two folders share one file name with different text, so the text read tells which folder
// won. The file secret.txt lies one level above both, where only a name that climbs out of a
// search path could reach it.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("tw_files_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "override");
        fs::create_directories(root_ / "pack" / "sub");
        write(root_ / "override" / "both.txt", "override");
        write(root_ / "pack" / "both.txt", "pack");
        write(root_ / "pack" / "only_pack.txt", "pack");
        write(root_ / "pack" / "sub" / "nested.txt", "nested");
        write(root_ / "secret.txt", "outside");
    }
    void TearDown() override { fs::remove_all(root_); }
    static void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
    fs::path root_;
};

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrderAndFrontInsertionWins) {
    engine::FileUtils files;
    files.addSearchPath((root_ / "pack").string());
    EXPECT_EQ(files.readText("both.txt").value_or(""), "pack");
    // The second argument puts the folder in front of those already added. Names it lacks must
    // still be found in the older folder.
    files.addSearchPath((root_ / "override").string(), true);
    EXPECT_EQ(files.readText("both.txt").value_or(""), "override");
    EXPECT_EQ(files.readText("only_pack.txt").value_or(""), "pack");
    EXPECT_FALSE(files.readText("nowhere.txt").has_value());
}

TEST_F(FileUtilsTest, NamesThatAreReallyPathsAreRefused) {
    engine::FileUtils files;
    files.addSearchPath((root_ / "pack").string());
    // Several of these would reach an existing file if simply joined to the search path, so the
    // refusal is not just a file that is missing. The last name holds no separator and is refused
    // for its leading dots.
    for (const char* name :
         {"../secret.txt", "sub/nested.txt", "..", "", "sub\\nested.txt", "/etc/passwd", "..secret.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(files.fullPathForFilename(name), "");
        EXPECT_FALSE(files.exists(name));
    }
}

TEST_F(FileUtilsTest, WritablePathEndsWithOneSlash) {
    engine::FileUtils files;
    EXPECT_EQ(files.getWritablePath(), "");
    files.setWritablePath("/tmp/x");
    EXPECT_EQ(files.getWritablePath(), "/tmp/x/");
    // A slash that is already there must not be doubled, since callers append a file name
    // directly.
    files.setWritablePath("/tmp/x/");
    EXPECT_EQ(files.getWritablePath(), "/tmp/x/");
}

TEST_F(FileUtilsTest, PngSizeComesFromTheHeaderAndNonPngsAreRejected) {
    const engine::FileUtils files;
    int w = 0, h = 0;
    ASSERT_TRUE(engine::readPngSize(files, std::string(TW_FIXTURE_DIR) + "/images/fish_1.png", w, h));
    EXPECT_EQ(w, 150);
    EXPECT_EQ(h, 90);

    // At 44 bytes this text is long enough to hold a PNG header, so it must be refused for its
    // contents. The next file starts like a PNG but stops before the width and height, so it must
    // be refused for its length.
    write(root_ / "fake.png", "this is not a picture at all, only some text");
    write(root_ / "short.png", "\x89PNG");
    for (const char* name : {"fake.png", "short.png", "absent.png"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(engine::readPngSize(files, (root_ / name).string(), w, h));
    }
}

TEST_F(FileUtilsTest, EveryReadGoesThroughTheReaderThePlatformHandsIn) {
    auto reader = std::make_shared<tw_test::MemoryReader>();
    std::ifstream fish(std::string(TW_FIXTURE_DIR) + "/images/fish_1.png", std::ios::binary);
    reader->files["pkg/fish.png"] = {std::istreambuf_iterator<char>(fish), {}};
    reader->files["pkg/hello.txt"] = "hello";
    engine::FileUtils files;
    files.setReader(reader);
    files.addSearchPath("pkg");
    // The disk's files are not seen, the package's are.
    files.addSearchPath(root_.string() + "/pack");
    // SetUp did write this file to the disk, so finding it here would mean that the lookup went
    // around the reader.
    EXPECT_FALSE(files.exists("only_pack.txt"));
    EXPECT_EQ(files.fullPathForFilename("hello.txt"), "pkg/hello.txt");
    EXPECT_EQ(files.readText("hello.txt").value_or(""), "hello");
    int w = 0, h = 0;
    ASSERT_TRUE(engine::readPngSize(files, files.fullPathForFilename("fish.png"), w, h));
    EXPECT_EQ(w, 150);
    engine::RgbaImage image;
    std::string error;
    // Takes the reader and a full path; the search paths play no part in decoding.
    ASSERT_TRUE(engine::decodeImage(*files.reader(), "pkg/fish.png", image, error)) << error;
    EXPECT_EQ(image.height, 90);
}

}  // namespace
