/*
 * Turns accumulated frame time into 0-to-1 progress for update(), then reports completion and
 * leftover time.
 */
#include "engine/actions/action.hpp"

#include <algorithm>

namespace engine {

void FiniteTimeAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.0;
    started_ = false;
}

void FiniteTimeAction::step(float dt) {
    started_ = true;
    elapsed_ += dt;
    double t = 1.0;
    // A zero duration skips this division and goes straight to 1.
    if (elapsed_ < duration_ - kTolerance) t = std::clamp(elapsed_ / duration_, 0.0, 1.0);
    update(static_cast<float>(t));
}

bool FiniteTimeAction::isDone() const {
    // Without started_, a zero-length action would be done before its first update.
    return started_ && elapsed_ >= duration_ - kTolerance;
}

double FiniteTimeAction::overshoot() const {
    return std::max(0.0, elapsed_ - static_cast<double>(duration_));
}

}  // namespace engine
