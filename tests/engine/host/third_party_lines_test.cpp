// What the libraries print on stderr comes into the game's log, within limits.
#include "engine/host/third_party_lines.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/base/log.hpp"
#include "tests/engine/host/test_platform.hpp"

namespace {

// Takes what came in until `log` holds `needle` (the reader is a thread of its
// own); gives up after a generous while.
bool takeUntil(engine::Log& log, const std::string& needle) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        engine::ThirdPartyLines::takeInto(log);
        if (log.contains(needle)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(ThirdPartyLines, StderrAndSdlsLogComeIntoTheLogARepeatOnceAndAFloodCutOff) {
    engine::Log log;
    log.setEcho(false);
    ASSERT_TRUE(engine::ThirdPartyLines::start("tw-host-test: "));
    const engine::Platform platform = tw_test::enginePlatform();
    platform.routeLibraryLog(&engine::ThirdPartyLines::note);
    std::fprintf(stderr, "[src/libmpg123/parse.c] error: Giving up resync\n");
    for (int i = 0; i < 500; ++i) std::fprintf(stderr, "fluidsynth: warning: Ringbuffer full\n");
    std::fprintf(stderr, "tw-host-test: the game's own line\n");
    std::fprintf(stderr, "marker one\n");
    std::fflush(stderr);
    EXPECT_TRUE(takeUntil(log, "library: marker one"));
    // SDL's lines come on the calling thread, not through the pipe.
    SDL_LogWarn(SDL_LOG_CATEGORY_AUDIO, "a warning of SDL's own");
    engine::ThirdPartyLines::takeInto(log);
    std::string all;
    for (const std::string& line : log.lines()) all += line + "\n";
    SCOPED_TRACE(all);
    EXPECT_EQ(log.count("library: [src/libmpg123/parse.c] error: Giving up resync"), 1u);
    EXPECT_EQ(log.count("fluidsynth: warning: Ringbuffer full"), 1u);
    EXPECT_EQ(log.count("library: (the line before, 499 more times)"), 1u);
    EXPECT_EQ(log.count("library: SDL: a warning of SDL's own"), 1u);
    EXPECT_FALSE(log.contains("the game's own line"));

    for (int i = 0; i < 300; ++i) std::fprintf(stderr, "line %d of a flood\n", i);
    std::fprintf(stderr, "marker two\n");
    std::fflush(stderr);
    EXPECT_TRUE(takeUntil(log, "the rest are left out"));
    engine::ThirdPartyLines::takeInto(log, true);
    platform.routeLibraryLog(nullptr);
    engine::ThirdPartyLines::stop();
    EXPECT_EQ(log.count("library: "), engine::ThirdPartyLines::kMaxLines + 1);
    EXPECT_FALSE(log.contains("marker two"));
    // stderr is the terminal's again.
    EXPECT_FALSE(engine::ThirdPartyLines::running());
    testing::internal::CaptureStderr();
    std::fprintf(stderr, "after\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "after\n");
}

}  // namespace
