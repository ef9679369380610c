// The folder the game writes into: made when missing, refused with one line
// when it cannot take a file, and always named absolutely.
#include "engine/host/data_folder.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(DataFolder, APlayersFolderIsMadeOrRefusedWithOneLine) {
    const fs::path root = fs::temp_directory_path() / ("tw_data_folder_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "there");
    std::ofstream(root / "a_file") << "not a folder";
    struct Case {
        fs::path requested;
        const char* error;  // "" when usable
    };
    const Case cases[] = {
        {root / "there", ""},
        {root / "new" / "deeper", ""},
        {root / "a_file", "it is not a folder"},
        {root / "a_file" / "below", "cannot make the data folder"},
        // A folder nobody may write in, not even root.
        {"/proc", "cannot write in the data folder /proc"},
    };
    engine::Platform platform;
    platform.programName = "tw-host-test";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested.string());
        std::string path, error;
        const bool ok = engine::prepareDataFolder(c.requested.string(), platform, path, error);
        EXPECT_EQ(ok, std::string(c.error).empty()) << error;
        if (ok) {
            EXPECT_EQ(path, c.requested.string() + "/");
            EXPECT_TRUE(fs::is_directory(c.requested));
            EXPECT_EQ(std::distance(fs::directory_iterator(c.requested), fs::directory_iterator()), 0)
                << "the write test leaves nothing behind";
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos);
        }
    }
    fs::remove_all(root);
}

// Without a folder named, the platform's per-user folder is taken; where it
// has none, or one that takes no file, the current folder stands in.
TEST(DataFolder, UnnamedItIsThePlatformsPerUserFolderOrElseTheCurrentOne) {
    const fs::path own = fs::temp_directory_path() / ("tw_user_data_" + std::to_string(::getpid()));
    fs::remove_all(own);
    struct Case {
        const char* what;
        std::string folder, why;
        std::string expected;
    };
    const Case cases[] = {
        {"the platform's", own.string() + "/", "", own.string() + "/"},
        {"none, and why", "", "no home", fs::current_path().string() + "/"},
        {"one that takes no file", "/proc/", "", fs::current_path().string() + "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Platform platform;
        platform.userDataFolder = [&c](std::string& why) {
            why = c.why;
            return c.folder;
        };
        std::string path, error;
        ASSERT_TRUE(engine::prepareDataFolder("", platform, path, error)) << error;
        EXPECT_EQ(path, c.expected);
    }
    fs::remove_all(own);
}

TEST(DataFolder, ARelativeFolderIsNamedAbsolutely) {
    const std::string name = "tw_relative_data_" + std::to_string(::getpid());
    std::string path, error;
    ASSERT_TRUE(engine::prepareDataFolder(name + "/./", {}, path, error)) << error;
    EXPECT_EQ(path, (fs::current_path() / name).string() + "/");
    fs::remove_all(name);
}

}  // namespace
