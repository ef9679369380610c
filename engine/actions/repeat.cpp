// Repeat N times and repeat forever. The inner action restarts (reading its
// start values again) on the step it finishes, and the time it did not need
// goes on into the next round, so rounds never drift off the frame grid.
#include <vector>

#include "engine/actions/composite_action.hpp"

namespace engine {
namespace {

// Bounds the rounds one step may run when the inner action takes no time.
constexpr int kMaxRoundsPerStep = 10000;

// One round of a repeat: steps `inner` by `left`; when it finishes, stops it and
// leaves its overshoot in `left`. False while the round runs on, or when the
// repeat itself was stopped from inside the round (then nothing more may be done).
bool finishRound(FiniteTimeAction& inner, double& left, const bool& repeatStopped) {
    inner.step(static_cast<float>(left));
    if (repeatStopped || !inner.isDone()) return false;
    left = inner.overshoot();
    inner.stop();
    return !repeatStopped;
}

class Repeat final : public CompositeAction {
public:
    Repeat(ActionPtr inner, int times)
        : CompositeAction(inner->getDuration() * static_cast<float>(times > 0 ? times : 0)),
          inner_(std::move(inner)),
          times_(times) {}

    void startWithTarget(Node* target) override {
        FiniteTimeAction::startWithTarget(target);
        done_ = 0;
        stopped_ = false;
        if (times_ > 0) inner_->startWithTarget(target);
    }
    bool isDone() const override { return started_ && done_ >= times_; }
    void stop() override {
        if (stopped_) return;
        stopped_ = true;
        if (done_ < times_) inner_->stop();
    }
    std::unique_ptr<FiniteTimeAction> cloneFinite() const override {
        return std::make_unique<Repeat>(inner_->cloneFinite(), times_);
    }

private:
    void advance(double dt) override {
        double left = dt;
        while (done_ < times_) {
            if (!finishRound(*inner_, left, stopped_)) return;
            if (++done_ < times_) inner_->startWithTarget(target_);
        }
        elapsed_ = static_cast<double>(duration_) + left;
    }

    ActionPtr inner_;
    int times_;
    int done_ = 0;
    bool stopped_ = false;
};

class RepeatForever final : public Action {
public:
    explicit RepeatForever(ActionPtr inner) : inner_(std::move(inner)) {}

    void startWithTarget(Node* target) override {
        Action::startWithTarget(target);
        stopped_ = false;
        inner_->startWithTarget(target);
    }
    void step(float dt) override {
        double left = dt;
        // An inner action without duration runs one round per step.
        const bool timeless = inner_->getDuration() <= kTolerance;
        for (int round = 0; round < kMaxRoundsPerStep; ++round) {
            if (!finishRound(*inner_, left, stopped_)) return;
            inner_->startWithTarget(target_);
            if (timeless) return;
        }
    }
    bool isDone() const override { return false; }
    void stop() override {
        if (stopped_) return;
        stopped_ = true;
        inner_->stop();
    }
    std::unique_ptr<Action> clone() const override {
        return std::make_unique<RepeatForever>(inner_->cloneFinite());
    }

private:
    ActionPtr inner_;
    bool stopped_ = false;
};

}  // namespace

namespace act {

ActionPtr repeat(ActionPtr action, int times) {
    if (!action) action = delay(0.f);
    return std::make_unique<Repeat>(std::move(action), times);
}

std::unique_ptr<Action> repeatForever(ActionPtr action) {
    if (!action) action = delay(0.f);
    return std::make_unique<RepeatForever>(std::move(action));
}

}  // namespace act
}  // namespace engine
