// The desktop host in a real window on a virtual display, as a scripted run:
// the share dialog is answered without a player (a modal one blocked the run
// for good) and, in sanitizer builds, the leak check at exit passes over the
// system libraries (D-Bus, the GL driver) and finds nothing of ours.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/reliability/tidewyn_run.hpp"

namespace {

namespace fs = std::filesystem;

TEST(DesktopRun, AScriptedShareIsAnsweredAndTheRunEndsClean) {
    const char* xvfbRun = "/usr/bin/xvfb-run";
    if (!fs::exists(xvfbRun)) GTEST_SKIP() << "no xvfb-run (scripts/install-deps brings it)";
    const fs::path work = fs::path(TW_RELIABILITY_WORK) / "desktop_share";
    fs::remove_all(work);
    fs::create_directories(work);
    // Into the hidden-object game, open the settings row and tap Share.
    std::ofstream(work / "share.txt") << "seed 1\nat 3.2 tap 684 430\nat 5.6 tap 300 280\nat 8.0 tap 40 74\n"
                                         "at 9.5 tap 336 74\nat 10.5 screenshot shared\nat 11.0 quit\n";
    tw_test::RunSpec spec;
    spec.args = {"-a",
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
                 (work / "share.txt").string()};
    // The leak check on, as in any sanitizer run of the game by hand.
    spec.env = {"ASAN_OPTIONS=detect_leaks=1", "LSAN_OPTIONS=", "LP_NUM_THREADS=2"};
    spec.timeLimit = std::chrono::seconds(120);
    spec.verbose = false;
    const tw_test::RunResult run = tw_test::runExecutable(xvfbRun, spec);
    const std::string tail = run.log.substr(run.log.size() - std::min<size_t>(run.log.size(), 6000));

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

}  // namespace
