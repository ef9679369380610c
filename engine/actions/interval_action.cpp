// The property actions: move, jump, scale, rotate, fade, delay.
//
// "To" actions read their start value in startWithTarget and set absolute
// values, so of two on one property the later-started one wins. "By" actions
// remember where they last put the node and first take over whatever moved it
// since, so that concurrent movers add up.
#include <algorithm>
#include <cmath>

#include "engine/actions/actions.hpp"
#include "engine/scene/node.hpp"

namespace engine {
namespace {

// Exact at the end; eased times may pass 1 on the way and overshoot.
template <class T>
T lerp(T from, T to, float t) {
    // The sum may round to slightly beside `to`, so t = 1 returns it directly. Any t above 1
    // extrapolates: from 0 to 10 at 1.1 gives 11.
    return t == 1.f ? to : from + (to - from) * t;
}

// Each update writes an absolute position, so whatever else moved the node since the last one is
// overwritten.
class MoveTo final : public FiniteTimeAction {
public:
    MoveTo(float d, Vec2 to) : FiniteTimeAction(d), to_(to) {}
    void startWithTarget(Node* target) override {
        FiniteTimeAction::startWithTarget(target);
        from_ = target->getPosition();
    }
    void update(float t) override { target_->setPosition(lerp(from_, to_, t)); }
    std::unique_ptr<FiniteTimeAction> cloneFinite() const override {
        return std::make_unique<MoveTo>(duration_, to_);
    }

private:
    Vec2 to_;
    Vec2 from_;
};

// Adds delta on top of other movers. Say start is 0, delta 10 and t = 0.5: the node is put at 5.
// If something then pushes it to 8, the next update shifts start by 3, and at t = 1 the node lands
// on 13.
class MoveBy final : public FiniteTimeAction {
public:
    MoveBy(float d, Vec2 delta) : FiniteTimeAction(d), delta_(delta) {}
    void startWithTarget(Node* target) override {
        FiniteTimeAction::startWithTarget(target);
        // Equal values make the first update see only movement that happened after the start.
        start_ = previous_ = target->getPosition();
    }
    void update(float t) override {
        // This must come before previous_ is overwritten: the gap between where the node is and
        // where this action left it is the movement made by others. It relies on getPosition
        // returning what setPosition was given.
        start_ += target_->getPosition() - previous_;
        previous_ = start_ + delta_ * t;
        target_->setPosition(previous_);
    }
    std::unique_ptr<FiniteTimeAction> cloneFinite() const override {
        return std::make_unique<MoveBy>(duration_, delta_);
    }

private:
    Vec2 delta_;
    Vec2 start_;
    Vec2 previous_;
};

// Hops along delta: each of `jumps` arcs is a parabola of `height`.
class JumpBy final : public FiniteTimeAction {
public:
    JumpBy(float d, Vec2 delta, float height, int jumps)
        : FiniteTimeAction(d), delta_(delta), height_(height), jumps_(jumps) {}
    void startWithTarget(Node* target) override {
        FiniteTimeAction::startWithTarget(target);
        start_ = previous_ = target->getPosition();
    }
    void update(float t) override {
        // The fraction is the progress within the current hop. With 2 jumps, t = 0.25 gives 0.5
        // and the lift is 4 * 0.5 * 0.5 = 1 times the height; t = 0.5 and t = 1 give 0, so the
        // node is back on the straight line. With 0 jumps there is no lift at all.
        const float frac = std::fmod(t * static_cast<float>(jumps_), 1.f);
        const float lift = height_ * 4.f * frac * (1.f - frac);
        start_ += target_->getPosition() - previous_;
        // The lift is part of previous_, otherwise the next update would take this action's own
        // hop for someone else's movement and add it to start_.
        previous_ = start_ + Vec2{delta_.x * t, delta_.y * t + lift};
        target_->setPosition(previous_);
    }
    std::unique_ptr<FiniteTimeAction> cloneFinite() const override {
        return std::make_unique<JumpBy>(duration_, delta_, height_, jumps_);
    }

private:
    Vec2 delta_;
    float height_;
    int jumps_;
    Vec2 start_;
    Vec2 previous_;
};

class ScaleTo final : public FiniteTimeAction {
public:
    ScaleTo(float d, float sx, float sy) : FiniteTimeAction(d), toX_(sx), toY_(sy) {}
    void startWithTarget(Node* target) override {
        FiniteTimeAction::startWithTarget(target);
        fromX_ = target->getScaleX();
        fromY_ = target->getScaleY();
    }
    // Both axes are written together, so a concurrent change to just one of them is lost.
    void update(float t) override { target_->setScale(lerp(fromX_, toX_, t), lerp(fromY_, toY_, t)); }
    std::unique_ptr<FiniteTimeAction> cloneFinite() const override {
        return std::make_unique<ScaleTo>(duration_, toX_, toY_);
    }

private:
    float toX_, toY_;
    float fromX_ = 1.f, fromY_ = 1.f;
};

// Turns the short way round and ends exactly on the given angle.
class RotateTo final : public FiniteTimeAction {
public:
    RotateTo(float d, float degrees) : FiniteTimeAction(d), to_(degrees) {}
    void startWithTarget(Node* target) override {
        FiniteTimeAction::startWithTarget(target);
        // Whole turns look the same, so the start may move by them.
        from_ = target->getRotation();
        // Brings the start within half a turn of the goal. From 350 to 10, -340 / 360 rounds to
        // -1, the start becomes -10 and the node turns 20 degrees forward. An exact half turn
        // rounds away from zero: 0 to 180 starts at 360 and turns backwards.
        from_ += 360.f * std::round((to_ - from_) / 360.f);
    }
    void update(float t) override { target_->setRotation(lerp(from_, to_, t)); }
    std::unique_ptr<FiniteTimeAction> cloneFinite() const override {
        return std::make_unique<RotateTo>(duration_, to_);
    }

private:
    float to_;
    float from_ = 0.f;
};

// Takes over outside changes as MoveBy does, but for the angle. The change is not shortened: 720
// degrees makes two full turns.
class RotateBy final : public FiniteTimeAction {
public:
    RotateBy(float d, float degrees) : FiniteTimeAction(d), delta_(degrees) {}
    void startWithTarget(Node* target) override {
        FiniteTimeAction::startWithTarget(target);
        start_ = previous_ = target->getRotation();
    }
    void update(float t) override {
        // The angle must be read back as it was set; if it were wrapped into one turn, the
        // difference would count as an outside rotation.
        start_ += target_->getRotation() - previous_;
        previous_ = start_ + delta_ * t;
        target_->setRotation(previous_);
    }
    std::unique_ptr<FiniteTimeAction> cloneFinite() const override {
        return std::make_unique<RotateBy>(duration_, delta_);
    }

private:
    float delta_;
    float start_ = 0.f;
    float previous_ = 0.f;
};

class FadeTo final : public FiniteTimeAction {
public:
    FadeTo(float d, uint8_t opacity) : FiniteTimeAction(d), to_(opacity) {}
    void startWithTarget(Node* target) override {
        FiniteTimeAction::startWithTarget(target);
        from_ = target->getOpacity();
    }
    void update(float t) override {
        // Interpolates in float, so that an overshooting value stays intact until it is clamped.
        const float v = lerp(static_cast<float>(from_), static_cast<float>(to_), t);
        // Clamping has to precede the narrowing: a fade from 0 to 255 eased to t = 1.2 gives 306,
        // which would wrap to 50 as a byte instead of staying at 255.
        target_->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)));
    }
    std::unique_ptr<FiniteTimeAction> cloneFinite() const override {
        return std::make_unique<FadeTo>(duration_, to_);
    }

private:
    uint8_t to_;
    uint8_t from_ = 255;
};

class DelayTime final : public FiniteTimeAction {
public:
    explicit DelayTime(float d) : FiniteTimeAction(d) {}
    void update(float) override {}
    std::unique_ptr<FiniteTimeAction> cloneFinite() const override {
        return std::make_unique<DelayTime>(duration_);
    }
};

}  // namespace

namespace act {

ActionPtr moveTo(float d, Vec2 to) {
    return std::make_unique<MoveTo>(d, to);
}
ActionPtr moveBy(float d, Vec2 delta) {
    return std::make_unique<MoveBy>(d, delta);
}
ActionPtr jumpBy(float d, Vec2 delta, float height, int jumps) {
    return std::make_unique<JumpBy>(d, delta, height, jumps);
}
ActionPtr scaleTo(float d, float s) {
    return std::make_unique<ScaleTo>(d, s, s);
}
ActionPtr scaleTo(float d, float sx, float sy) {
    return std::make_unique<ScaleTo>(d, sx, sy);
}
ActionPtr rotateTo(float d, float degrees) {
    return std::make_unique<RotateTo>(d, degrees);
}
ActionPtr rotateBy(float d, float degrees) {
    return std::make_unique<RotateBy>(d, degrees);
}
ActionPtr fadeTo(float d, uint8_t opacity) {
    return std::make_unique<FadeTo>(d, opacity);
}
ActionPtr delay(float d) {
    return std::make_unique<DelayTime>(d);
}

}  // namespace act
}  // namespace engine
