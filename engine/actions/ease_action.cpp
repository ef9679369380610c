// Easings: the inner action sees an eased normalised time. Both curves are the
// standard ones and may leave [0, 1] on the way (overshoot), ending at 1.
#include <cmath>
#include <functional>
#include <numbers>

#include "engine/actions/actions.hpp"

namespace engine {
namespace {

// Here u runs from -1 to 0, so the curve starts at 0 and ends at 1. Halfway, u = -0.5 gives about
// 1.088, already past the goal, and the rest of the time settles back.
float backOut(float t) {
    constexpr float kOvershoot = 1.70158f;
    const float u = t - 1.f;
    return u * u * ((kOvershoot + 1.f) * u + kOvershoot) + 1.f;
}

float elasticOut(float t, float period) {
    // At t = 1 the formula still carries a remnant of up to 2^-10, about 0.001, so both ends are
    // returned exactly.
    if (t == 0.f || t == 1.f) return t;
    // A quarter period of shift starts the sine at -1, which cancels the + 1 and makes the curve
    // leave from 0.
    const float s = period / 4.f;
    return std::pow(2.f, -10.f * t) * std::sin((t - s) * 2.f * std::numbers::pi_v<float> / period) + 1.f;
}

class EaseAction final : public FiniteTimeAction {
public:
    using Curve = std::function<float(float)>;
    EaseAction(ActionPtr inner, Curve curve)
        : FiniteTimeAction(inner->getDuration()), inner_(std::move(inner)), curve_(std::move(curve)) {}

    void startWithTarget(Node* target) override {
        FiniteTimeAction::startWithTarget(target);
        inner_->startWithTarget(target);
    }
    // The end bypasses the curve, so the inner action gets exactly 1 and can apply its exact final
    // state.
    void update(float t) override { inner_->update(t >= 1.f ? 1.f : curve_(t)); }
    void stop() override { inner_->stop(); }
    std::unique_ptr<FiniteTimeAction> cloneFinite() const override {
        return std::make_unique<EaseAction>(inner_->cloneFinite(), curve_);
    }

private:
    ActionPtr inner_;
    Curve curve_;
};

}  // namespace

namespace act {

ActionPtr easeBackOut(ActionPtr inner) {
    // The constructor reads the inner action's duration, so a null one becomes an empty delay
    // first.
    if (!inner) inner = delay(0.f);
    return std::make_unique<EaseAction>(std::move(inner), backOut);
}

ActionPtr easeElasticOut(ActionPtr inner, float period) {
    if (!inner) inner = delay(0.f);
    // The curve divides by the period, so zero must not reach it.
    if (period <= 0.f) period = 0.3f;
    return std::make_unique<EaseAction>(std::move(inner),
                                        [period](float t) { return elasticOut(t, period); });
}

}  // namespace act
}  // namespace engine
