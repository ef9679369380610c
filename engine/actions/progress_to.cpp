// Progress bar percentage from its value at the start to the given one.
#include "engine/actions/actions.hpp"
#include "engine/base/log.hpp"
#include "engine/scene/progress_bar.hpp"

namespace engine {
namespace {

// Clones carry just the duration and the goal; the bar and its starting percentage are looked up
// again on each start.
class ProgressTo final : public FiniteTimeAction {
public:
    ProgressTo(float d, float percentage) : FiniteTimeAction(d), to_(percentage) {}

    void startWithTarget(Node* target) override {
        FiniteTimeAction::startWithTarget(target);
        // Null for any other kind of node, in which case update does nothing while the duration
        // still runs.
        bar_ = dynamic_cast<ProgressBar*>(target);
        if (!bar_) log("ProgressTo: target is not a progress bar; the action only takes its time");
        from_ = bar_ ? bar_->getPercentage() : 0.f;
    }
    void update(float t) override {
        // Any t of 1 or more gives exactly the goal, so an easing's overshoot does not show: from
        // 20 to 80, t = 0.5 gives 50, while 1.08 gives 80, not 84.8.
        if (bar_) bar_->setPercentage(t >= 1.f ? to_ : from_ + (to_ - from_) * t);
    }
    std::unique_ptr<FiniteTimeAction> cloneFinite() const override {
        return std::make_unique<ProgressTo>(duration_, to_);
    }

private:
    float to_;
    float from_ = 0.f;
    ProgressBar* bar_ = nullptr;
};

}  // namespace

namespace act {

ActionPtr progressTo(float d, float percentage) {
    return std::make_unique<ProgressTo>(d, percentage);
}

}  // namespace act
}  // namespace engine
