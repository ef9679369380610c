// Care_View's drag-and-drop steps: picking up the medicine, the headphones or a
// food, the drop tested while the carrying finger moves, and the let-go.
#include <cstdio>

#include "engine/audio/audio_engine.hpp"
#include "engine/base/log.hpp"
#include "engine/core/context.hpp"
#include "engine/scene/particle_system.hpp"
#include "game/activities/care/care_view.hpp"
#include "game/activities/care/sound_cue_action.hpp"
#include "game/app/layout.hpp"
#include "game/kit/layer_kit.hpp"

using engine::Vec2;
namespace act = engine::act;

namespace {

engine::AudioEngine& audio() {
    return engine::context().audio();
}

bool hits(const engine::Node& node, Vec2 p) {
    return node.boundingBox().containsPoint(p);
}

}  // namespace

void Care_View::onTouchesBegan(const std::vector<engine::Touch>& touches) {
    // While a tool is carried another finger takes nothing over.
    const engine::Touch* touch = drag.began(touches);
    if (!touch) return;
    if (beginBranches(*touch)) return;
    tapThumbs();
}

bool Care_View::beginBranches(const engine::Touch& touch) {
    // The drop dims the medicine at once, but its step completes 0.7 s later:
    // only a medicine at full opacity is still to be given.
    if (hits(*medicineThumb, touchPoint) && currentStep == 1 && activeTool == kNothing &&
        medicineThumb->getOpacity() == 255) {
        audio().playEffect("Button.mp3");
        openLips->setVisible(true);
        activeTool = kMedicine;
        drag.pickUp(touch);
        medicine->setPosition(touchPoint);
        medicine->setScale(POSXY());
        return false;
    }
    if (hits(*headphonesThumb, touchPoint) && currentStep == 2 && headphonesThumb->getOpacity() == 255) {
        audio().playEffect("Button.mp3");
        headphonesThumb->setOpacity(kHeadphonesCarried);
        activeTool = kHeadphones;
        drag.pickUp(touch);
        return false;
    }
    // Food 1 lies on top of the other two but is tried last.
    for (int k = 3; k >= 1; --k) {
        if (hits(*foodItems[size_t(k)], touchPoint) && !foodTaken && currentStep == 3) {
            pickFood(k, touch);
            return true;
        }
    }
    if (tapBook()) return false;
    tapPanelButton();
    return false;
}

void Care_View::pickFood(int k, const engine::Touch& touch) {
    audio().playEffect("Button.mp3");
    foodTaken = true;
    eatingFood->setTag(k);
    char name[40];
    std::snprintf(name, sizeof name, "CareView_Food%d_Anim1.png", k);
    eatingFood->setTexture(name);
    // The chopsticks leave the bowl with the food in them.
    chopsticksBack->setVisible(false);
    chopsticksFront->setVisible(false);
    foodItems[size_t(k)]->setVisible(false);
    eatingFood->setPosition(touchPoint);
    eatingFood->setVisible(true);
    activeTool = kFood;
    drag.pickUp(touch);
}

void Care_View::onTouchesMoved(const std::vector<engine::Touch>& touches) {
    if (!drag.moved(touches)) return;
    switch (activeTool) {
        case kMedicine:
            moveMedicine();
            break;
        case kHeadphones:
            moveHeadphones();
            break;
        case kFood:
            moveFood();
            break;
        default:
            break;
    }
}

void Care_View::moveMedicine() {
    if (!drag.carry(*medicine)) return;
    medicineThumb->setOpacity(kMedicineUsed);
    openLips->runAction(act::repeat(act::sequence(act::show(), act::delay(0.2f), act::hide()), 2));
    activeTool = kNothing;
    drag.dropped();
    medicine->setPosition(designPoint(228.44f, 556.61f));
    medicine->runAction(
        act::sequence(act::delay(0.1f), act::scaleTo(0.6f, 0.f), act::callFunc([this] { ToolComplet(); })));
}

void Care_View::moveHeadphones() {
    if (!drag.carry(*headphonesThumb)) return;
    activeTool = kNothing;
    drag.dropped();
    // The tune for the baby stands in for the background music until the
    // step completes; it is not looped.
    audio().stopBackgroundMusic();
    audio().playBackgroundMusic("twinkle.mp3", false);
    tuneReplacesMusic = true;
    headphonesThumb->setScale(0.f);
    headphonesWorn->setVisible(true);
    auto notes = engine::ParticleSystem::create("sound_particle.plist");
    // In points: not multiplied by the layout factors.
    notes->setPosition(367.f, 431.f);
    notes->setScaleX(POSX());
    notes->setScaleY(POSY());
    soundParticles = addChild(std::move(notes), 100);
    scheduleOnce(&Care_View::ToolComplet, 26.38f);
}

void Care_View::moveFood() {
    if (!drag.carry(*eatingFood)) return;
    activeTool = kNothing;
    drag.dropped();
    eatingFood->setPosition(designPoint(266.38f, 585.55f));
    // Chewing: the mouth opens and closes three times.
    openLips->runAction(act::sequence(
        act::delay(0.2f),
        act::repeat(act::sequence(act::show(), act::delay(0.2f), act::hide(), act::delay(0.2f)), 3)));
    // The crunch is cut off 3.2 s after it starts, a second after the step ended.
    runAction(
        act::sequence(act::delay(0.2f), act::repeat(SoundCueAction::create("Eating Chips.mp3", 3.2f), 1)));

    const int k = eatingFood->getTag();
    engine::Animation bites;
    bites.delay = 0.4f;
    for (int frame = 1; frame <= 4; ++frame) {
        char name[40];
        std::snprintf(name, sizeof name, "CareView_Food%d_Anim%d.png", k, frame);
        bites.frames.emplace_back(name);
    }
    // Eaten in 1.6 s, then the empty chopsticks leave through the bottom.
    eatingFood->runAction(act::sequence(act::delay(0.2f), act::animate(bites), act::delay(0.2f),
                                        act::moveTo(0.4f, {eatingFood->getPositionX(), -200.f * POSY()}),
                                        act::callFunc([this] { ToolComplet(); })));
}

void Care_View::onTouchesEnded(const std::vector<engine::Touch>& touches) {
    // Another finger lifting ends nothing of the carrying finger's drag.
    if (!drag.ended(touches)) return;
    engine::logDebug("ccp(%0.2f, %0.2f)", touchPoint.x, touchPoint.y);
    // Let go short of her: each tool goes back where it was taken from.
    switch (activeTool) {
        case kMedicine:
            openLips->setVisible(false);
            medicine->setScale(0.f);
            break;
        case kHeadphones:
            headphonesThumb->setOpacity(255);
            headphonesThumb->setPosition(shelfPosition());
            break;
        case kFood:
            foodTaken = false;
            chopsticksBack->setVisible(true);
            chopsticksFront->setVisible(true);
            for (int k = 1; k <= 3; ++k) foodItems[size_t(k)]->setVisible(true);
            eatingFood->setVisible(false);
            break;
        default:
            return;
    }
    drag.letGo();
    activeTool = kNothing;
}
