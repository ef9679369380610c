// The input script format: what parses into which frames, what is refused and
// how, and that a recorded session comes back to its own frames.
#include "engine/host/input_script.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/file_reader.hpp"
#include "engine/host/script_player.hpp"
#include "engine/host/script_recorder.hpp"

namespace {

using engine::InputScript;
using engine::ScriptCommand;
using engine::ScriptEvent;
using K = ScriptCommand::Kind;

// Each text must give exactly one command; wait lines move the clock, comment lines do nothing,
// and neither adds a command.
TEST(InputScript, LinesParseIntoTimedCommands) {
    struct Case {
        const char* text;
        K kind;
        uint64_t frame;
    };
    // A second is 60 frames, so 1.5 gives 90. Times between frames round up: 0.01 s is 0.6 frames
    // and lands on 1. The rounding has to forgive printed digits, since 1.016667 s is 61.00002
    // frames and must still be 61, not 62.
    const Case cases[] = {
        {"tap 10 20", K::Tap, 0},
        {"at 1.5 tap 10 20", K::Tap, 90},
        {"wait 0.5\ndown 3 1 2", K::Down, 30},
        {"at 0.1 move 0 1 2   # comment after", K::Move, 6},
        {"# only a comment\n\nat 2 up 1 5 5", K::Up, 120},
        {"at 1.016667 back", K::Back, 61},  // printed recording time lands on its frame
        {"at 0.5 hold 2 10 20 1.5", K::Hold, 30},
        {"wheel 10 20 -2.5", K::Wheel, 0},
        {"background", K::Background, 0},
        {"wait 1\nforeground", K::Foreground, 60},
        {"at 3 screenshot title_1", K::Screenshot, 180},
        {"seed 42", K::Seed, 0},
        {"at 0.01 quit", K::Quit, 1},  // between frames: the next boundary
    };
    for (const Case& c : cases) {
        InputScript s;
        std::string error;
        ASSERT_TRUE(InputScript::parse(c.text, s, error)) << c.text << ": " << error;
        ASSERT_EQ(s.commands.size(), 1u) << c.text;
        EXPECT_EQ(s.commands[0].kind, c.kind) << c.text;
        EXPECT_EQ(s.commands[0].frame, c.frame) << c.text;
    }
}

// Every case must be refused by parse(), and its error text must contain the given fragment, so
// some cases name just the part that matters.
TEST(InputScript, MalformedLinesNameTheirLineAndWhatWasExpected) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"tap 10", "line 1: expected 'tap X Y'"},
        {"tap 10 20\ntap ten 20", "line 2: expected 'tap X Y', got 'ten'"},
        {"down 1 2", "line 1: expected 'down ID X Y'"},
        {"down -1 2 3", "ID a whole number"},
        {"drag 1 2 3 4", "line 1: expected 'drag X1 Y1 X2 Y2 SECONDS'"},
        {"hold 0 1 2", "line 1: expected 'hold ID X Y SECONDS'"},
        {"hold 0 1 2 -1", "with SECONDS >= 0"},
        {"hold 1.5 1 2 1", "ID a whole number"},
        {"wheel 1 2", "line 1: expected 'wheel X Y NOTCHES'"},
        {"wheel 1 2 lots", "got 'lots' where a number belongs"},
        {"jump 1 2", "line 1: unknown command 'jump'"},
        {"at soon tap 1 2", "line 1: expected 'at SECONDS COMMAND'"},
        {"wait", "line 1: expected 'wait SECONDS'"},
        {"wait -1", "line 1: expected 'wait SECONDS'"},
        {"at 2 back\nat 1 back", "line 2: time 1 is before"},
        {"screenshot ../escape", "line 1: expected 'screenshot NAME'"},
        {"seed 99999999999", "line 1: expected 'seed N'"},
        {"back now", "line 1: expected 'back'"},
        // Numbers that used to be cast out of range: 1e20 seconds quit at frame 0.
        {"at 1 screenshot a\nat 1e20 quit", "line 2: expected 'at SECONDS COMMAND' with SECONDS 0..604800"},
        {"at 1e38 back", "line 1: expected 'at SECONDS COMMAND' with SECONDS 0..604800"},
        {"wait 1e20", "line 1: expected 'wait SECONDS' with SECONDS 0..604800"},
        {"wait 600000\nwait 600000", "line 2: the script runs past 604800 seconds"},
        {"drag 0 0 1 1 1e30", "line 1: expected 'drag X1 Y1 X2 Y2 SECONDS' with SECONDS 0..604800"},
        {"tap 1e39 5", "line 1: expected 'tap X Y', got '1e39' (numbers within -100000..100000)"},
        {"move 1 5 -1e20", "got '-1e20'"},
        {"at nan back", "line 1: expected 'at SECONDS COMMAND'"},
        {"tap inf 3", "got 'inf' where a number belongs"},
        // One move a frame: a week of dragging would be 36 million events.
        {"drag 0 0 1 1 1000\ndrag 0 0 1 1 1000",
         "line 2: the drags and holds add up to more than 100000 frames"},
        // A hold is one move a frame too: thirty of a day each, in half a
        // kilobyte, ran out of memory.
        {"down 0 1 1\nhold 0 1 1 1000\nhold 0 1 1 1000",
         "line 3: the drags and holds add up to more than 100000"},
        {"drag 0 0 1 1 1000\nhold 0 1 1 1000", "line 2: the drags and holds add up to more than 100000"},
        {"wait 604000\nhold 0 1 1 1000", "line 2: the script runs past 604800 seconds"},
    };
    for (const Case& c : cases) {
        InputScript s;
        std::string error;
        EXPECT_FALSE(InputScript::parse(c.text, s, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    }
}

// The drag lasts 0.05 s, which is 3 frames, so its 30 pixels are split into moves to 10, 20 and 30
// on frames 1 to 3. The back line has no time of its own and so waits for the drag to end.
TEST(ScriptPlayer, TapsAndDragsBecomeTouchEventsFrameByFrame) {
    InputScript s;
    std::string error;
    ASSERT_TRUE(InputScript::parse("tap 5 6\ndrag 0 0 30 0 0.05\nback", s, error)) << error;
    engine::ScriptPlayer player(s);
    const auto f0 = player.take(0);
    ASSERT_EQ(f0.size(), 3u);  // tap down + up, drag down
    EXPECT_EQ(f0[0].kind, ScriptEvent::Kind::Down);
    EXPECT_EQ(f0[1].kind, ScriptEvent::Kind::Up);
    EXPECT_EQ(f0[2].kind, ScriptEvent::Kind::Down);
    // at(0) throws on an empty vector, so a missing move fails the test and is not read out of
    // bounds.
    EXPECT_EQ(player.take(1).at(0).pos.x, 10.f);
    EXPECT_EQ(player.take(2).at(0).pos.x, 20.f);
    const auto f3 = player.take(3);  // last move, the up, then the back key after the drag
    ASSERT_EQ(f3.size(), 3u);
    EXPECT_EQ(f3[0].pos.x, 30.f);
    EXPECT_EQ(f3[1].kind, ScriptEvent::Kind::Up);
    EXPECT_EQ(f3[2].kind, ScriptEvent::Kind::Back);
    EXPECT_TRUE(player.finished());
}

// The hold of 0.05 s gives moves on frames 1, 2 and 3, and the script's clock goes on by as much,
// so the later lines fall on frame 3.
TEST(ScriptPlayer, AHoldRepeatsItsPlaceOncePerFrameAndTakesItsTime) {
    InputScript s;
    std::string error;
    ASSERT_TRUE(InputScript::parse("down 1 40 50\nhold 1 40 50 0.05\nup 1 40 50\nwheel 7 8 -1.5", s, error))
        << error;
    engine::ScriptPlayer player(s);
    ASSERT_EQ(player.take(0).size(), 1u);  // the down; the hold's moves follow it
    for (uint64_t f = 1; f <= 3; ++f) {
        SCOPED_TRACE(f);
        const auto due = player.take(f);
        // Stops here when nothing is due, before due[0] is read.
        ASSERT_GE(due.size(), 1u);
        EXPECT_EQ(due[0].kind, ScriptEvent::Kind::Move);
        EXPECT_EQ(due[0].id, 1);
        EXPECT_EQ(due[0].pos, engine::Vec2(40, 50));
        if (f == 3) {  // the up and the wheel come after the hold, in its last frame
            ASSERT_EQ(due.size(), 3u);
            EXPECT_EQ(due[1].kind, ScriptEvent::Kind::Up);
            EXPECT_EQ(due[2].kind, ScriptEvent::Kind::Wheel);
            EXPECT_FLOAT_EQ(due[2].notches, -1.5f);
        }
    }
    EXPECT_TRUE(player.finished());
}

// The script's space is 1024x768 whatever the window. A point is scaled by picture size / 1024x768
// and then moved by the picture's origin: in the last case y is 100 + 768 * 384 / 768 = 484, in
// the left bar case x is 128 - 100 = 28.
TEST(InputScript, ScriptPixelsArePixelsOfThePictureWhereverItShows) {
    struct Case {
        engine::Rect picture;
        engine::Vec2 script, view;
    };
    const Case cases[] = {
        {{0, 0, 1024, 768}, {100, 200}, {100, 200}},
        {{0, 0, 2048, 768}, {100, 200}, {200, 200}},    // stretched
        {{128, 0, 1024, 768}, {0, 0}, {128, 0}},        // between bars
        {{128, 0, 1024, 768}, {-100, 10}, {28, 10}},    // on the left bar
        {{0, 100, 512, 384}, {1024, 768}, {512, 484}},  // bars above and below, half size
    };
    for (const Case& c : cases) {
        const engine::Vec2 view = engine::scriptToView(c.script, c.picture);
        EXPECT_NEAR(view.x, c.view.x, 1e-3);
        EXPECT_NEAR(view.y, c.view.y, 1e-3);
        // The way back must undo the mapping within rounding, also for a point outside the
        // picture.
        const engine::Vec2 back = engine::viewToScript(view, c.picture);
        EXPECT_NEAR(back.x, c.script.x, 1e-3);
        EXPECT_NEAR(back.y, c.script.y, 1e-3);
    }
}

// The recorder writes time as text in seconds, and parsing turns it back into frames. The list
// takes the first frames, both sides of a full second at 60, and a late frame where lost digits
// would show first.
TEST(ScriptRecorder, ARecordedSessionReplaysOnTheSameFrames) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("tw_recorded_script_" + std::to_string(::getpid()) + ".txt");
    const uint64_t frames[] = {0, 1, 59, 61, 1000, 123457};
    {
        // Closed by leaving the block, so the whole script is on disk before load() reads it.
        engine::ScriptRecorder rec;
        std::string error;
        ASSERT_TRUE(rec.open(path.string(), 7, "tw-host-test", error)) << error;
        for (uint64_t f : frames) rec.touch(f, "down", 2, {100.25f, 200.5f});
        rec.command(frames[5], "quit");
    }
    InputScript s;
    std::string error;
    ASSERT_TRUE(InputScript::load(*engine::diskReader(), path.string(), s, error)) << error;
    // The seed that open() was given, six touches and the quit.
    ASSERT_EQ(s.commands.size(), 8u);
    EXPECT_EQ(s.commands[0].kind, K::Seed);
    EXPECT_EQ(s.commands[0].seed, 7u);
    for (size_t i = 0; i < 6; ++i) {
        // The seed is command 0, so touch i is command i + 1.
        EXPECT_EQ(s.commands[i + 1].frame, frames[i]);
        EXPECT_EQ(s.commands[i + 1].id, 2);
        // The fraction must survive the text form.
        EXPECT_FLOAT_EQ(s.commands[i + 1].from.y, 200.5f);
    }
    std::filesystem::remove(path);
}

}  // namespace
