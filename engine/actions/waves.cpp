// The waves grid effect: tells the node to draw distorted, with the seconds
// into the effect; positions and boxes never change. Under a forever repeat the
// effect restarts within the same step, so no frame is drawn flat.
#include "engine/actions/actions.hpp"
#include "engine/scene/node.hpp"

namespace engine {
namespace {

class Waves final : public FiniteTimeAction {
public:
    explicit Waves(const WavesParams& p) : FiniteTimeAction(p.duration), params_(p) {}

    void update(float t) override { target_->setWavesEffect(params_, t * duration_); }
    void stop() override {
        if (target_) target_->clearWavesEffect();
    }
    std::unique_ptr<FiniteTimeAction> cloneFinite() const override {
        return std::make_unique<Waves>(params_);
    }

private:
    WavesParams params_;
};

}  // namespace

namespace act {

ActionPtr waves(const WavesParams& p) {
    return std::make_unique<Waves>(p);
}

}  // namespace act
}  // namespace engine
