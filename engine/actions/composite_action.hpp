#pragma once
// Base of the actions that drive other actions (sequence, spawn, repeat N).
// They advance by time deltas: a plain step hands its dt on; an easing that
// drives them by normalised time hands on the forward difference, never going
// back, so children only ever move forward.
#include <memory>
#include <vector>

#include "engine/actions/actions.hpp"

namespace engine {

class CompositeAction : public FiniteTimeAction {
public:
    using FiniteTimeAction::FiniteTimeAction;

    void step(float dt) final {
        started_ = true;
        elapsed_ += dt;
        advance(dt);
    }
    void update(float t) final {
        started_ = true;
        const double to = static_cast<double>(t) * duration_;
        const double delta = to > elapsed_ ? to - elapsed_ : 0.0;
        elapsed_ += delta;
        advance(delta);
    }

protected:
    virtual void advance(double dt) = 0;

    static std::vector<ActionPtr> cloneAll(const std::vector<ActionPtr>& actions) {
        std::vector<ActionPtr> copies;
        copies.reserve(actions.size());
        for (const auto& a : actions) copies.push_back(a->cloneFinite());
        return copies;
    }
};

}  // namespace engine
