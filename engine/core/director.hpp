#pragma once
// The frame loop and the scene stack.
//
// One frame (tick): (1) switch to the next scene if one is pending, start or end
// a transition; (2) scheduler update: timers, then actions; (3) nothing is drawn
// here: the host calls drawFrame() after tick() when it has a renderer.
//
// Scene changes take effect at the start of the next frame. A change asked for
// while a transition runs, or by a scene that is not the running one (a timer
// or input handler of a scene fading out or covered), is refused with a log
// line: the player's last choice stands. The requester is known from what the
// director is dispatching (timers, actions and input carry their scene).
// A second change asked before the first one took effect is refused as well,
// so the first choice stands.
//
// Fade transition of duration d: black rises over d/2 on the old scene, then
// falls over d/2 on the new one. The new scene is built before and runs from the
// start; the old one keeps running until the end, then is released (replace) or
// paused (push). No scene receives input during a transition.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/geometry.hpp"
#include "engine/core/touch.hpp"

namespace engine {

class Scene;
class RenderSink;
class Node;

// How the design frame fills the host's frame. Exact fit stretches it to the
// whole frame, each axis on its own. Letterbox keeps its shape: the largest
// box of the design's proportions, centred, with black bars on the two sides
// (or above and below) that show nothing and take no touches.
enum class FitPolicy { ExactFit, Letterbox };

using SceneFactory = std::function<std::unique_ptr<Scene>()>;

class Director {
public:
    Director();
    ~Director();

    // --- display ---
    // The host's drawing surface, in pixels.
    void setFrameSize(Size pixels);
    Size getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(Size design, FitPolicy policy = FitPolicy::ExactFit);
    FitPolicy getFitPolicy() const { return policy_; }
    // The design frame (the frame size until a design resolution is set).
    Size getWinSize() const;
    // Where the design frame shows, in view coordinates (frame pixels, y down,
    // origin top-left): the whole frame, or the box between the bars.
    Rect getViewportRect() const;
    // False on a letterbox bar and outside the frame.
    bool isOnPicture(Vec2 view) const;
    // View (window pixels, y down) to design points (y up), through the
    // viewport; a point on a bar maps outside the design frame.
    Vec2 convertToGL(Vec2 view) const;
    Vec2 convertToView(Vec2 gl) const;
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }

    // --- frame loop ---
    void tick();
    void advance(double seconds);  // whole frames (tests and scripts)
    // A picture still being drawn over frames is finished first: no frame
    // may come to finish it.
    void stopAnimation();
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    uint64_t frameCount() const { return frames_; }
    // Seconds of game time run so far (frames * interval).
    double time() const;

    // --- scenes ---
    void runWithScene(std::unique_ptr<Scene> scene);
    // fadeSeconds 0: no transition. Each returns false (and logs) when refused;
    // the factory is then not called, so a refused scene is never built.
    bool replaceScene(const SceneFactory& make, float fadeSeconds = 0.f);
    bool pushScene(const SceneFactory& make, float fadeSeconds = 0.f);
    bool popScene();
    // Discards the whole stack and runs the new scene as the only one.
    bool replaceRootScene(const SceneFactory& make, float fadeSeconds = 0.f);
    Scene* getRunningScene() const;
    size_t sceneStackDepth() const;
    bool isTransitioning() const;

    // Who is asking: set while timers, actions and input of a scene run.
    // Null (anyone: host, tests) is always allowed.
    void setActingScene(const Scene* s) { acting_ = s; }
    const Scene* actingScene() const { return acting_; }

    // --- input (from the host, between frames) ---
    void dispatchTouches(TouchPhase phase, const std::vector<Touch>& touches);
    void dispatchBackKey();
    // The mouse wheel at a view point, in notches (y > 0 rolled away from the
    // player, x > 0 to the right); to every touch-enabled layer, as touches go.
    void dispatchMouseWheel(Vec2 view, Vec2 notches);

    // Menu items and layers report their destruction here, so that no captured
    // touch or event delivery outlives them.
    void nodeGone(const Node* node);

    // --- drawing ---
    void drawFrame(RenderSink& sink);
    // Black overlay alpha 0..1 of the running transition (renderer draws it).
    float transitionBlackness() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Size frameSize_{1024, 768};
    Size designSize_{0, 0};
    FitPolicy policy_ = FitPolicy::ExactFit;
    double interval_ = 1.0 / 60.0;
    bool displayStats_ = false;
    bool animating_ = true;
    uint64_t frames_ = 0;
    const Scene* acting_ = nullptr;
};

}  // namespace engine
