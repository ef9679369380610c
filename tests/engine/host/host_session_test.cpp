// The host side of the game's life: touches with their history, the
// background ending touches and stopping time, services answered between frames.
#include "engine/host/host_session.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/assets/file_utils.hpp"
#include "engine/base/log.hpp"
#include "engine/core/director.hpp"
#include "engine/host/host_dialogs.hpp"
#include "engine/host/host_services.hpp"
#include "engine/scene/layer.hpp"
#include "engine/scene/scene.hpp"
#include "tests/engine/host/test_platform.hpp"

namespace {

// One touch as the layer received it, copied with its phase so it can be checked after the
// callback has returned.
struct Seen {
    engine::TouchPhase phase;
    engine::Touch touch;
};

// Writes the touch callbacks into a vector the test owns. The layer holds just a reference, so the
// vector must outlive the scene.
class TouchLog : public engine::Layer {
public:
    explicit TouchLog(std::vector<Seen>& seen) : seen_(seen) {}
    void onTouchesBegan(const std::vector<engine::Touch>& t) override { add(engine::TouchPhase::Began, t); }
    void onTouchesMoved(const std::vector<engine::Touch>& t) override { add(engine::TouchPhase::Moved, t); }
    void onTouchesEnded(const std::vector<engine::Touch>& t) override { add(engine::TouchPhase::Ended, t); }

private:
    void add(engine::TouchPhase p, const std::vector<engine::Touch>& t) {
        // One callback may carry several touches; each gets its own entry, so the sizes the tests
        // check count touches and not callbacks.
        for (const auto& x : t) seen_.push_back({p, x});
    }
    std::vector<Seen>& seen_;
};

// What the test apps launch: a scene of one TouchLog layer.
void runTouchLogScene(std::vector<Seen>& seen) {
    auto scene = engine::Scene::create();
    auto layer = std::make_unique<TouchLog>(seen);
    layer->init();
    layer->setTouchEnabled(true);
    scene->addChild(std::move(layer));
    engine::context().director().runWithScene(std::move(scene));
}

// Launches the TouchLog scene and notes each background and foreground call by name, so the tests
// can check their order. It also stops and restarts the director's animation itself.
class FakeApp : public engine::Application {
public:
    explicit FakeApp(std::vector<Seen>& seen, std::vector<std::string>& calls) : seen_(seen), calls_(calls) {}
    bool applicationDidFinishLaunching() override {
        runTouchLogScene(seen_);
        return true;
    }
    void applicationDidEnterBackground() override {
        calls_.push_back("background");
        engine::context().director().stopAnimation();
    }
    void applicationWillEnterForeground() override {
        calls_.push_back("foreground");
        engine::context().director().startAnimation();
    }

private:
    std::vector<Seen>& seen_;
    std::vector<std::string>& calls_;
};

// Plays the user: each question is recorded and answered with the preset `answer`, and a file to
// open is noted by its path, not opened.
class AnsweringDialogs : public engine::HostDialogs {
public:
    bool askYesNo(const std::string& title, const std::string& text, const std::string& yes,
                  const std::string& no) override {
        // Joined with '|' in the order title, text, yes, no, so one string comparison checks all
        // four.
        asked.push_back(title + "|" + text + "|" + yes + "|" + no);
        return answer;
    }
    void openFile(const std::string& path) override { opened.push_back(path); }
    bool answer = false;
    std::vector<std::string> asked, opened;
};

// Every test starts with the app launched in a 1024x768 frame and one step already taken.
class HostSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the session is built, so SDL's audio needs no sound device; the 1 overwrites
        // a value from the environment.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        options_.dataDir =
            (std::filesystem::temp_directory_path() / ("tw_session_data_" + std::to_string(::getpid())))
                .string();
        session_ = std::make_unique<engine::HostSession>(platform_, options_, nullptr, dialogs_);
        session_->setFrameSize(1024, 768);
        session_->launch([this] { return std::make_unique<FakeApp>(seen_, calls_); });
        session_->step();
    }
    const engine::Platform platform_ = tw_test::enginePlatform();
    engine::HostOptions options_;
    AnsweringDialogs dialogs_;
    std::vector<Seen> seen_;
    std::vector<std::string> calls_;
    // Declared last so it is destroyed first: the app inside it refers to seen_ and calls_, and it
    // was given dialogs_, platform_ and options_.
    std::unique_ptr<engine::HostSession> session_;
};

TEST_F(HostSessionTest, TouchesCarryTheirPreviousAndStartLocations) {
    auto& t = session_->touches();
    t.down(0, {10, 20});
    t.move(0, {15, 25});
    t.move(0, {30, 40});
    t.up(0, {35, 45});
    ASSERT_EQ(seen_.size(), 4u);
    // Entry 2 is the second move, so its previous place is the first move's target and not the
    // start.
    EXPECT_EQ(seen_[2].touch.previousLocation, engine::Vec2(15, 25));
    EXPECT_EQ(seen_[2].touch.location, engine::Vec2(30, 40));
    EXPECT_EQ(seen_[3].phase, engine::TouchPhase::Ended);
    EXPECT_EQ(seen_[3].touch.startLocation, engine::Vec2(10, 20));
    t.move(0, {1, 1});  // no longer down: dropped
    EXPECT_EQ(seen_.size(), 4u);
}

TEST_F(HostSessionTest, AMoveToTheSamePlaceReachesTheGameAsARestingFingersReport) {
    auto& t = session_->touches();
    t.down(0, {10, 20});
    t.move(0, {10, 20});
    t.move(0, {10, 20});
    // One down and two moves: a move over zero distance is neither dropped nor merged with the one
    // before.
    ASSERT_EQ(seen_.size(), 3u);
    EXPECT_EQ(seen_[2].phase, engine::TouchPhase::Moved);
    EXPECT_EQ(seen_[2].touch.previousLocation, engine::Vec2(10, 20));
    EXPECT_EQ(seen_[2].touch.location, engine::Vec2(10, 20));
}

TEST_F(HostSessionTest, TheBackgroundEndsLiveTouchesAndStopsGameTime) {
    session_->touches().down(0, {10, 10});
    session_->touches().down(3, {50, 50});
    const uint64_t frames = session_->director().frameCount();
    session_->enterBackground();
    EXPECT_EQ(calls_, std::vector<std::string>{"background"});
    // Two entries from the downs and two from enterBackground(), which ends each live touch though
    // no up() was called.
    ASSERT_EQ(seen_.size(), 4u);
    EXPECT_EQ(seen_[2].phase, engine::TouchPhase::Ended);
    EXPECT_EQ(seen_[3].phase, engine::TouchPhase::Ended);
    for (int i = 0; i < 10; ++i) session_->step();
    EXPECT_EQ(session_->director().frameCount(), frames);  // no frames while away
    // One step in SetUp and ten in the loop above.
    EXPECT_EQ(session_->steps(), 11u);                     // the host's clock (scripts) goes on
    session_->enterForeground();
    session_->step();
    EXPECT_EQ(session_->director().frameCount(), frames + 1);  // one step, no catching up
    EXPECT_EQ(calls_.back(), "foreground");
}

// Every name and text is the platform's.
TEST_F(HostSessionTest, DialogsWaitForTheEndOfTheFrameAndQuitOnlyOnYes) {
    auto& host = session_->context().host();
    EXPECT_TRUE(host.call("exit"));
    EXPECT_TRUE(dialogs_.asked.empty());  // the caller got control back at once
    session_->showPendingDialogs();
    EXPECT_EQ(dialogs_.asked, std::vector<std::string>{"Host Test|Leave?|Leave|Stay"});
    EXPECT_FALSE(session_->quitRequested());
    dialogs_.answer = true;
    // With `answer` true, the question about the saved picture leads to openFile() with the same
    // path the text names.
    host.call("share");
    session_->showPendingDialogs();
    const std::string picture = session_->context().files().getWritablePath() + "shared.png";
    ASSERT_EQ(dialogs_.opened.size(), 1u);
    EXPECT_EQ(dialogs_.opened[0], picture);
    EXPECT_EQ(dialogs_.asked.back(), "Picture|Saved at " + picture + ".|Show|Keep");
    host.call("exit");
    session_->showPendingDialogs();
    EXPECT_TRUE(session_->quitRequested());
    EXPECT_TRUE(host.call("advert"));
    EXPECT_TRUE(host.call("more"));
    EXPECT_TRUE(session_->context().log().contains("more apps"));
    EXPECT_FALSE(host.call("showExitDialog")) << "no name of the engine's own";
}

}  // namespace

namespace {

// A layer that sets the game's frame as a launch does, and records touches.
class FrameApp : public engine::Application {
public:
    explicit FrameApp(std::vector<Seen>& seen) : seen_(seen) {}
    bool applicationDidFinishLaunching() override {
        // The app asks for ExactFit, yet the test expects Letterbox: options.letterbox overrides
        // the policy the game chooses.
        engine::context().director().setDesignResolutionSize({1024, 768}, engine::FitPolicy::ExactFit);
        runTouchLogScene(seen_);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    std::vector<Seen>& seen_;
};

TEST(HostSessionLetterbox, TheGamesFrameKeepsItsShapeAndATouchBegunOnABarGoesNowhere) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::HostOptions options;
    options.dataDir =
        (std::filesystem::temp_directory_path() / ("tw_letterbox_" + std::to_string(::getpid()))).string();
    options.letterbox = true;
    engine::LoggingDialogs dialogs;
    std::vector<Seen> seen;
    engine::HostSession session(tw_test::enginePlatform(), options, nullptr, dialogs);
    // The picture scales by min(1280/1024, 800/768) = 1.0417 to about 1067x800, which leaves a bar
    // of about 107 pixels on each side. So x = 50 and x = 20 are on the left bar and x = 640 is on
    // the picture.
    session.setFrameSize(1280, 800);
    session.launch([&seen] { return std::make_unique<FrameApp>(seen); });
    session.step();
    EXPECT_EQ(session.director().getFitPolicy(), engine::FitPolicy::Letterbox);
    EXPECT_EQ(session.director().getWinSize(), engine::Size(1024, 768));

    auto& t = session.touches();
    t.down(0, {50, 400});  // the left bar: nothing of it reaches the game
    t.move(0, {600, 400});
    t.up(0, {600, 400});
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(t.isDown(0));
    t.down(1, {640, 400});  // on the picture, then off it: followed all the way
    t.move(1, {20, 400});
    t.up(1, {20, 400});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].phase, engine::TouchPhase::Ended);
    // Resizing keeps the bars where the window's shape puts them.
    session.setFrameSize(1000, 1000);
    // A 1000x1000 frame scales by 1000/1024, so the picture is 750 high and (1000 - 750) / 2 = 125
    // is left above it.
    EXPECT_NEAR(session.director().getViewportRect().origin.y, 125.f, 1e-3);
    std::filesystem::remove_all(options.dataDir);
}

TEST(HostSessionFiles, ARelativeDataFolderIsKeptAsAnAbsolutePath) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::HostOptions options;
    options.dataDir = "tw_relative_data";
    engine::LoggingDialogs dialogs;
    {
        engine::HostSession session(tw_test::enginePlatform(), options, nullptr, dialogs);
        const std::string writable = session.context().files().getWritablePath();
        EXPECT_TRUE(std::filesystem::path(writable).is_absolute()) << writable;
        // The trailing slash is part of the result, since callers append a file name straight to
        // it, as the share test does with "shared.png".
        EXPECT_EQ(writable, (std::filesystem::current_path() / "tw_relative_data").string() + "/");
    }
    std::filesystem::remove_all("tw_relative_data");
}

}  // namespace

namespace {

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(HostSessionLog, TheDataFolderGetsTheRunsWholeLogAndTheTerminalItsWarnings) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    const auto dir =
        std::filesystem::temp_directory_path() / ("tw_session_log_" + std::to_string(::getpid()));
    // The first pass checks that no earlier run is in the file, so a leftover folder of the same
    // name has to go.
    std::filesystem::remove_all(dir);
    const engine::Platform platform = tw_test::enginePlatform();
    // Both passes share the folder: the quiet run comes first and leaves its log for the verbose
    // run to append to.
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "--verbose" : "quiet");
        engine::HostOptions options;
        options.dataDir = dir.string();
        options.verbose = verbose;
        engine::LoggingDialogs dialogs;
        testing::internal::CaptureStderr();
        {
            engine::HostSession session(platform, options, nullptr, dialogs);
            engine::logDebug("TAG%d", 2);
            engine::log("missing image: %s", "x.png");
        }
        const std::string terminal = testing::internal::GetCapturedStderr();
        // The debug line shows on the terminal just with verbose, while the file below has it in
        // both passes.
        EXPECT_EQ(terminal.find("TAG2") != std::string::npos, verbose) << terminal;
        EXPECT_NE(terminal.find("missing image: x.png"), std::string::npos) << terminal;
        const std::string file = readAll(dir / platform.logFileName);
        EXPECT_NE(file.find("debug   TAG2"), std::string::npos) << file;
        EXPECT_NE(file.find("warning missing image: x.png"), std::string::npos) << file;
        // False in the first pass and true in the second, as the marker is written at the end of
        // each pass; a run that truncated the file would lose it.
        EXPECT_EQ(file.find("the run before") != std::string::npos, verbose) << "each run appends";
        // rfind searches from the end, so in the second pass this compares the newest header and
        // not the first run's.
        EXPECT_EQ(file.rfind("--- tw-host-test run, process " + std::to_string(::getpid()) + ", 20"),
                  file.rfind("--- tw-host-test run"))
            << file;
        // Opened to append, so the log stays; the temporary stream closes at the end of this
        // statement, before the next session opens the file.
        std::ofstream(dir / platform.logFileName, std::ios::app) << "the run before\n";
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
