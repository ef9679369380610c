// The desktop host in a real window on a virtual display, as a scripted run:
// the share dialog is answered without a player (a modal one blocked the run
// for good), a run past its frame limit ends itself and, in sanitizer builds,
// the leak check at exit passes over the system libraries (D-Bus, the GL
// driver) and finds nothing of ours.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/fixtures/hostile_files.hpp"
#include "tests/reliability/tidewyn_run.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kXvfbRun = "/usr/bin/xvfb-run";

// The game in a window on a display of its own, playing `script`, with the
// leak check on, as in any sanitizer run of the game by hand.
tw_test::RunResult runInWindow(const fs::path& work, const std::string& script,
                               const std::vector<std::string>& extra = {}) {
    fs::remove_all(work);
    fs::create_directories(work);
    std::ofstream(work / "script.txt") << script;
    tw_test::Launch launch;
    launch.args = {"-a",
                   "-s",
                   "-screen 0 1024x768x24",
                   TW_TIDEWYN,
                   "--verbose",
                   "--mute",
                   "--data-dir",
                   (work / "data").string(),
                   "--shots",
                   (work / "shots").string(),
                   "--script",
                   (work / "script.txt").string()};
    launch.args.insert(launch.args.end(), extra.begin(), extra.end());
    launch.env = {"ASAN_OPTIONS=detect_leaks=1", "LSAN_OPTIONS=", "LP_NUM_THREADS=2"};
    launch.timeLimit = std::chrono::seconds(120);
    launch.verbose = false;
    return tw_test::runExecutable(kXvfbRun, launch);
}

TEST(DesktopRun, AScriptedShareIsAnsweredAndTheRunEndsClean) {
    if (!fs::exists(kXvfbRun)) GTEST_SKIP() << "no xvfb-run (scripts/install-deps brings it)";
    const fs::path work = fs::path(TW_RELIABILITY_WORK) / "desktop_share";
    // Into the hidden-object game, open the settings row and tap Share.
    const tw_test::RunResult run =
        runInWindow(work,
                    "seed 1\nat 3.2 tap 684 430\nat 5.6 tap 300 280\nat 8.0 tap 40 74\n"
                    "at 9.5 tap 336 74\nat 10.5 screenshot shared\nat 11.0 quit\n");
    const std::string tail = run.tail();

    EXPECT_FALSE(run.timedOut) << "the run waited for a player\n" << tail;
    EXPECT_EQ(run.exitCode, 0) << tail;
    EXPECT_EQ(run.count("host: dialog \"Your picture\""), 1u) << tail;
    EXPECT_EQ(run.count("answered Close"), 1u) << tail;
    EXPECT_EQ(run.count("host: script says quit"), 1u) << tail;
    EXPECT_TRUE(fs::exists(work / "shots" / "shared.png")) << tail;
    EXPECT_TRUE(fs::exists(work / "data" / "Image_Save.png")) << tail;
    for (const char* sanitizer : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
        EXPECT_EQ(run.count(sanitizer), 0u) << tail;
}

// The window's icon from the player's art: a large one is shrunk before the
// window system sees it (2048x2048 ended the game before its first frame with
// only an X error), one that cannot be decoded is logged for what it is.
TEST(DesktopRun, AnyIconIsShrunkOrRefusedWithItsReasonAndTheGamePlays) {
    if (!fs::exists(kXvfbRun)) GTEST_SKIP() << "no xvfb-run (scripts/install-deps brings it)";
    const struct {
        const char* what;
        tw_test::Bytes bytes;
        const char* line;
    } cases[] = {
        {"2048x2048", tw_test::pngInflatingTo(2048, 2048, 2048ull * (4 * 2048 + 1)),
         "host: window icon fish_1.png shrunk from 2048x2048 to 256x256"},
        {"a GIF", tw_test::gifBytes(), "host: no window icon (fish_1.png: not a PNG or JPEG image)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path work = fs::path(TW_RELIABILITY_WORK) / "desktop_icon";
        const fs::path assets = fs::path(TW_RELIABILITY_WORK) / "desktop_icon_assets";
        fs::remove_all(assets);
        fs::create_directories(assets);
        tw_test::writeAll(assets / "fish_1.png", c.bytes);
        const tw_test::RunResult run = runInWindow(work, "seed 1\nat 2.0 screenshot title\nat 2.1 quit\n",
                                                   {"--assets", assets.string()});
        const std::string tail = run.tail();
        EXPECT_FALSE(run.timedOut) << tail;
        EXPECT_EQ(run.exitCode, 0) << tail;
        EXPECT_EQ(run.count(c.line), 1u) << tail;
        EXPECT_EQ(run.count("host: script says quit"), 1u) << tail;
        EXPECT_TRUE(fs::exists(work / "shots" / "title.png")) << tail;
    }
}

// A window run that cannot finish ends itself, as the headless one does.
TEST(DesktopRun, ARunPastItsFrameLimitEndsWithExit3) {
    if (!fs::exists(kXvfbRun)) GTEST_SKIP() << "no xvfb-run (scripts/install-deps brings it)";
    const tw_test::RunResult run = runInWindow(fs::path(TW_RELIABILITY_WORK) / "desktop_frame_limit",
                                               "seed 1\nat 600 quit\n", {"--max-frames", "90"});
    const std::string tail = run.tail();
    EXPECT_FALSE(run.timedOut) << tail;
    EXPECT_EQ(run.exitCode, 3) << tail;
    EXPECT_EQ(run.count("host: stopped at the frame limit of 90 frames"), 1u) << tail;
    EXPECT_EQ(run.count("host: window closed after"), 1u) << tail;
    for (const char* sanitizer : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
        EXPECT_EQ(run.count(sanitizer), 0u) << tail;
}

}  // namespace
