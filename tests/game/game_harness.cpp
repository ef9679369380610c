/*
 * Runs the game inside a test context and turns test steps into frames and touch events. The
 * constructor puts audio, host services, seed, paths and window size in place before it creates
 * the application, so whatever launching plays, draws or writes already meets the test set-up.
 * Afterwards time moves only through tick, and advance, tickUntil and drag are built on it. The
 * touch methods all end in send, which keeps a record per finger. The destructor drops the
 * application first and its folder last.
 */
#include "tests/game/game_harness.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "engine/assets/file_utils.hpp"
#include "game/app/game_application.hpp"

namespace {

// mkdtemp overwrites the XXXXXX in place and creates the folder, so the string must be writable,
// and afterwards it holds the real path.
std::string makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tw_game_XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

}  // namespace

GameHarness::GameHarness() : GameHarness(Options{}) {}

GameHarness::GameHarness(const Options& options) : scope_(context_) {
    context_.log().setEcho(false);
    auto audio = std::make_unique<engine::RecordingAudioEngine>();
    // The context takes ownership on the next line, so the typed pointer has to be fetched before
    // the move.
    audio_ = audio.get();
    context_.setAudio(std::move(audio));
    for (const char* name : {"showFullAd", "moreApps", "showExitDialog", "ShowShareDailog"})
        context_.host().registerService(name, [] {});
    // Seeding comes before the application exists, which makes the draws made during launch
    // repeatable too.
    context_.random().seed(options.seed);

    context_.files().setSearchPaths({TW_FIXTURE_DIR "/images", TW_ASSET_DIR});
    writableDir_ = options.writableDir;
    if (writableDir_.empty()) {
        writableDir_ = makeTempDir();
        // Only a folder made here is marked for deletion; one passed in by the caller survives the
        // harness and can be handed to a second one.
        ownsWritableDir_ = true;
    }
    context_.files().setWritablePath(writableDir_);

    director().setFrameSize(options.window);
    app_ = std::make_unique<GameApplication>(options.soundsOff ? GameApplication::Start::SoundsOff
                                                               : GameApplication::Start::SoundsOn);
    // With launch off the application object still exists, but the design size and the first scene
    // are left to the test.
    if (options.launch) app_->applicationDidFinishLaunching();
}

GameHarness::~GameHarness() {
    // Members die after this body, so without the reset the folder would vanish while the
    // application was still alive.
    app_.reset();
    if (ownsWritableDir_) {
        // With an error code, a failed removal is reported in ec and not thrown out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(writableDir_, ec);
    }
}

engine::Director& GameHarness::director() {
    return context_.director();
}
engine::Random& GameHarness::random() {
    return context_.random();
}
engine::Log& GameHarness::log() {
    return context_.log();
}

const std::vector<std::string>& GameHarness::hostCalls() const {
    return context_.host().callLog();
}

size_t GameHarness::hostCallCount(const std::string& name) const {
    size_t n = 0;
    for (const auto& c : hostCalls()) n += c == name ? 1 : 0;
    return n;
}

// Ticks even while the animation is stopped: holding time in the background is
// the director's job, and tests check that it does.
void GameHarness::tick(int frames) {
    for (int i = 0; i < frames; ++i) director().tick();
}

void GameHarness::advance(double seconds) {
    // With an interval of 1/60 s, 0.12 s is 7.2 frames and runs 7; less than half a frame runs
    // none.
    tick(static_cast<int>(std::lround(seconds / director().getAnimationInterval())));
}

double GameHarness::time() const {
    return context_.director().time();
}

bool GameHarness::tickUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        tick();
    }
    // The last frame may be the one that fulfils the condition, so it is checked once more; with
    // maxFrames 0 this is the only check.
    return done();
}

// Fills in what a real touch carries besides its position. Down at (10, 10), then moves to (15,
// 10) and (30, 10): the second move reports previous (15, 10) and start (10, 10). A new Began on
// the same id resets both.
void GameHarness::send(engine::TouchPhase phase, engine::Vec2 view, int id) {
    TouchState& state = touches_[id];
    if (phase == engine::TouchPhase::Began) {
        state.start = view;
        state.last = view;
        state.down = true;
    }
    engine::Touch touch;
    touch.id = id;
    touch.location = view;
    touch.previousLocation = state.last;
    touch.startLocation = state.start;
    // Has to follow the copy into previousLocation, or every move would report no distance.
    state.last = view;
    if (phase == engine::TouchPhase::Ended) state.down = false;
    director().dispatchTouches(phase, {touch});
}

void GameHarness::touchDown(engine::Vec2 view, int id) {
    send(engine::TouchPhase::Began, view, id);
}
void GameHarness::touchMove(engine::Vec2 view, int id) {
    send(engine::TouchPhase::Moved, view, id);
}
void GameHarness::touchUp(engine::Vec2 view, int id) {
    send(engine::TouchPhase::Ended, view, id);
}

void GameHarness::tap(engine::Vec2 view, int id) {
    touchDown(view, id);
    touchUp(view, id);
}

// Frames run before each move and before the release, (steps + 1) * framesPerStep in total. With 4
// steps the moves land at 1/4, 1/2, 3/4 and the full way.
void GameHarness::drag(engine::Vec2 from, engine::Vec2 to, int steps, int framesPerStep, int id) {
    touchDown(from, id);
    for (int i = 1; i <= steps; ++i) {
        tick(framesPerStep);
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        touchMove(from + (to - from) * t, id);
    }
    tick(framesPerStep);
    touchUp(to, id);
}

engine::Vec2 GameHarness::view(float designX, float designY) const {
    return context_.director().convertToView({designX, designY});
}

engine::Vec2 GameHarness::viewOf(const engine::Node& node, engine::Vec2 local) const {
    return context_.director().convertToView(node.convertToWorldSpace(local));
}

// The bounding box is in the parent's space, so the parent converts its centre; a node without a
// parent is taken to be in world space already.
engine::Vec2 GameHarness::viewOfBox(const engine::Node& node) const {
    const engine::Rect box = node.boundingBox();
    const engine::Vec2 mid{box.getMidX(), box.getMidY()};
    const engine::Node* parent = node.getParent();
    return context_.director().convertToView(parent ? parent->convertToWorldSpace(mid) : mid);
}

void GameHarness::backKey() {
    director().dispatchBackKey();
}
void GameHarness::background() {
    app_->applicationDidEnterBackground();
}
void GameHarness::foreground() {
    app_->applicationWillEnterForeground();
}

engine::Scene* GameHarness::scene() {
    return director().getRunningScene();
}
