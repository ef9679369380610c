// Children one after the other. Time a child did not need when it finished goes
// on to the next child in the same step, so a sequence lasts exactly the sum
// of its children and instants act the moment they are reached.
//
// A child's call-back may stop the whole sequence (stopAllActions on the
// target) or destroy the target: stop() then raises stopped_, and the stepping
// loop returns at once without touching the target or the children again.
#include <vector>

#include "engine/actions/composite_action.hpp"

namespace engine {
namespace {

float totalDuration(const std::vector<ActionPtr>& children) {
    float sum = 0.f;
    for (const auto& c : children) sum += c->getDuration();
    return sum;
}

class Sequence final : public CompositeAction {
public:
    explicit Sequence(std::vector<ActionPtr> children)
        : CompositeAction(totalDuration(children)), children_(std::move(children)) {}

    void startWithTarget(Node* target) override {
        FiniteTimeAction::startWithTarget(target);
        index_ = 0;
        childStarted_ = false;
        stopped_ = false;
    }
    bool isDone() const override { return started_ && index_ >= children_.size(); }
    void stop() override {
        if (stopped_) return;
        stopped_ = true;
        if (index_ < children_.size() && childStarted_) children_[index_]->stop();
    }
    std::unique_ptr<FiniteTimeAction> cloneFinite() const override {
        return std::make_unique<Sequence>(cloneAll(children_));
    }

private:
    void advance(double dt) override {
        double left = dt;
        while (index_ < children_.size()) {
            FiniteTimeAction& child = *children_[index_];
            if (!childStarted_) {
                child.startWithTarget(target_);
                childStarted_ = true;
            }
            child.step(static_cast<float>(left));
            if (stopped_) return;
            if (!child.isDone()) return;
            left = child.overshoot();
            child.stop();
            if (stopped_) return;
            ++index_;
            childStarted_ = false;
        }
        // Report exactly the last child's leftover to an enclosing sequence.
        elapsed_ = static_cast<double>(duration_) + left;
    }

    std::vector<ActionPtr> children_;
    size_t index_ = 0;
    bool childStarted_ = false;
    bool stopped_ = false;
};

}  // namespace

namespace act {

ActionPtr sequence(std::vector<ActionPtr> actions) {
    std::erase_if(actions, [](const ActionPtr& a) { return !a; });
    return std::make_unique<Sequence>(std::move(actions));
}

}  // namespace act
}  // namespace engine
