// Children together, all started at once; done when the longest is. A child
// that ends early keeps its final state and is not stepped again.
#include <algorithm>
#include <vector>

#include "engine/actions/composite_action.hpp"

namespace engine {
namespace {

float longestDuration(const std::vector<ActionPtr>& children) {
    float longest = 0.f;
    for (const auto& c : children) longest = std::max(longest, c->getDuration());
    return longest;
}

class Spawn final : public CompositeAction {
public:
    explicit Spawn(std::vector<ActionPtr> children)
        : CompositeAction(longestDuration(children)),
          children_(std::move(children)),
          done_(children_.size()) {}

    void startWithTarget(Node* target) override {
        FiniteTimeAction::startWithTarget(target);
        stopped_ = false;
        std::fill(done_.begin(), done_.end(), false);
        for (auto& c : children_) c->startWithTarget(target);
    }
    bool isDone() const override {
        return started_ && std::all_of(done_.begin(), done_.end(), [](bool d) { return d; });
    }
    void stop() override {
        if (stopped_) return;
        stopped_ = true;
        for (size_t i = 0; i < children_.size(); ++i)
            if (!done_[i]) children_[i]->stop();
    }
    std::unique_ptr<FiniteTimeAction> cloneFinite() const override {
        return std::make_unique<Spawn>(cloneAll(children_));
    }

private:
    // A child's call-back may stop this spawn; stopped_ then ends the loop.
    void advance(double dt) override {
        for (size_t i = 0; i < children_.size(); ++i) {
            if (done_[i]) continue;
            children_[i]->step(static_cast<float>(dt));
            if (stopped_) return;
            if (children_[i]->isDone()) {
                done_[i] = true;
                children_[i]->stop();
                if (stopped_) return;
            }
        }
    }

    std::vector<ActionPtr> children_;
    std::vector<bool> done_;
    bool stopped_ = false;
};

}  // namespace

namespace act {

ActionPtr spawn(std::vector<ActionPtr> actions) {
    std::erase_if(actions, [](const ActionPtr& a) { return !a; });
    return std::make_unique<Spawn>(std::move(actions));
}

}  // namespace act
}  // namespace engine
