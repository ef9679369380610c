// Frame animation on a sprite: frame i is on from i * delay until the next
// one; the last frame stays when the animation ends.
#include <algorithm>
#include <cmath>

#include "engine/actions/actions.hpp"
#include "engine/base/log.hpp"
#include "engine/scene/sprite.hpp"

namespace engine {
namespace {

// The sprite's texture is set only when the frame index changes, so steps that stay within one
// frame cost nothing.
class Animate final : public FiniteTimeAction {
public:
    // Three frames at 0.1 s last 0.3 s; a negative delay counts as 0. The base is initialised
    // first, so it reads the frames before they are moved out.
    explicit Animate(Animation animation)
        : FiniteTimeAction(static_cast<float>(animation.frames.size()) * std::max(0.f, animation.delay)),
          animation_(std::move(animation)) {}

    void startWithTarget(Node* target) override {
        FiniteTimeAction::startWithTarget(target);
        sprite_ = dynamic_cast<Sprite*>(target);
        if (!sprite_) log("Animate: target is not a sprite; the animation only takes its time");
        // No frame has index -1, so the first update after each start sets a texture.
        shown_ = -1;
    }
    void update(float t) override {
        const int count = static_cast<int>(animation_.frames.size());
        if (!sprite_ || count == 0) return;
        int frame = count - 1;
        if (t < 1.f && animation_.delay > 0.f) {
            const double at = static_cast<double>(t) * duration_;
            // The tolerance keeps a time rounded to just under a boundary from showing the old
            // frame for one more step. It can also reach count just before the end (0.2999999 s of
            // 0.3 gives 3), hence the clamp to 2.
            frame =
                std::clamp(static_cast<int>(std::floor((at + kTolerance) / animation_.delay)), 0, count - 1);
        }
        if (frame == shown_) return;
        shown_ = frame;
        sprite_->setTexture(animation_.frames[static_cast<size_t>(frame)]);
    }
    std::unique_ptr<FiniteTimeAction> cloneFinite() const override {
        return std::make_unique<Animate>(animation_);
    }

private:
    Animation animation_;
    Sprite* sprite_ = nullptr;
    int shown_ = -1;
};

}  // namespace

namespace act {

ActionPtr animate(const Animation& animation) {
    return std::make_unique<Animate>(animation);
}

}  // namespace act
}  // namespace engine
