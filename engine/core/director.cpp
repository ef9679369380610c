/*
 * Runs the game frame by frame and owns the stack of scenes. A request to change scene is checked
 * and parked in a single pending slot, which tick() empties through apply() before timers and
 * actions run, so a handler's request leaves the running scene in place until the next tick. With
 * a fade, apply() leaves a Transition behind that tick() advances and finishTransition() closes.
 * Input is forwarded with acting_ set to the running scene, which is how the request methods know
 * who is asking. Touch conversion, drawing and the fade overlay all build on getWinSize().
 */
#include "engine/core/director.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/actions/action_manager.hpp"
#include "engine/base/log.hpp"
#include "engine/core/context.hpp"
#include "engine/core/input_dispatch.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/render/picture_writer.hpp"
#include "engine/render/render_sink.hpp"
#include "engine/scene/scene.hpp"

namespace engine {

namespace {

enum class Change { Replace, Push, Pop, Root };

// Releases scenes top first, the way they were stacked.
void releaseTopFirst(std::vector<std::unique_ptr<Scene>>& scenes) {
    while (!scenes.empty()) {
        // Taken out of the vector before onExit() and destruction, so code called from either
        // finds no dying scene in the list.
        std::unique_ptr<Scene> s = std::move(scenes.back());
        scenes.pop_back();
        // Scenes that are not running, such as those covered by a push, are destroyed without an
        // onExit() call.
        if (s && s->isRunning()) s->onExit();
        s.reset();
    }
}

}  // namespace

struct Director::Impl {
    explicit Impl(const Director& d) : input(d) {}

    struct Pending {
        Change kind;
        std::unique_ptr<Scene> scene;  // null for a pop
        // In seconds and not negative, as the request methods clamp it; 0 makes apply() switch at
        // once.
        float fade;
    };
    // A running fade. `from` is drawn during the first half, `to` during the
    // second; `leaving` holds the scenes released when it ends.
    struct Transition {
        double duration;
        double elapsed = 0.0;
        // Plain pointers that own nothing: `from` is kept alive by `leaving`, or by the stack
        // after a push, and `to` is the top of the stack.
        Scene* from;
        Scene* to;
        std::vector<std::unique_ptr<Scene>> leaving;
    };

    std::vector<std::unique_ptr<Scene>> stack;  // back() runs
    // Holds one request at most; while it is filled, further requests are refused.
    std::optional<Pending> pending;
    std::optional<Transition> transition;
    // Belongs to the director and not to a scene, so a finger's claim can outlast the scene it
    // began on.
    InputDispatch input;

    Scene* running() const { return stack.empty() ? nullptr : stack.back().get(); }
    void apply(Pending p);
    void finishTransition();
};

void Director::Impl::apply(Pending p) {
    // Whatever a finger held on the old screen is let go without firing.
    input.cancelCaptures();
    Scene* old = running();
    // Read before p.scene is moved into the stack; the move passes on ownership but the object
    // stays put, so the pointer remains good.
    Scene* next = p.scene.get();

    if (p.kind == Change::Pop) {
        if (stack.size() < 2) return;
        std::unique_ptr<Scene> top = std::move(stack.back());
        stack.pop_back();
        top->onExit();
        // The scene below resumes where it was when it was covered.
        stack.back()->onEnter();
        // Destroyed last, once the stack is settled and the scene below has entered.
        top.reset();
        return;
    }

    // With an empty stack there is nothing to fade from, so the first scene takes the immediate
    // path whatever its fade.
    if (p.fade > 0.f && old) {
        Transition t{double(p.fade), 0.0, old, next, {}};
        if (p.kind == Change::Replace) {
            t.leaving.push_back(std::move(stack.back()));
            stack.pop_back();
        } else if (p.kind == Change::Root) {
            t.leaving = std::move(stack);
            // A moved-from vector is only guaranteed to be valid, not empty, hence the explicit
            // clear.
            stack.clear();
        }
        stack.push_back(std::move(p.scene));
        // Set before onEnter(), so a scene change asked for while the new scene enters is refused
        // as made during a transition.
        transition = std::move(t);
        // Built before, entered now: the new scene runs from the fade's start
        // while the old one keeps running until its end.
        next->onEnter();
        return;
    }

    // Holds the outgoing scenes until the new one has entered, so the old scene exits first but is
    // destroyed last.
    std::vector<std::unique_ptr<Scene>> leaving;
    if (old) {
        old->onExit();
        if (p.kind == Change::Replace) {
            leaving.push_back(std::move(stack.back()));
            stack.pop_back();
        } else if (p.kind == Change::Root) {
            leaving = std::move(stack);
            stack.clear();
        }
    }
    stack.push_back(std::move(p.scene));
    next->onEnter();
    releaseTopFirst(leaving);
}

void Director::Impl::finishTransition() {
    // Moved out and cleared first, so isTransitioning() is already false for whatever onExit() and
    // the scene destructors call.
    Transition t = std::move(*transition);
    transition.reset();
    // A pushed-under scene stays in the stack, paused; replaced ones go.
    if (t.leaving.empty() && t.from->isRunning()) t.from->onExit();
    releaseTopFirst(t.leaving);
}

// The dispatcher only stores this reference. It must not use it yet, because impl_ is the first
// member built and the sizes and policy come after it.
Director::Director() : impl_(std::make_unique<Impl>(*this)) {}

Director::~Director() {
    // Scenes go while the director is whole: their nodes report to it as they die.
    impl_->pending.reset();
    if (impl_->transition) releaseTopFirst(impl_->transition->leaving);
    // Drops the plain pointers to scenes before the stack that may own them is released.
    impl_->transition.reset();
    releaseTopFirst(impl_->stack);
}

void Director::setFrameSize(Size pixels) {
    frameSize_ = pixels;
}

void Director::setDesignResolutionSize(Size design, FitPolicy policy) {
    designSize_ = design;
    policy_ = policy;
}

Size Director::getWinSize() const {
    // Both sides must be positive; a design size with one side at zero counts as unset.
    if (designSize_.width > 0.f && designSize_.height > 0.f) return designSize_;
    return frameSize_;
}

Rect Director::getViewportRect() const {
    const Size win = getWinSize();
    const Rect whole(0.f, 0.f, frameSize_.width, frameSize_.height);
    if (policy_ == FitPolicy::ExactFit || win.width <= 0.f || win.height <= 0.f) return whole;
    // The smaller ratio makes the whole design fit. A 1024x768 design in a 1920x1080 frame gives
    // min(1.875, 1.40625), so the picture is 1440x1080 and starts at x = 240, y = 0.
    const float scale = std::min(frameSize_.width / win.width, frameSize_.height / win.height);
    const Size shown(win.width * scale, win.height * scale);
    return Rect((frameSize_.width - shown.width) / 2.f, (frameSize_.height - shown.height) / 2.f, shown.width,
                shown.height);
}

bool Director::isOnPicture(Vec2 view) const {
    return getViewportRect().containsPoint(view);
}

Vec2 Director::convertToGL(Vec2 view) const {
    // Each axis is scaled on its own (the same scale under letterbox); view y runs down.
    const Size win = getWinSize();
    const Rect port = getViewportRect();
    // A viewport without width or height would divide by zero, so that axis falls back to a scale
    // of 1.
    const float sx = port.size.width > 0.f ? win.width / port.size.width : 1.f;
    const float sy = port.size.height > 0.f ? win.height / port.size.height : 1.f;
    return {(view.x - port.origin.x) * sx, win.height - (view.y - port.origin.y) * sy};
}

Vec2 Director::convertToView(Vec2 gl) const {
    const Size win = getWinSize();
    const Rect port = getViewportRect();
    // The inverse of convertToGL(): the same viewport with the ratios turned over and y flipped
    // back.
    const float sx = win.width > 0.f ? port.size.width / win.width : 1.f;
    const float sy = win.height > 0.f ? port.size.height / win.height : 1.f;
    return {port.origin.x + gl.x * sx, port.origin.y + (win.height - gl.y) * sy};
}

double Director::time() const {
    // Multiplied rather than summed, so rounding does not build up: 90 frames of 1/60 s give 1.5.
    // A new interval also rescales the time already run.
    return double(frames_) * interval_;
}

void Director::stopAnimation() {
    context().pictures().finishDrawing();
    // From here tick() returns at once, so the frame count and time() stand still.
    animating_ = false;
}

void Director::tick() {
    if (!animating_) return;
    // Counted first, so that timers and call-backs of this frame see the time
    // they fire at (a 1.5 s timer runs at time() == 1.5).
    ++frames_;
    // Pictures written since the last frame tell whoever asked, first.
    context().pictures().poll();
    if (impl_->pending) {
        auto p = std::move(*impl_->pending);
        // Emptied before apply(), because the entering scene's onEnter() may ask for a change
        // itself and would be refused if the slot still looked taken.
        impl_->pending.reset();
        impl_->apply(std::move(p));
    }
    const float dt = float(interval_);
    context().scheduler().update(dt);
    context().actions().update(dt);
    if (impl_->transition) {
        // The tick that starts a fade counts towards it: 0.5 s at 1/60 s ends on the 30th tick,
        // that one included. The tolerance keeps a rounded sum that falls just short from costing
        // another frame.
        impl_->transition->elapsed += interval_;
        if (impl_->transition->elapsed >= impl_->transition->duration - Scheduler::kTolerance)
            impl_->finishTransition();
    }
}

void Director::advance(double seconds) {
    // Rounded to the nearest whole frame, since the division may land just under it; 0.02 s at
    // 1/60 s is 1.2 and runs one tick. A zero interval or negative time runs none.
    const long long frames = interval_ > 0.0 ? std::llround(seconds / interval_) : 0;
    for (long long i = 0; i < frames; ++i) tick();
}

void Director::runWithScene(std::unique_ptr<Scene> scene) {
    // The scene is owned by this call, so when the change is refused below it is destroyed on
    // return.
    if (!scene) return;
    if (isTransitioning() || impl_->pending) {
        logInfo("scene change refused: run %s",
                isTransitioning() ? "while a transition runs" : "while another change is pending");
        return;
    }
    if (impl_->running()) {
        // Already running: the same as an immediate replace at the next frame.
        impl_->pending = Impl::Pending{Change::Replace, std::move(scene), 0.f};
        return;
    }
    Scene* s = scene.get();
    // The first scene does not wait for a tick; it is on the stack before onEnter(), so
    // getRunningScene() already returns it there.
    impl_->stack.push_back(std::move(scene));
    s->onEnter();
}

namespace {

// Always returns false, so a caller can log and return in one statement.
bool refuse(const char* what, const char* why) {
    logInfo("scene change refused: %s %s", what, why);
    return false;
}

}  // namespace

bool Director::replaceScene(const SceneFactory& make, float fadeSeconds) {
    if (isTransitioning()) return refuse("replace", "while a transition runs");
    if (acting_ && acting_ != getRunningScene())
        return refuse("replace", "asked by a scene that is not running");
    if (impl_->pending) return refuse("replace", "while another change is pending");
    // The scene is built now, while the old one still runs; only its entry waits for the tick. An
    // empty factory and one that returns null are refused alike.
    std::unique_ptr<Scene> scene = make ? make() : nullptr;
    if (!scene) return refuse("replace", "because the new scene could not be built");
    impl_->pending = Impl::Pending{Change::Replace, std::move(scene), std::max(0.f, fadeSeconds)};
    return true;
}

bool Director::pushScene(const SceneFactory& make, float fadeSeconds) {
    if (isTransitioning()) return refuse("push", "while a transition runs");
    if (acting_ && acting_ != getRunningScene())
        return refuse("push", "asked by a scene that is not running");
    if (impl_->pending) return refuse("push", "while another change is pending");
    std::unique_ptr<Scene> scene = make ? make() : nullptr;
    if (!scene) return refuse("push", "because the new scene could not be built");
    impl_->pending = Impl::Pending{Change::Push, std::move(scene), std::max(0.f, fadeSeconds)};
    return true;
}

bool Director::popScene() {
    if (isTransitioning()) return refuse("pop", "while a transition runs");
    if (acting_ && acting_ != getRunningScene()) return refuse("pop", "asked by a scene that is not running");
    if (impl_->pending) return refuse("pop", "while another change is pending");
    // The last scene cannot be popped, so a pop never leaves the stack empty.
    if (impl_->stack.size() < 2) return refuse("pop", "with no scene below");
    impl_->pending = Impl::Pending{Change::Pop, nullptr, 0.f};
    return true;
}

bool Director::replaceRootScene(const SceneFactory& make, float fadeSeconds) {
    if (isTransitioning()) return refuse("replace root", "while a transition runs");
    if (acting_ && acting_ != getRunningScene())
        return refuse("replace root", "asked by a scene that is not running");
    if (impl_->pending) return refuse("replace root", "while another change is pending");
    std::unique_ptr<Scene> scene = make ? make() : nullptr;
    if (!scene) return refuse("replace root", "because the new scene could not be built");
    impl_->pending = Impl::Pending{Change::Root, std::move(scene), std::max(0.f, fadeSeconds)};
    return true;
}

Scene* Director::getRunningScene() const {
    return impl_->running();
}

size_t Director::sceneStackDepth() const {
    return impl_->stack.size();
}

bool Director::isTransitioning() const {
    return impl_->transition.has_value();
}

void Director::dispatchTouches(TouchPhase phase, const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    if (isTransitioning()) {
        // No scene gets input now; a finger lifted meanwhile frees its capture.
        if (phase == TouchPhase::Ended) impl_->input.dropCaptures(touches);
        return;
    }
    Scene* running = getRunningScene();
    if (!running) return;
    // Saved and restored rather than cleared, so a dispatch made from inside another handler gives
    // the outer one its identity back.
    const Scene* previous = acting_;
    acting_ = running;
    impl_->input.touches(*running, phase, touches);
    acting_ = previous;
}

void Director::dispatchBackKey() {
    // The key press is dropped, not kept for the new scene.
    if (isTransitioning()) return;
    Scene* running = getRunningScene();
    if (!running) return;
    const Scene* previous = acting_;
    acting_ = running;
    impl_->input.backKey(*running);
    acting_ = previous;
}

void Director::dispatchMouseWheel(Vec2 view, Vec2 notches) {
    if (isTransitioning()) return;
    Scene* running = getRunningScene();
    if (!running) return;
    const Scene* previous = acting_;
    acting_ = running;
    impl_->input.mouseWheel(*running, view, notches);
    acting_ = previous;
}

void Director::nodeGone(const Node* node) {
    // Matching entries are set to null, not erased, so a delivery loop in progress keeps its
    // indexes.
    if (impl_) impl_->input.nodeGone(node);
}

float Director::transitionBlackness() const {
    if (!impl_->transition) return 0.f;
    const auto& t = *impl_->transition;
    const double half = t.duration / 2;
    if (half <= 0.0) return 0.f;
    // Rises to 1 at the middle and falls again: for a 1 s fade, 0.25 s gives 0.5, 0.5 s gives 1
    // and 0.75 s gives 0.5. The clamp covers a time slightly past the end.
    const double b = t.elapsed < half ? t.elapsed / half : (t.duration - t.elapsed) / half;
    return float(std::clamp(b, 0.0, 1.0));
}

void Director::drawFrame(RenderSink& sink) {
    Scene* shown = getRunningScene();
    if (impl_->transition) {
        const auto& t = *impl_->transition;
        // The running scene is already the new one during a fade, so the old one must be picked
        // here. The swap comes at the half, where the black is full and hides it.
        shown = t.elapsed < t.duration / 2 ? t.from : t.to;
    }
    if (shown) shown->visit(sink, AffineTransform::identity());

    const float black = transitionBlackness();
    if (black <= 0.f) return;
    const Size win = getWinSize();
    // Black has zero colour at any alpha, so it needs no scaling for the premultiplied blend; a
    // blackness of 0.5 rounds to alpha 128.
    const Color4B c{0, 0, 0, uint8_t(std::lround(black * 255.f))};
    const Vertex v[4] = {{{0.f, 0.f}, {0.f, 0.f}, c},
                         {{win.width, 0.f}, {1.f, 0.f}, c},
                         {{0.f, win.height}, {0.f, 1.f}, c},
                         {{win.width, win.height}, {1.f, 1.f}, c}};
    sink.drawQuad(nullptr, BlendFunc::premultiplied(), v);
}

}  // namespace engine
