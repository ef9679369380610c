/*
 * Checks file lookup and PNG size reading against a small directory tree built afresh for each
 * test and removed after it. Two search directories share one file name, which shows which of them
 * wins, and a further file lies outside both, where no lookup may reach.
 */
#include "engine/assets/file_utils.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run at the same time out of each other's
        // directories.
        root_ = fs::temp_directory_path() / ("tw_files_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died before TearDown may have left files under the same name.
        fs::remove_all(root_);
        fs::create_directories(root_ / "override");
        fs::create_directories(root_ / "pack" / "sub");
        write(root_ / "override" / "both.txt", "override");
        write(root_ / "pack" / "both.txt", "pack");
        write(root_ / "pack" / "only_pack.txt", "pack");
        write(root_ / "pack" / "sub" / "nested.txt", "nested");
        // This lies beside pack, so "../secret.txt" joined to that search path would name a real
        // file.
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
    // The second argument puts the directory in front of pack, though it was added later.
    files.addSearchPath((root_ / "override").string(), true);
    EXPECT_EQ(files.readText("both.txt").value_or(""), "override");
    EXPECT_EQ(files.readText("only_pack.txt").value_or(""), "pack");
    EXPECT_FALSE(files.readText("nowhere.txt").has_value());
}

TEST_F(FileUtilsTest, NamesThatAreReallyPathsAreRefused) {
    engine::FileUtils files;
    files.addSearchPath((root_ / "pack").string());
    // The nested file does exist under the search path, so it is the separator in the name that
    // gets it refused, not a missing file.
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
    files.setWritablePath("/tmp/x/");
    EXPECT_EQ(files.getWritablePath(), "/tmp/x/");
}

TEST_F(FileUtilsTest, PngSizeComesFromTheHeaderAndNonPngsAreRejected) {
    int w = 0, h = 0;
    ASSERT_TRUE(engine::readPngSize(std::string(TW_FIXTURE_DIR) + "/images/fish_1.png", w, h));
    EXPECT_EQ(w, 150);
    EXPECT_EQ(h, 90);

    write(root_ / "fake.png", "this is not a picture at all, only some text");
    // Four bytes hold only the start of the PNG signature, so there is no header to take a size
    // from.
    write(root_ / "short.png", "\x89PNG");
    for (const char* name : {"fake.png", "short.png", "absent.png"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(engine::readPngSize((root_ / name).string(), w, h));
    }
}

}  // namespace
