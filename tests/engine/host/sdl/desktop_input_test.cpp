// The desktop window's SDL events as the game sees them: mouse and fingers as
// touches, no doubled events, the back key, and the background ending touches
// and keeping later input out. Events are made by hand on SDL's dummy video
// driver, so no display is needed.
#include "engine/host/sdl/desktop_input.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/assets/file_reader.hpp"
#include "engine/core/director.hpp"
#include "engine/host/host_dialogs.hpp"
#include "engine/host/host_session.hpp"
#include "engine/host/input_script.hpp"
#include "engine/host/script_recorder.hpp"
#include "engine/scene/layer.hpp"
#include "engine/scene/scene.hpp"
#include "tests/engine/host/sdl/dummy_window.hpp"
#include "tests/engine/host/test_platform.hpp"

namespace {

using engine::TouchPhase;
using engine::Vec2;
using tw_test::finger;

// A touch with its phase, copied so it outlasts the callback that brought it.
struct Seen {
    TouchPhase phase;
    engine::Touch touch;
};

// One wheel report: the pointer's place in the view and the turn, with the vertical notches in y.
struct Wheel {
    Vec2 view, notches;
};
// A global and not a member of the fixture, so it carries over from test to test; SetUp clears it.
std::vector<Wheel> g_wheels;  // what the game's layer got from the wheel

// Records what reaches the game's side. Touches and back keys go to the fixture through
// references, wheel turns to g_wheels.
class InputLog : public engine::Layer {
public:
    InputLog(std::vector<Seen>& seen, int& backKeys) : seen_(seen), backKeys_(backKeys) {}
    void onTouchesBegan(const std::vector<engine::Touch>& t) override { add(TouchPhase::Began, t); }
    void onTouchesMoved(const std::vector<engine::Touch>& t) override { add(TouchPhase::Moved, t); }
    void onTouchesEnded(const std::vector<engine::Touch>& t) override { add(TouchPhase::Ended, t); }
    void onBackKey() override { ++backKeys_; }
    void onMouseWheel(Vec2 view, Vec2 notches) override { g_wheels.push_back({view, notches}); }

private:
    void add(TouchPhase p, const std::vector<engine::Touch>& t) {
        for (const auto& x : t) seen_.push_back({p, x});
    }
    std::vector<Seen>& seen_;
    int& backKeys_;
};

// Shows one InputLog layer, with touches and the back key both enabled, and notes the background
// and foreground calls by name so their order and count can be checked.
class InputApp : public engine::Application {
public:
    InputApp(std::vector<Seen>& seen, int& backKeys, std::vector<std::string>& calls)
        : seen_(seen), backKeys_(backKeys), calls_(calls) {}
    bool applicationDidFinishLaunching() override {
        auto scene = engine::Scene::create();
        auto layer = std::make_unique<InputLog>(seen_, backKeys_);
        layer->init();
        layer->setTouchEnabled(true);
        layer->setKeypadEnabled(true);
        scene->addChild(std::move(layer));
        engine::context().director().runWithScene(std::move(scene));
        return true;
    }
    void applicationDidEnterBackground() override { calls_.push_back("background"); }
    void applicationWillEnterForeground() override { calls_.push_back("foreground"); }

private:
    std::vector<Seen>& seen_;
    int& backKeys_;
    std::vector<std::string>& calls_;
};

// `which` names the device: 0 is taken as a real mouse, SDL_TOUCH_MOUSEID marks an event SDL made
// from a finger. The empty braces zero the fields not set here.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Fills the integer and the precise amount alike, and puts the pointer's place in the event
// itself, so the place need not come from SDL's own mouse state.
SDL_Event wheel(float y, int x, int atY, bool flipped = false, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.which = which;
    e.wheel.y = static_cast<Sint32>(y);
    e.wheel.preciseY = y;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    e.wheel.mouseX = x;
    e.wheel.mouseY = atY;
    return e;
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// `repeat` marks what SDL sends while a key stays held, as opposed to the first press.
SDL_Event key(SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// Joins a dummy window, a session, a recorder and the DesktopInput between them. A test feeds SDL
// events by hand and checks seen_, g_wheels, backKeys_ and calls_, or closes the recorder and
// loads what it wrote.
class DesktopInputTest : public ::testing::Test {
protected:
    // Not the script's 1024x768, so a missing conversion to script pixels shows up in the
    // recording tests.
    static constexpr int kW = 800, kH = 600;

    void SetUp() override {
        ASSERT_TRUE(window_.open("input test", kW, kH)) << SDL_GetError();
        options_.dataDir =
            (std::filesystem::temp_directory_path() / ("tw_desktop_input_data_" + std::to_string(::getpid())))
                .string();
        session_ =
            std::make_unique<engine::HostSession>(tw_test::enginePlatform(), options_, nullptr, dialogs_);
        recordPath_ = std::filesystem::temp_directory_path() /
                      ("tw_desktop_input_record_" + std::to_string(::getpid()) + ".txt");
        std::string error;
        ASSERT_TRUE(recorder_.open(recordPath_.string(), 1, "tw-host-test", error)) << error;
        // Built after the window, the session and the recorder it works on, and torn down before
        // them.
        input_ = std::make_unique<engine::DesktopInput>(window_.get(), *session_, recorder_);
        // setFrameSize() is not called here; this passes the window's size on instead, before
        // launch() so the app starts with it.
        input_->noteResize();
        g_wheels.clear();
        session_->launch([this] { return std::make_unique<InputApp>(seen_, backKeys_, calls_); });
        session_->step();
    }
    // Also runs when an ASSERT in SetUp failed, so pointers may still be null; reset() allows
    // that. The input goes first because it works on the others, and the recorder closes before
    // its file is removed.
    void TearDown() override {
        input_.reset();
        recorder_.close();
        // Must be explicit: seen_, backKeys_ and calls_ are declared after session_ and so would
        // be destroyed before it, while the app in it still refers to them.
        session_.reset();
        window_.close();
        std::filesystem::remove(recordPath_);
    }
    // handle() returns false for a quit event, so each event fed here must return true, even one
    // that is dropped.
    void feed(std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& e : events) EXPECT_TRUE(input_->handle(e));
    }

    tw_test::DummyWindow window_;
    engine::HostOptions options_;
    engine::LoggingDialogs dialogs_;
    std::unique_ptr<engine::HostSession> session_;
    engine::ScriptRecorder recorder_;
    std::filesystem::path recordPath_;
    std::unique_ptr<engine::DesktopInput> input_;
    std::vector<Seen> seen_;
    int backKeys_ = 0;
    std::vector<std::string> calls_;
};

// Nine events, of which three may reach the game. The dropped ones are mixed in between, so a
// doubled press or move would show as an extra entry.
TEST_F(DesktopInputTest, TheMouseIsTouchZeroAndWhatSdlMadeFromTouchesIsDropped) {
    feed({
        mouseMotion(5, 5),                                              // no button: no touch
        mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_TOUCH_MOUSEID),    // made from a finger
        mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20, 0, SDL_BUTTON_RIGHT),  // not the left button
        mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20),                       // began
        mouseMotion(30, 40, SDL_TOUCH_MOUSEID),                         // made from a finger
        mouseMotion(30, 40),                                            // moved
        finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID),       // made from the mouse
        mouseButton(SDL_MOUSEBUTTONUP, 50, 60),                         // ended
        mouseButton(SDL_MOUSEBUTTONUP, 50, 60),                         // not down any more
    });
    ASSERT_EQ(seen_.size(), 3u);
    EXPECT_EQ(seen_[0].phase, TouchPhase::Began);
    EXPECT_EQ(seen_[0].touch.id, 0);
    EXPECT_EQ(seen_[0].touch.location, Vec2(10, 20));
    EXPECT_EQ(seen_[1].phase, TouchPhase::Moved);
    EXPECT_EQ(seen_[1].touch.previousLocation, Vec2(10, 20));
    EXPECT_EQ(seen_[2].phase, TouchPhase::Ended);
    EXPECT_EQ(seen_[2].touch.previousLocation, Vec2(30, 40));
    EXPECT_EQ(seen_[2].touch.location, Vec2(50, 60));
}

// Finger places are fractions of the window: 0.25 * 800 = 200 and 0.5 * 600 = 300. They are not
// clamped, so 1.1 gives 880 and -0.1 gives -60. Ids start at 1 because 0 is the mouse's.
TEST_F(DesktopInputTest, FingersAreTheirOwnTouchesInWindowPixelsEvenOutsideIt) {
    feed({
        finger(SDL_FINGERDOWN, 100, 0.25f, 0.5f), finger(SDL_FINGERDOWN, 200, 0.75f, 0.5f),
        finger(SDL_FINGERMOTION, 200, 1.1f, -0.1f),  // slid off the window
        finger(SDL_FINGERUP, 100, 0.25f, 0.5f), finger(SDL_FINGERMOTION, 100, 0.3f, 0.3f),  // lifted: dropped
        finger(SDL_FINGERUP, 200, 1.1f, -0.1f),
        finger(SDL_FINGERDOWN, 300, 0.5f, 0.5f),  // the smallest free id again
    });
    struct Want {
        TouchPhase phase;
        int id;
        Vec2 at, previous;
    };
    // Six reports from seven events. The last down gets id 1 since both earlier fingers are up by
    // then; the id is the touch's own and not SDL's finger number 300.
    const Want want[] = {
        {TouchPhase::Began, 1, {200, 300}, {200, 300}}, {TouchPhase::Began, 2, {600, 300}, {600, 300}},
        {TouchPhase::Moved, 2, {880, -60}, {600, 300}}, {TouchPhase::Ended, 1, {200, 300}, {200, 300}},
        {TouchPhase::Ended, 2, {880, -60}, {880, -60}}, {TouchPhase::Began, 1, {400, 300}, {400, 300}},
    };
    ASSERT_EQ(seen_.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(seen_[i].phase, want[i].phase) << i;
        EXPECT_EQ(seen_[i].touch.id, want[i].id) << i;
        // 1.1f and 0.1f are not exact in binary, so the products are compared within a margin.
        EXPECT_NEAR(seen_[i].touch.location.x, want[i].at.x, 1e-3) << i;
        EXPECT_NEAR(seen_[i].touch.location.y, want[i].at.y, 1e-3) << i;
        EXPECT_NEAR(seen_[i].touch.previousLocation.x, want[i].previous.x, 1e-3) << i;
        EXPECT_NEAR(seen_[i].touch.previousLocation.y, want[i].previous.y, 1e-3) << i;
    }
}

TEST_F(DesktopInputTest, TheBackgroundEndsLiveTouchesAndKeepsLaterInputOut) {
    struct Case {
        const char* name;
        Uint8 away, back;
    };
    const Case cases[] = {{"focus", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
                          {"minimise", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}};
    for (const Case& c : cases) {
        seen_.clear();
        calls_.clear();
        feed({mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f),
              windowEvent(c.away)});
        // Two presses, then two ends made by going away, since no lift was fed.
        ASSERT_EQ(seen_.size(), 4u) << c.name;
        EXPECT_EQ(seen_[2].phase, TouchPhase::Ended) << c.name;
        EXPECT_EQ(seen_[3].phase, TouchPhase::Ended) << c.name;
        EXPECT_EQ(calls_, std::vector<std::string>{"background"}) << c.name;
        // The ended touches' own moves and lifts, and new presses while away.
        feed({mouseMotion(20, 20), mouseButton(SDL_MOUSEBUTTONUP, 20, 20),
              finger(SDL_FINGERMOTION, 5, 0.6f, 0.6f), finger(SDL_FINGERUP, 5, 0.6f, 0.6f),
              mouseButton(SDL_MOUSEBUTTONDOWN, 30, 30), finger(SDL_FINGERDOWN, 6, 0.1f, 0.1f),
              mouseButton(SDL_MOUSEBUTTONUP, 30, 30), finger(SDL_FINGERUP, 6, 0.1f, 0.1f)});
        // The real lifts come after the touches were already ended, so they must not end them
        // twice, and the presses made while away must leave nothing live.
        EXPECT_EQ(seen_.size(), 4u) << c.name;
        EXPECT_EQ(session_->touches().liveCount(), 0u) << c.name;
        EXPECT_FALSE(input_->resumed()) << c.name;
        // The return is sent twice, yet the app may get just one foreground call.
        feed({windowEvent(c.back), windowEvent(c.back)});
        EXPECT_EQ(calls_, (std::vector<std::string>{"background", "foreground"})) << c.name;
        EXPECT_TRUE(input_->resumed()) << c.name;  // once: the frame clock forgets the time away
        EXPECT_FALSE(input_->resumed()) << c.name;
        feed({mouseButton(SDL_MOUSEBUTTONDOWN, 40, 40), mouseButton(SDL_MOUSEBUTTONUP, 40, 40)});
        EXPECT_EQ(seen_.size(), 6u) << c.name;
    }
}

TEST_F(DesktopInputTest, AHeldMouseOrAFingerThatRestsReportsItsPlaceOnceAFrame) {
    // Each step: the device's event of that frame, if any, then the frame.
    // 'd', 'm', 'u' is what the game got, in order; `to` where it was.
    enum Kind { Press, Slide, Lift, Rest };
    // `seen` holds the letters expected from this one frame; an empty string means no report.
    struct Step {
        Kind kind;
        Vec2 to;
        const char* seen;
    };
    const Step steps[] = {
        {Press, {100, 100}, "d"},  // the press is this frame's report
        {Rest, {100, 100}, "m"},   // resting: reported again
        {Rest, {100, 100}, "m"},   // and again
        {Slide, {120, 100}, "m"},  // it moved: that is the frame's report
        {Rest, {120, 100}, "m"},   // resting where it went
        {Lift, {120, 100}, "u"},   // lifted
        {Rest, {120, 100}, ""},    // gone: nothing
    };
    struct Device {
        const char* name;
        // Builds the SDL event for a step, so both devices run the same table. Rest is never
        // passed in.
        std::function<SDL_Event(Kind, Vec2)> event;
    };
    const Device devices[] = {
        {"mouse",
         [](Kind k, Vec2 p) {
             const int x = int(p.x), y = int(p.y);
             return k == Press  ? mouseButton(SDL_MOUSEBUTTONDOWN, x, y)
                    : k == Lift ? mouseButton(SDL_MOUSEBUTTONUP, x, y)
                                : mouseMotion(x, y);
         }},
        {"touch screen",
         [](Kind k, Vec2 p) {
             const Uint32 type = k == Press ? SDL_FINGERDOWN : k == Lift ? SDL_FINGERUP : SDL_FINGERMOTION;
             // Divides by the window size because SDL gives finger places as fractions: 100 / 800
             // = 0.125, which has to come out as 100 again.
             return finger(type, 9, p.x / kW, p.y / kH);
         }},
    };
    for (const Device& device : devices)
        for (size_t i = 0; i < std::size(steps); ++i) {
            SCOPED_TRACE(std::string(device.name) + " step " + std::to_string(i));
            seen_.clear();
            // Without an event the report has to come from step() itself.
            if (steps[i].kind != Rest) {
                EXPECT_TRUE(input_->handle(device.event(steps[i].kind, steps[i].to)));
            }
            // Comes after the event: in a frame that had a press or a move, step() must not add a
            // report, so Slide gives "m" and not "mm".
            session_->step();
            std::string kinds;
            for (const Seen& s : seen_)
                kinds += s.phase == TouchPhase::Began ? 'd' : s.phase == TouchPhase::Moved ? 'm' : 'u';
            EXPECT_EQ(kinds, steps[i].seen);
            if (!seen_.empty()) {
                EXPECT_NEAR(seen_.back().touch.location.x, steps[i].to.x, 1e-3);
                EXPECT_NEAR(seen_.back().touch.location.y, steps[i].to.y, 1e-3);
            }
        }
}

TEST_F(DesktopInputTest, TheWheelReachesTheGameWhereThePointerIsAndIsRecorded) {
    // Four turns, two of which count: the third carries the touch mouse id and the fourth comes
    // after focus was lost.
    feed({wheel(-1.f, 200, 150), wheel(2.f, 10, 20, true), wheel(1.f, 0, 0, false, SDL_TOUCH_MOUSEID),
          windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), wheel(-1.f, 5, 5)});
    ASSERT_EQ(g_wheels.size(), 2u);  // not what SDL made from a touch, nor while away
    EXPECT_EQ(g_wheels[0].view, Vec2(200, 150));
    EXPECT_EQ(g_wheels[0].notches, Vec2(0, -1));
    EXPECT_EQ(g_wheels[1].notches, Vec2(0, -2)) << "a flipped wheel rolls the other way";
    recorder_.close();
    engine::InputScript script;
    std::string error;
    ASSERT_TRUE(engine::InputScript::load(*engine::diskReader(), recordPath_.string(), script, error))
        << error;
    // The seed and the two turns at least; the background event may follow.
    ASSERT_GE(script.commands.size(), 3u);
    EXPECT_EQ(script.commands[1].kind, engine::ScriptCommand::Kind::Wheel);
    // 200 * 1024 / 800 = 256 and 150 * 768 / 600 = 192.
    EXPECT_EQ(script.commands[1].from, Vec2(256, 192));  // script pixels of the 800x600 window
    EXPECT_FLOAT_EQ(script.commands[1].notches, -1.f);
}

TEST_F(DesktopInputTest, EscapeBackspaceAndTheAndroidBackKeyAreTheBackKey) {
    // The first three count. The second escape is an auto-repeat and would go back twice for one
    // held key; the letter is no back key.
    feed({key(SDLK_ESCAPE), key(SDLK_BACKSPACE), key(SDLK_AC_BACK), key(SDLK_ESCAPE, true), key(SDLK_a)});
    EXPECT_EQ(backKeys_, 3);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(input_->handle(quit));
}

TEST_F(DesktopInputTest, WhatReachesTheGameIsRecordedInScriptPixels) {
    feed({mouseButton(SDL_MOUSEBUTTONDOWN, 400, 300), mouseButton(SDL_MOUSEBUTTONUP, 800, 600),
          key(SDLK_ESCAPE), windowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
          mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10)});
    recorder_.close();
    engine::InputScript script;
    std::string error;
    ASSERT_TRUE(engine::InputScript::load(*engine::diskReader(), recordPath_.string(), script, error))
        << error;
    using K = engine::ScriptCommand::Kind;
    ASSERT_EQ(script.commands.size(), 5u);  // seed, down, up, back, background; not the press while away
    EXPECT_EQ(script.commands[1].kind, K::Down);
    // The window's middle becomes the script's middle: 400 * 1024 / 800 = 512. The release in the
    // far corner becomes 1024, 768 the same way.
    EXPECT_EQ(script.commands[1].from, Vec2(512, 384));
    EXPECT_EQ(script.commands[2].kind, K::Up);
    EXPECT_EQ(script.commands[2].from, Vec2(1024, 768));
    EXPECT_EQ(script.commands[3].kind, K::Back);
    EXPECT_EQ(script.commands[4].kind, K::Background);
}

}  // namespace
