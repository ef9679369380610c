// The frame-time record (--frame-times): one line per frame shown with its
// steps and milliseconds, and a summary, from the host's clock; the frame
// loop starts a frame at its first step and ends it where the host shows it.
#include "engine/host/frame_times.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/core/context.hpp"
#include "engine/host/frame_loop.hpp"
#include "engine/host/input_script.hpp"
#include "tests/engine/host/scripted_game.hpp"

namespace {

std::filesystem::path tempPath(const std::string& name) {
    return std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
}

std::vector<std::string> dataLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

TEST(FrameTimes, EachFrameShownIsOneLineAndTheSummaryCountsThem) {
    const auto path = tempPath("tw_frame_times");
    double now = 0.0;
    engine::FrameTimes times([&] { return now; });
    std::string error;
    ASSERT_TRUE(times.open(path.string(), error)) << error;
    struct Frame {
        int steps;
        double ms;
    };
    // A window's frame may run two steps; the slowest is the fourth.
    const Frame frames[] = {{1, 5.0}, {1, 12.5}, {2, 19.0}, {1, 31.25}, {1, 20.5}, {1, 7.0}};
    uint64_t frame = 0;
    for (const Frame& f : frames) {
        for (int s = 0; s < f.steps; ++s) {
            times.stepStarts();
            ++frame;
        }
        now += f.ms / 1e3;
        times.shown(frame);
        now += 0.1;  // between frames: not counted
    }
    times.shown(frame);  // no step since: no frame
    const engine::FrameTimes::Summary s = times.summary();
    EXPECT_EQ(s.frames, 6u);
    EXPECT_NEAR(s.slowestMs, 31.25, 1e-6);
    EXPECT_EQ(s.slowestFrame, 5u);
    EXPECT_EQ(s.over20Ms, 2u);
    EXPECT_NEAR(s.p50Ms, 12.5, 0.1 + 1e-9);
    EXPECT_NEAR(s.p99Ms, 31.3, 1e-9) << "the slowest frame's bin";
    times.close();
    EXPECT_EQ(dataLines(path), (std::vector<std::string>{"1 1 5.000", "2 1 12.500", "4 2 19.000",
                                                         "5 1 31.250", "6 1 20.500", "7 1 7.000"}));
    std::filesystem::remove(path);
}

TEST(FrameTimes, OffItRecordsNothingAndAFileItCannotWriteSaysWhy) {
    engine::FrameTimes off([] { return 0.0; });
    off.stepStarts();
    off.shown(1);
    EXPECT_FALSE(off.on());
    EXPECT_EQ(off.summary().frames, 0u);
    std::string error;
    engine::FrameTimes times;
    EXPECT_FALSE(times.open((tempPath("tw_no_folder") / "times.txt").string(), error));
    EXPECT_NE(error.find("cannot write frame times"), std::string::npos) << error;
    EXPECT_FALSE(times.on());
}

// The game from its launch for a second: a host that draws every step gets a
// line per step; one that shows a frame after two steps, a line per two. The
// record changes nothing of the run.
TEST(FrameTimes, TheFrameLoopRecordsWhereTheHostShowsItsFrames) {
    const auto data = tempPath("tw_times_loop");
    const auto file = tempPath("tw_times_loop.txt");
    struct Case {
        const char* what;
        bool everyStep;
        bool record;
    };
    for (const Case& c : {Case{"every step drawn", true, true}, Case{"shown after two steps", false, true},
                          Case{"no record", true, false}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file);
        engine::InputScript script;
        std::string error;
        ASSERT_TRUE(engine::InputScript::parse("at 1.0 quit\n", script, error)) << error;
        tw_test::ScriptedGame game(data, script);
        tw_test::NowhereSurface surface(c.everyStep);
        {
            engine::FrameLoop loop(game.session, &game.driver, 0, data.string());
            if (c.record) {
                ASSERT_TRUE(loop.recordFrameTimes(file.string(), error)) << error;
            }
            bool running = true;
            while (running) {
                running = loop.step(surface);
                if (running && !c.everyStep) running = loop.step(surface);
                if (!c.everyStep) loop.frameShown();
            }
        }
        EXPECT_EQ(game.session.steps(), 60u);
        if (!c.record) {
            EXPECT_FALSE(std::filesystem::exists(file));
            continue;
        }
        const std::vector<std::string> lines = dataLines(file);
        ASSERT_EQ(lines.size(), c.everyStep ? 60u : 30u);
        EXPECT_EQ(lines.front().rfind(c.everyStep ? "1 1 " : "2 2 ", 0), 0u) << lines.front();
        EXPECT_EQ(lines.back().rfind(c.everyStep ? "60 1 " : "60 2 ", 0), 0u) << lines.back();
        EXPECT_TRUE(engine::context().log().contains(c.everyStep ? "frame times: 60 frames"
                                                                 : "frame times: 30 frames"));
    }
    std::filesystem::remove(file);
    std::filesystem::remove_all(data);
}

}  // namespace
