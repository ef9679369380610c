// What each check-up tool does once it reaches its target: the clothes, the
// thermometer's reading, the tape's two measurements, the listening heart, the
// cuff's pumps, the cream and the scan that wipes it off.
#include <algorithm>

#include "engine/audio/audio_engine.hpp"
#include "engine/core/context.hpp"
#include "game/activities/checkup/check_up_view.hpp"
#include "game/app/layout.hpp"
#include "game/kit/layer_kit.hpp"

using engine::Vec2;
namespace act = engine::act;

namespace {

engine::AudioEngine& audio() {
    return engine::context().audio();
}

}  // namespace

void CheckUp_View::dropEffect(int step) {
    // Until ToolComplet the step's tool stays out of reach.
    stepRunning = true;
    switch (step) {
        case 1:
            dropClothes();
            break;
        case 2:
            dropThermometer();
            break;
        case 3:
            dropTape();
            break;
        case 4:
            dropStethoscope();
            break;
        case 5:
            dropCuff();
            break;
        case 6:
            dropCreamTube();
            break;
        default:
            stepRunning = false;
            break;
    }
}

void CheckUp_View::dropClothes() {
    backHair->setVisible(false);
    clothes->setVisible(true);
}

// 3 s: 1.2 in the mouth, the reading, 0.2 forward and enlarged, 1.5 shown.
void CheckUp_View::dropThermometer() {
    characterBody->pause();
    characterBody->setScale(POSXY());
    thermometer->setPosition(designPoint(286.8f, 546.13f));
    const engine::Animation reading{{"ChackUp_Big.png"}, 0.1f};
    thermometer->runAction(act::sequence(
        act::delay(1.2f), act::animate(reading),
        act::spawn(act::moveTo(0.2f, designPoint(575.88f, 434.83f)), act::scaleTo(0.2f, POSXY())),
        act::delay(1.5f), act::callFunc([this] { ToolComplet(); })));
    openLips->runAction(act::sequence(act::show(), act::delay(1.35f), act::hide()));
    activeTool = 0;
}

// 1.3 s: the band is pulled up the belly out of the case, then across it.
void CheckUp_View::dropTape() {
    activeTool = 0;
    tapeCase->setPosition(designPoint(386.68f, 354.98f));
    const float sx = POSX(), sy = POSY();
    tapeBand->runAction(act::sequence(act::delay(0.1f), act::scaleTo(0.3f, sx, sy), act::delay(0.2f),
                                      act::scaleTo(0.f, 0.f), act::moveTo(0.f, designPoint(363.76f, 329.04f)),
                                      act::rotateTo(0.1f, 0.f), act::scaleTo(0.4f, sx, sy), act::delay(0.2f),
                                      act::scaleTo(0.f, 0.f)));
    tapeCase->runAction(act::sequence(act::delay(0.1f), act::moveTo(0.3f, designPoint(386.68f, 454.98f)),
                                      act::delay(0.2f), act::moveTo(0.f, designPoint(331.23f, 327.01f)),
                                      act::rotateTo(0.1f, 0.f),
                                      act::moveTo(0.4f, designPoint(200.23f, 327.01f)), act::delay(0.2f),
                                      act::callFunc([this] { ToolComplet(); })));
}

// 7 s: the heart on the monitor fills from the bottom up while it beats.
void CheckUp_View::dropStethoscope() {
    activeTool = 0;
    stethoscope->setPosition(designPoint(169.1f, 422.83f));
    audio().playEffect("heartbeat speeding.mp3");
    heartOutline->setVisible(true);
    heartMeter->runAction(
        act::sequence(act::progressTo(7.f, 100.f), act::callFunc([this] { ToolComplet(); })));
}

// The cuff goes on the arm; the mirrored hand points at its bulb until the
// third pump.
void CheckUp_View::dropCuff() {
    activeTool = 0;
    bpCuff->setTag(kCuffPlaced);
    bpCuff->setPosition(designPoint(88.68f, 417.4f));
    bpCuff->setLocalZOrder(3);
    handHint->setFlippedX(true);
    handHintWobble(*handHint, designPoint(120.f, 350.f));
}

// The tube squeezes its cream on the bump and goes back to the table; its
// thumb is back (dimmed) 0.5 s later, while the cream is spread until 1.8 s.
void CheckUp_View::dropCreamTube() {
    activeTool = 0;
    creamTube->setPosition(designPoint(398.67f, 466.28f));
    creamTube->runAction(act::sequence(
        act::delay(0.2f),
        act::spawn(act::moveTo(0.2f, toolHomes[size_t(currentStep)]), act::scaleTo(0.2f, 0.f))));
    toolThumbs[6]->runAction(act::sequence(act::delay(0.3f), act::fadeTo(kThumbFadeSeconds, 150),
                                           act::scaleTo(0.1f, POSX(), POSY())));
    audio().playEffect("sc3_kremica");
    bellyCream->runAction(act::sequence(act::scaleTo(0.2f, 1.f), act::callFunc([this] { CreamSpread(); })));
}

// Two strokes back and forth (1.6 s) while the cream spreads over three frames.
void CheckUp_View::CreamSpread() {
    const Vec2 up = designPoint(362.19f, 396.4f);
    const Vec2 down = designPoint(329.28f, 352.95f);
    creamHand->runAction(act::sequence(act::show(), act::moveTo(0.4f, up), act::moveTo(0.4f, down),
                                       act::moveTo(0.4f, up), act::moveTo(0.4f, down), act::hide(),
                                       act::callFunc([this] { ToolComplet(); })));
    bellyCream->runAction(
        act::animate({{"ChackUp_Cream_1.png", "ChackUp_Cream_2.png", "ChackUp_Cream_3.png"}, 0.55f}));
}

// Runs after every touch begin; only a placed cuff that is not inflating
// answers. Three pumps (tag 1 -> 4) complete the step 2 s after the third; one
// more is possible during that wait, none after.
void CheckUp_View::pumpCheck() {
    if (!bpCuff->boundingBox().containsPoint(touchPoint)) return;
    const int tag = bpCuff->getTag();
    if (tag < kCuffPlaced || tag > kCuffFull) return;
    if (bpCuff->numberOfRunningActions() > 0) return;

    audio().playEffect("Pressure.mp3");
    const engine::Animation pump{
        {"Bp_Checkup1.png", "Bp_Checkup2.png", "Bp_Checkup3.png", "Bp_Checkup4.png", "Bp_Checkup5.png"},
        0.2f};
    bpCuff->setTag(tag + 1);
    bpCuff->runAction(act::animate(pump));
    // The hand steps aside while the cuff inflates.
    handHint->runAction(act::sequence(act::hide(), act::delay(2.7f), act::show()));
    if (bpCuff->getTag() == kCuffFull) {
        audio().stopAllEffects();
        handHint->stopAllActions();
        handHint->setVisible(false);
        handHint->setFlippedX(false);
        scheduleOnce(&CheckUp_View::ToolComplet, 2.f);
    }
}

// Every move with the scanner: a move over the target while the cream is not
// fading takes 3 off the cream's opacity (the scan's progress); the monitor
// lights at 200, the baby shows at 150, the step ends at 50. The scan sound
// loops while the scanner is over the belly.
void CheckUp_View::scan() {
    if (scanner->boundingBox().intersectsRect(targetGlow->boundingBox()) &&
        bellyCream->numberOfRunningActions() == 0 && bellyCream->getOpacity() != 0) {
        const int o = bellyCream->getOpacity();
        targetGlow->setVisible(false);
        bellyCream->runAction(act::fadeTo(0.1f, static_cast<uint8_t>(std::max(0, o - 3))));
        if (o <= 200 && monitorScreen->getOpacity() == 0) {
            monitorScreen->setOpacity(1);
            monitorScreen->runAction(act::fadeTo(0.2f, 255));
        }
        if (o <= 150 && monitorBaby->getOpacity() == 0) {
            monitorBaby->setOpacity(1);
            monitorBaby->runAction(act::fadeTo(0.2f, 255));
        }
        if (o <= 50) {
            audio().stopAllEffects();
            // The stop silenced the loop; the finishing move must not start it
            // again under a finger that stays on the belly.
            scanSoundOn = false;
            activeTool = 0;
            stepRunning = true;
            bellyCream->runAction(
                act::sequence(act::fadeTo(0.1f, 0), act::callFunc([this] { ToolComplet(); })));
            return;
        }
    }
    if (scanner->boundingBox().intersectsRect(scanArea->boundingBox()) && bellyCream->getOpacity() != 0) {
        if (!scanSoundOn) {
            scanSoundOn = true;
            scanSoundId = audio().playEffect("applying_mask.mp3", true);
        }
        return;
    }
    if (bellyCream->getOpacity() != 0 && scanSoundOn) {
        scanSoundOn = false;
        audio().stopAllEffects();
    }
}

void CheckUp_View::scanSoundOff() {
    if (!scanSoundOn) return;
    scanSoundOn = false;
    audio().stopEffect(scanSoundId);
}
