// The log's three levels: the memory keeps every line for tests, the file every
// line with its level, stderr warnings only unless asked for more.
#include "engine/base/log.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/context.hpp"

namespace {

namespace fs = std::filesystem;

// What one run left in each place: text on stderr, text in the file, and the number of lines held
// in memory.
struct Written {
    std::string stderrText, fileText;
    size_t kept = 0;
};

// One line at each level through a fresh log, with the given echo level.
Written writeEachLevel(engine::LogLevel echoFrom, const fs::path& file) {
    engine::Log log;
    log.setEchoLevel(echoFrom);
    EXPECT_TRUE(log.openFile(file.string()));
    // Capture has to start before the first write, or echoed lines go to the real stderr and are
    // lost to the test.
    testing::internal::CaptureStderr();
    log.write("a debug line", engine::LogLevel::Debug);
    log.write("an info line", engine::LogLevel::Info);
    // No level is given, so this line also checks that the default is warning.
    log.write("a warning line");
    Written w;
    w.stderrText = testing::internal::GetCapturedStderr();
    w.kept = log.lines().size();
    // Closed before reading, so that buffered text has reached the file.
    log.closeFile();
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    w.fileText = text.str();
    return w;
}

TEST(Log, StderrGetsWarningsUnlessAskedForMoreTheFileAndMemoryGetEveryLine) {
    const fs::path file = fs::temp_directory_path() / ("tw_log_test_" + std::to_string(::getpid()) + ".log");
    struct Case {
        engine::LogLevel echoFrom;
        const char* stderrText;
    };
    // Both cases write to the same path, yet each expects three lines, so opening must also
    // discard what the case before wrote.
    const Case cases[] = {
        {engine::LogLevel::Warning, "a warning line\n"},
        {engine::LogLevel::Debug, "a debug line\nan info line\na warning line\n"},
    };
    for (const Case& c : cases) {
        const Written w = writeEachLevel(c.echoFrom, file);
        EXPECT_EQ(w.stderrText, c.stderrText);
        EXPECT_EQ(w.kept, 3u);
        // Levels are padded to eight columns so that messages line up: "info" gets four spaces,
        // "warning" one.
        EXPECT_EQ(w.fileText, "debug   a debug line\ninfo    an info line\nwarning a warning line\n");
    }
    fs::remove(file);
}

TEST(Log, OpeningTheFileEmptiesItAndAnUnwritablePathIsRefused) {
    const fs::path file =
        fs::temp_directory_path() / ("tw_log_reopen_" + std::to_string(::getpid()) + ".log");
    {
        std::ofstream old(file);
        old << "the run before\n";
    }
    engine::Log log;
    // Keeps the test's own lines off stderr; memory and file are not affected.
    log.setEcho(false);
    ASSERT_TRUE(log.openFile(file.string()));
    log.write("this run", engine::LogLevel::Info);
    log.closeFile();
    std::ifstream in(file);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "info    this run");
    fs::remove(file);

    // The file was just removed, so this path has no parent directory and cannot be created.
    EXPECT_FALSE(log.openFile((file / "under_a_file.log").string()));
    EXPECT_FALSE(log.hasFile());
    // A refused file must not stop the log from keeping lines in memory.
    log.write("still kept");
    EXPECT_TRUE(log.contains("still kept"));
}

TEST(Log, TheFreeFunctionsWriteAtTheirLevelToTheCurrentContextsLog) {
    engine::Context context;
    // The free functions take no log argument; they find this one through the context that the
    // scope makes current.
    engine::ContextScope scope(context);
    engine::Log& log = context.log();
    log.setEcho(false);
    const fs::path file =
        fs::temp_directory_path() / ("tw_log_levels_" + std::to_string(::getpid()) + ".log");
    ASSERT_TRUE(log.openFile(file.string()));
    engine::logDebug("TAG%d", 3);
    engine::logInfo("host: %s", "info");
    // The message ends in a newline of its own, and the file must still have just one line break
    // there, not an empty line after it.
    engine::log("missing image: %s\n", "x.png");
    log.closeFile();
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "debug   TAG3\ninfo    host: info\nwarning missing image: x.png\n");
    fs::remove(file);
}

}  // namespace
