/*
 * Checks how an argument list becomes host options, a request for help, or an error text. Each
 * parse fills an options object and an error string passed in by the caller, and the returned
 * outcome says which of them counts. The frame limit is worked out afterwards from the finished
 * options, so it is also tested on options set by hand.
 */
#include "engine/host/command_line.hpp"

#include <gtest/gtest.h>

namespace {

using engine::HostOptions;
using engine::ParseOutcome;

TEST(CommandLine, OptionsSetWhatTheySay) {
    HostOptions o;
    std::string error;
    // Mixes both spellings of a value, "--data-dir=out" and "--assets art", with flags that take
    // none, so a flag that swallowed its neighbour would shift the rest.
    ASSERT_EQ(
        engine::parseCommandLine({"--assets", "art", "--data-dir=out", "--window", "800x600", "--headless",
                                  "--script", "s.txt", "--shots", "shots", "--seed", "9", "--mute",
                                  "--max-frames", "600", "--finish-frames", "--frame-times", "times.txt"},
                                 o, error),
        ParseOutcome::Run)
        << error;
    EXPECT_EQ(o.assetOverrideDir, "art");
    EXPECT_EQ(o.dataDir, "out");
    EXPECT_EQ(o.windowWidth, 800);
    EXPECT_EQ(o.windowHeight, 600);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scriptFile, "s.txt");
    EXPECT_EQ(o.shotsDir, "shots");
    EXPECT_EQ(o.seed, 9u);
    EXPECT_TRUE(o.mute);
    EXPECT_EQ(o.maxFrames, 600u);
    EXPECT_EQ(engine::frameLimit(o), 600u);
    EXPECT_TRUE(o.finishFrames);
    EXPECT_EQ(o.frameTimesFile, "times.txt");
}

TEST(CommandLine, AScriptedRunHasAFrameCeilingUnlessOneIsGiven) {
    HostOptions o;
    // Zero means no limit, which is why a given --max-frames has to be above zero.
    EXPECT_EQ(engine::frameLimit(o), 0u) << "an unscripted run has its own end";
    o.scriptFile = "s.txt";
    EXPECT_EQ(engine::frameLimit(o), engine::kScriptFrameCeiling);
    // A given number wins over the ceiling even when a script is set.
    o.maxFrames = 10;
    EXPECT_EQ(engine::frameLimit(o), 10u);
}

TEST(CommandLine, BadOptionsGiveOneLineErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // A following option is not taken as a value, so "--assets --mute" fails, and "--script=" does
    // not reach for the next argument. The seed 4294967296 is 2^32, one more than 32 unsigned bits
    // hold.
    const Case cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"--window", "800"}, "bad --window value '800'"},
        {{"--window", "0x600"}, "bad --window value"},
        {{"--window"}, "--window needs a value"},
        {{"--assets", "--mute"}, "--assets needs a value"},
        {{"--script=", "s.txt"}, "--script needs a value"},
        {{"--seed", "-3"}, "bad --seed value"},
        {{"--seed", "4294967296"}, "bad --seed value"},
        {{"--mute=yes"}, "--mute takes no value"},
        {{"--finish-frames=1"}, "--finish-frames takes no value"},
        {{"--frame-times"}, "--frame-times needs a value"},
        {{"--headless", "--record", "r.txt"}, "--record needs a window"},
        {{"--max-frames", "0"}, "bad --max-frames value '0'"},
        {{"--max-frames", "1e9"}, "bad --max-frames value"},
    };
    for (const Case& c : cases) {
        HostOptions o;
        std::string error;
        EXPECT_EQ(engine::parseCommandLine(c.args, o, error), ParseOutcome::Error) << c.args[0];
        // Looks for a part of the message, so a case can leave out the ending.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    HostOptions o;
    std::string error;
    // Help wins even after a valid option, so the caller must not start a run.
    EXPECT_EQ(engine::parseCommandLine({"--seed", "1", "--help"}, o, error), ParseOutcome::Help);
}

}  // namespace
