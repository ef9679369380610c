// The log's three levels: the memory keeps every line for tests, the file every
// line with its level, stderr warnings only unless asked for more.
#include "engine/base/log.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/context.hpp"

namespace {

namespace fs = std::filesystem;

// Reads the file as raw bytes; one that cannot be opened gives an empty string.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What one call of writeEachLevel left in the log's three outputs; kept is the number of lines in
// memory.
struct Written {
    std::string stderrText, fileText;
    size_t kept = 0;
};

// One line at each level through a fresh log, with the given echo level.
Written writeEachLevel(engine::LogLevel echoFrom, const fs::path& file) {
    engine::Log log;
    log.setEchoLevel(echoFrom);
    EXPECT_TRUE(log.openFile(file.string()));
    // The capture spans just the three writes, so stderrText holds what they echoed and nothing
    // from opening or closing the file.
    testing::internal::CaptureStderr();
    log.write("a debug line", engine::LogLevel::Debug);
    log.write("an info line", engine::LogLevel::Info);
    // A write without a level is a warning.
    log.write("a warning line");
    Written w;
    w.stderrText = testing::internal::GetCapturedStderr();
    w.kept = log.lines().size();
    // Closed before the file is read, so that no line can still be waiting in a buffer.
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
    const Case cases[] = {
        {engine::LogLevel::Warning, "a warning line\n"},
        {engine::LogLevel::Debug, "a debug line\nan info line\na warning line\n"},
    };
    for (const Case& c : cases) {
        // openFile appends, so without this the second case would find the first one's three lines
        // ahead of its own.
        fs::remove(file);
        const Written w = writeEachLevel(c.echoFrom, file);
        EXPECT_EQ(w.stderrText, c.stderrText);
        EXPECT_EQ(w.kept, 3u);
        // The level is padded to eight columns: three spaces after "debug", four after "info", one
        // after "warning".
        EXPECT_EQ(w.fileText, "debug   a debug line\ninfo    an info line\nwarning a warning line\n");
    }
    fs::remove(file);
}

// Each run appends after its own header, so two games on one data folder both
// keep their lines; a symbolic link or a FIFO under the log's name is never
// written through (the link's target was emptied and overwritten).
TEST(Log, TheFileIsAppendedPerRunAndNeverFollowedThroughALink) {
    const fs::path dir = fs::temp_directory_path() / ("tw_log_append_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "tidewyn.log";
    std::ofstream(file) << "the run before\n";
    {
        // Both logs hold the same file open and take turns line by line. The end of the block
        // destroys them before the file is read.
        engine::Log first, second;
        first.setEcho(false);
        second.setEcho(false);
        ASSERT_TRUE(first.openFile(file.string(), "--- run 1 ---"));
        ASSERT_TRUE(second.openFile(file.string(), "--- run 2 ---"));
        for (int i = 0; i < 100; ++i) {
            first.write("one " + std::to_string(i), engine::LogLevel::Info);
            second.write("two " + std::to_string(i), engine::LogLevel::Info);
        }
    }
    const std::string text = readAll(file);
    // rfind from position 0 can match only at the start: the old text must come first, then the
    // headers in the order of opening.
    EXPECT_EQ(text.rfind("the run before\n--- run 1 ---\n--- run 2 ---\n", 0), 0u) << text.substr(0, 80);
    for (int i = 0; i < 100; ++i) {
        // The newline keeps "one 1" from matching inside "one 10", and the level in front makes a
        // line torn apart by the other log fail.
        EXPECT_NE(text.find("info    one " + std::to_string(i) + "\n"), std::string::npos) << i;
        EXPECT_NE(text.find("info    two " + std::to_string(i) + "\n"), std::string::npos) << i;
    }

    const fs::path target = dir / "someone_elses.txt";
    std::ofstream(target) << "keep me\n";
    const fs::path link = dir / "linked.log";
    fs::create_symlink(target, link);
    const fs::path fifo = dir / "fifo.log";
    // Nothing reads this FIFO, so a plain blocking open for writing would hang the test instead of
    // failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // An empty why means that only the refusal is checked, not its text. The last path treats a
    // regular file as a folder, so it cannot be opened.
    const struct {
        fs::path path;
        const char* why;
    } refused[] = {{link, "a symbolic link"}, {fifo, "not a regular file"}, {file / "under_a_file.log", ""}};
    engine::Log log;
    log.setEcho(false);
    for (const auto& r : refused) {
        SCOPED_TRACE(r.path);
        std::string why;
        EXPECT_FALSE(log.openFile(r.path.string(), "--- a run ---", &why));
        if (*r.why) {
            EXPECT_EQ(why, r.why);
        }
        EXPECT_FALSE(log.hasFile());
    }
    // A refused file costs the log only that output: lines still reach the memory.
    log.write("still kept");
    EXPECT_TRUE(log.contains("still kept"));
    EXPECT_EQ(readAll(target), "keep me\n");
    fs::remove_all(dir);
}

// A log that has grown over the runs is moved aside, and a run that floods it
// stops writing to it with one line.
TEST(Log, TheFileIsBoundedAcrossRunsAndWithinOne) {
    const fs::path dir = fs::temp_directory_path() / ("tw_log_bounds_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "tidewyn.log";
    // One byte over the limit is enough for the next openFile to move the file aside, and the size
    // of the .old file shows that it went whole.
    std::ofstream(file) << std::string(engine::Log::kMaxFileBytes + 1, 'x');
    engine::Log log;
    log.setEcho(false);
    ASSERT_TRUE(log.openFile(file.string(), "--- a run ---"));
    EXPECT_EQ(fs::file_size(dir / "tidewyn.log.old"), engine::Log::kMaxFileBytes + 1);
    const std::string line(1000, 'y');
    // The count leaves out the level and the newline, so each line takes 1009 bytes in the file
    // and the run passes its limit well before the loop ends.
    for (size_t written = 0; written < engine::Log::kMaxRunBytes + 100000; written += line.size())
        log.write(line, engine::LogLevel::Debug);
    EXPECT_FALSE(log.hasFile());
    // The 200 bytes of slack leave room for short lines such as the header and the closing notice,
    // but not for one more line of 1009 bytes.
    EXPECT_LE(fs::file_size(file), engine::Log::kMaxRunBytes + 200);
    const std::string text = readAll(file);
    EXPECT_NE(text.find("log: this run wrote 8 MB; its further lines are left out"), std::string::npos);
    fs::remove_all(dir);
}

TEST(Log, TheFreeFunctionsWriteAtTheirLevelToTheCurrentContextsLog) {
    engine::Context context;
    engine::ContextScope scope(context);
    engine::Log& log = context.log();
    log.setEcho(false);
    const fs::path file =
        fs::temp_directory_path() / ("tw_log_levels_" + std::to_string(::getpid()) + ".log");
    ASSERT_TRUE(log.openFile(file.string()));
    // Of the three formats only the last ends in a newline, yet each line in the file must end in
    // exactly one.
    engine::logDebug("TAG%d", 3);
    engine::logInfo("host: %s", "info");
    engine::log("missing image: %s\n", "x.png");
    log.closeFile();
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "debug   TAG3\ninfo    host: info\nwarning missing image: x.png\n");
    fs::remove(file);
}

}  // namespace
