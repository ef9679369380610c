#pragma once
// Boots the real GameApplication on a test context: recording audio engine,
// recording host services (all four names registered), seeded random source,
// no GL, image fixtures of the art sheet's sizes first in the search path and
// the built pack after them. Drives it frame by frame.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/recording_audio_engine.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/core/context.hpp"
#include "engine/core/director.hpp"
#include "engine/host/host_services.hpp"
#include "engine/scene/scene.hpp"

class GameApplication;

class GameHarness {
public:
    struct Options {
        bool launch = true;  // run applicationDidFinishLaunching
        unsigned seed = 1;
        engine::Size window{1024, 768};
        std::string writableDir;  // default: a fresh temporary folder
        bool soundsOff = false;   // the launch of a run started with --mute
    };
    GameHarness();
    explicit GameHarness(const Options& options);
    ~GameHarness();

    engine::Context& context() { return context_; }
    engine::Director& director();
    engine::RecordingAudioEngine& audio() { return *audio_; }
    engine::Random& random();
    engine::Log& log();
    GameApplication& app() { return *app_; }
    // Host service calls so far, by name, in order.
    const std::vector<std::string>& hostCalls() const;
    size_t hostCallCount(const std::string& name) const;
    const std::string& writableDir() const { return writableDir_; }

    // Time.
    void tick(int frames = 1);
    void advance(double seconds);  // whole frames, rounded to the nearest
    double time() const;
    // Ticks until `done` holds (checked before each frame), at most maxFrames.
    // True when it held.
    bool tickUntil(const std::function<bool()>& done, int maxFrames = 600);

    // Input in view coordinates (window pixels, y down); a design point (x, y)
    // with y up is at view (x, H - y) in the default 1024x768 window.
    void touchDown(engine::Vec2 view, int id = 0);
    void touchMove(engine::Vec2 view, int id = 0);
    void touchUp(engine::Vec2 view, int id = 0);
    void tap(engine::Vec2 view, int id = 0);  // down then up, no frame between
    // A drag in `steps` move events from `from` to `to`, with `framesPerStep`
    // frames between events; down at `from`, up at `to`.
    void drag(engine::Vec2 from, engine::Vec2 to, int steps, int framesPerStep = 1, int id = 0);
    // Design point (y up) to view point.
    engine::Vec2 view(float designX, float designY) const;
    // A layer's node-space point to the view point where a touch lands on it.
    engine::Vec2 viewOf(const engine::Node& node, engine::Vec2 local) const;
    // The centre of a node's bounding box, as a view point: where a finger
    // lands to hit it.
    engine::Vec2 viewOfBox(const engine::Node& node) const;
    void backKey();
    void background();
    void foreground();

    // The running scene and its first child of type T (the screen layer).
    engine::Scene* scene();
    template <class T>
    T* layer() {
        auto* s = scene();
        if (!s) return nullptr;
        for (auto* c : s->getChildren())
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }

private:
    // Mutable so that const queries can reach the context's non-const accessors.
    mutable engine::Context context_;
    engine::ContextScope scope_;
    engine::RecordingAudioEngine* audio_ = nullptr;
    std::unique_ptr<GameApplication> app_;
    std::string writableDir_;
    bool ownsWritableDir_ = false;
    struct TouchState {
        engine::Vec2 start, last;
        bool down = false;
    };
    std::map<int, TouchState> touches_;
    void send(engine::TouchPhase phase, engine::Vec2 view, int id);
};
