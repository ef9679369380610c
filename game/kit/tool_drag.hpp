#pragma once
// The cycle every drag activity plays with its tools (the check-up, the baby
// scan, care): a touch picks a tool up from where it rests, the carried
// sprite follows that finger, and it is dropped the moment its box meets the
// spinning target's; lifted short of the target it goes home and the hand
// hint comes back. A drag belongs to the finger that started it: while a tool
// is carried the other fingers' touches are ignored (children press with
// several fingers, palms rest on the glass).
//
// The activity keeps its step table and what each step does: which touch
// picks which tool, the drop effects, and what going home means for each
// tool. It is built with the members its design names: touchPoint,
// handHint, targetGlow and HandIndication().
#include <functional>
#include <vector>

#include "engine/actions/actions.hpp"
#include "engine/core/touch.hpp"
#include "engine/scene/sprite.hpp"
#include "game/kit/drag_finger.hpp"
#include "game/kit/layer_kit.hpp"

// How long a tool's thumb takes to fade to its next light: dimmed (180) once
// it is on the table, full (255) for the current step, dimmer (150) once used.
inline constexpr float kThumbFadeSeconds = 0.1f;

// The current step's thumb lights up fully after `wait`, then `then` (the
// hand points at it).
inline engine::ActionPtr lightUpThen(float wait, std::function<void()> then) {
    using namespace engine::act;
    return sequence(delay(wait), fadeTo(kThumbFadeSeconds, 255), callFunc(std::move(then)));
}

template <class Activity>
class ToolDrag {
public:
    explicit ToolDrag(Activity& activity) : a_(activity) {}

    // The touch each handler reads, with touchPoint converted from it (into
    // the layer's space; in GL coordinates when the touch ends); null for
    // another finger's touch while one carries a tool.
    const engine::Touch* began(const std::vector<engine::Touch>& touches) {
        const engine::Touch* touch = finger_.pickBegan(touches);
        if (touch) a_.touchPoint = touchToNode(a_, *touch);
        return touch;
    }
    const engine::Touch* moved(const std::vector<engine::Touch>& touches) {
        const engine::Touch* touch = finger_.pick(touches);
        if (touch) a_.touchPoint = touchToNode(a_, *touch);
        return touch;
    }
    // The carrying finger's end also ends its hold.
    const engine::Touch* ended(const std::vector<engine::Touch>& touches) {
        const engine::Touch* touch = finger_.pick(touches);
        if (!touch) return nullptr;
        finger_.release();
        a_.touchPoint = touchToGL(*touch);
        return touch;
    }

    // A tool is picked up by this touch: the hint goes, no pending hint will
    // bring it back, the target shows, and only this finger moves the tool.
    void pickUp(const engine::Touch& touch) {
        hideHint();
        a_.targetGlow->setVisible(true);
        finger_.hold(touch);
    }
    // The carried sprite follows the finger; true once it meets the target.
    bool carry(engine::Sprite& tool) const {
        tool.setPosition(a_.touchPoint);
        return tool.boundingBox().intersectsRect(a_.targetGlow->boundingBox());
    }
    // Dropped on the target: the target goes (only pickUp shows it again) and
    // the finger carries nothing any more.
    void dropped() {
        a_.targetGlow->setVisible(false);
        finger_.release();
    }
    // Lifted short of the target: the target goes and the hint comes back
    // 0.3 s later. The activity sends the tool home.
    void letGo() {
        a_.targetGlow->setVisible(false);
        a_.scheduleOnce(&Activity::HandIndication, kHintAgainSeconds);
    }

    // The hand stops wobbling, hides, and no pending hint will show it.
    void hideHint() {
        a_.handHint->stopAllActions();
        a_.unschedule(&Activity::HandIndication);
        a_.handHint->setVisible(false);
    }

private:
    Activity& a_;
    DragFinger finger_;
};
