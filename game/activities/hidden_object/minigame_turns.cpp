// Minigame's turns: the reveal, the drag and dwell test, finds and misses, the
// reset between turns, the skip and the end of the game.
#include <cstdint>

#include "engine/audio/audio_engine.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/core/context.hpp"
#include "engine/core/director.hpp"
#include "game/activities/hidden_object/minigame.hpp"
#include "game/app/globals.hpp"
#include "game/app/layout.hpp"
#include "game/app/scene_registry.hpp"
#include "game/kit/layer_kit.hpp"

using engine::Vec2;
namespace act = engine::act;

namespace {

engine::AudioEngine& audio() {
    return engine::context().audio();
}

const engine::Animation kBoxOpen{{"Minigame_Box_open.png"}, 0.1f};
const engine::Animation kBoxClose{{"Minigam_Box_close.png"}, 0.1f};

// Two jumps of 40 points with no net travel, so a box lands where it stood however often it hops.
engine::ActionPtr hop(float seconds) {
    return act::jumpBy(seconds, {0.f, 0.f}, 40.f, 2);
}

// Delays are worked out in double from the float step and used as floats.
float after(float d, double extra) {
    return static_cast<float>(static_cast<double>(d) + extra);
}

}  // namespace

// Reached only through nexthint(), after the last turn or after the skip.
void Minigame::endGame() {
    // The check-up after level 1's round, the care activity after level 2's.
    engine::context().director().replaceScene(sceneAfter("Minigame"));
}

void Minigame::nexthint() {
    if (nextTurn > turnCount) {
        endGame();
        return;
    }
    const float sx = POSX(), sy = POSY(), sxy = POSXY();
    // Must be cleared before the settouch() calls below fall due, since settouch() does nothing
    // while a turn counts as won.
    turnWon = false;

    // The first three entries fill the boxes. If the target is 5 and the order begins 2, 7, 1, no
    // box matches, `chosen` stays 0 and one of the three gets its tool replaced by 5 further down.
    shuffleRepeatedly(boxOrder, turnCount, 2);
    const int target = targetOrder[nextTurn - 1];
    hintTool->setTexture(toolImage(target));

    int chosen = 0;
    float d = 0.3f;
    // The step after the last box leaves d at 0.6, and the delays below the loop count from that
    // value.
    for (int k = 1; k <= 3; ++k, d += 0.1f) {
        boxes[k - 1]->runAction(act::sequence(
            act::delay(d), act::spawn(act::scaleTo(0.3f, sx, 1.2f * sy), hop(0.3f)),
            act::scaleTo(0.3f, sx, sy), act::spawn(act::animate(kBoxOpen), hop(0.15f)), act::delay(4.f),
            act::animate(kBoxClose), act::scaleTo(0.08f, 0.f), act::callFunc([this] { settouch(); })));
        boxTools[k - 1]->setTexture(toolImage(boxOrder[k - 1]));
        // Tied to the box's own timing: the tool grows once the box is open and vanishes at d +
        // 4.75 (0.65 + 0.1 + 4), the moment the box starts to close. Change one sequence and the
        // other must follow.
        boxTools[k - 1]->runAction(act::sequence(act::delay(after(d, 0.65)), act::scaleTo(0.1f, sx, sy),
                                                 act::delay(4.f), act::scaleTo(0.f, 0.f)));
        if (boxOrder[k - 1] == target && chosen == 0) chosen = k;
    }

    cloudDotSmall->runAction(act::sequence(act::delay(0.1f), act::scaleTo(0.2f, sxy),
                                           act::delay(after(d, 4.6)), act::scaleTo(0.1f, 0.f)));
    cloudDotLarge->runAction(act::sequence(act::delay(0.22f), act::scaleTo(0.2f, sxy),
                                           act::delay(after(d, 4.8)), act::scaleTo(0.1f, 0.f)));
    thoughtCloud->runAction(act::sequence(act::delay(0.32f), act::scaleTo(0.2f, sxy)));
    hintTool->runAction(act::sequence(act::delay(after(d, 4.69)), act::scaleTo(0.2f, sxy)));
    pointer->runAction(act::sequence(act::delay(after(d, 4.69)), act::show()));
    // Also brings the pointer back from scale 0, where find() left it; it pulses unseen until
    // show() runs.
    pulsePointer();
    scheduleOnce(&Minigame::settouch, after(d, 4.69));

    // The target may lie beyond the three boxes: then a random box gets it.
    if (chosen == 0) chosen = static_cast<int>(engine::random() % 3) + 1;
    // Set on one spot per turn. The other two count up from 0, so the same five move events lead
    // to a find here and to a miss there.
    spots[chosen - 1]->setTag(kTargetStart);
    boxTools[chosen - 1]->setTexture(toolImage(target));
    // From here on nextTurn names the turn to come; after the last one it is turnCount + 1, which
    // makes the next call end the game.
    ++nextTurn;
}

void Minigame::pulsePointer() {
    const float sx = POSX(), sy = POSY();
    pointer->runAction(act::repeatForever(
        act::sequence(act::scaleTo(0.3f, 0.9f * sx, 0.9f * sy), act::scaleTo(0.3f, 0.8f * sx, 0.8f * sy))));
}

void Minigame::returnPointerHome() {
    // Stopping first keeps a single pulse running, as pulsePointer() adds a new endless loop at
    // every call.
    pointer->stopAllActions();
    pointer->setScale(0.8f * POSX(), 0.8f * POSY());
    pointer->setPosition(pointerHome());
    pulsePointer();
}

void Minigame::onTouchesBegan(const std::vector<engine::Touch>& touches) {
    const engine::Touch* touch = finger.pickBegan(touches);
    if (!touch) return;
    touchPoint = touchToNode(*this, *touch);
    if (skipButton->boundingBox().containsPoint(touchPoint)) {
        audio().playEffect("Button.mp3");
        skipButton->runAction(pressPulse(0.7f * POSXY(), POSXY()));
        // Sends the delayed nexthint() straight to endGame(). Marking the turn as won keeps box
        // sequences still under way from allowing touches again.
        nextTurn = turnCount + 1;
        turnWon = true;
        touchAllowed = false;
        setTouchEnabled(false);
        scheduleOnce(&Minigame::nexthint, 0.5f);
        return;
    }
    // Visibility needs its own test: the first box allows touches at 5.23 s, just before the
    // pointer appears at 5.29 s.
    if (pointer->boundingBox().containsPoint(touchPoint) && pointer->isVisible() && touchAllowed) {
        audio().playEffect("Button.mp3");
        pointer->stopAllActions();
        pointer->setScale(0.8f * POSX(), 0.8f * POSY());
        dragging = 1;
        finger.hold(*touch);
    }
}

void Minigame::onTouchesMoved(const std::vector<engine::Touch>& touches) {
    const engine::Touch* touch = finger.pick(touches);
    if (!touch) return;
    touchPoint = touchToNode(*this, *touch);
    if (dragging != 1) return;
    pointer->setPosition(touchPoint);
    // The pointer hangs from its top centre; its lower end is what the player
    // aims with, so that point is tested, not the finger.
    probe->setPosition(touchPoint + Vec2{30.f * POSX(), -180.f * POSY()});
    for (int k = 0; k < 3; ++k) {
        engine::Sprite* spot = spots[k];
        if (!spot->boundingBox().containsPoint(probe->getPosition()) || spot->getTag() == kSpotDone) continue;
        // Counts move events, not time, so a finger held still adds nothing. Leaving the spot does
        // not reset the count: three events now and two in a later drag also make five. A wrong
        // spot goes from 0 to 5 and misses; the target goes from 5 to 10 and is found.
        spot->setTag(spot->getTag() + 1);
        engine::logDebug("TAG%d", spot->getTag());
        audio().playEffect("test5.mp3");
        if (spot->getTag() == kSpotDone)
            find(k);
        else if (spot->getTag() == kTargetStart)
            miss(k);
    }
}

void Minigame::onTouchesEnded(const std::vector<engine::Touch>& touches) {
    const engine::Touch* touch = finger.pick(touches);
    if (!touch) return;
    finger.release();
    touchPoint = touchToNode(*this, *touch);
    // find() and miss() have already ended the drag and placed the pointer, so a later lift must
    // not restart its pulse.
    if (dragging != 1) return;
    dragging = 0;
    returnPointerHome();
    probe->setPosition(designPoint(2000.f, 15000.f));
}

void Minigame::reopenBox(int slot) {
    const float sx = POSX(), sy = POSY();
    boxes[slot]->runAction(act::sequence(act::spawn(act::scaleTo(0.3f, sx, 1.2f * sy), hop(0.3f)),
                                         act::scaleTo(0.1f, sx, sy),
                                         act::spawn(act::animate(kBoxOpen), hop(0.15f))));
    // Ends together with the box's opening: 0.45 + 0.1 matches 0.3 + 0.1 + 0.15. The tool still
    // has the image this turn gave it.
    boxTools[slot]->runAction(act::sequence(act::delay(0.45f), act::scaleTo(0.1f, sx, sy)));
}

void Minigame::find(int slot) {
    audio().playEffect("effect_object_drop.mp3");
    audio().playEffect("wow.mp3");
    turnWon = true;
    touchAllowed = false;
    reaction = 1;
    expetion();
    scheduleOnce(&Minigame::reSet, 1.3f);
    completionBurst(*this, spots[slot]->getPosition(), layoutScaleX, layoutScaleY);
    reopenBox(slot);

    dragging = 0;
    finger.release();
    pointer->setScale(0.8f * POSX(), 0.8f * POSY());
    // Does not use returnPointerHome(), whose pulse would work against the scaling to 0 below.
    pointer->setPosition(pointerHome());
    pointer->stopAllActions();
    pointer->runAction(act::sequence(act::delay(0.3f), act::hide(), act::scaleTo(0.02f, 0.f)));
}

void Minigame::miss(int slot) {
    reaction = 2;
    expetion();
    // Takes the spot out of play until reSet(). Touches stay allowed, so the player can pick the
    // pointer up again and try another box.
    spots[slot]->setTag(kSpotDone);
    reopenBox(slot);
    dragging = 0;
    finger.release();
    returnPointerHome();
}

void Minigame::reSet() {
    thoughtCloud->runAction(act::sequence(act::delay(0.1f), act::scaleTo(0.2f, 0.f)));
    hintTool->runAction(act::sequence(act::delay(0.1f), act::scaleTo(0.18f, 0.f)));
    float e = 0.2f;
    for (int k = 0; k < 3; ++k, e += 0.01f) {
        spots[k]->setTag(0);
        boxes[k]->runAction(act::sequence(act::delay(e), act::spawn(act::animate(kBoxClose), hop(0.15f)),
                                          act::spawn(act::scaleTo(0.3f, 0.f), hop(0.3f))));
        boxTools[k]->runAction(act::sequence(act::delay(e), act::scaleTo(0.08f, 0.f)));
    }
    // e is 0.23 here, so the next turn starts after 0.63 s. By then the tools and the hint have
    // shrunk to nothing (0.3 s at the latest), and their images change unseen.
    scheduleOnce(&Minigame::nexthint, after(e, 0.4));
}
