// CheckUp_View's step machine: picking the current tool up, carrying it, the
// drop test against the spinning target, letting go short of it, the hand
// hint and the reward and advance after each step.
#include "engine/audio/audio_engine.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/core/context.hpp"
#include "engine/core/director.hpp"
#include "game/activities/checkup/check_up_view.hpp"
#include "game/app/layout.hpp"
#include "game/app/scene_registry.hpp"
#include "game/kit/layer_kit.hpp"
#include "game/kit/setting_pannel.hpp"

using engine::Vec2;
namespace act = engine::act;

void CheckUp_View::onTouchesBegan(const std::vector<engine::Touch>& touches) {
    // A second finger landing while one carries a tool is not a new pick-up.
    const engine::Touch* touch = drag.began(touches);
    if (!touch) return;
    for (int i = 1; i <= static_cast<int>(thumbImageNames.size()); ++i) {
        engine::Sprite* thumb = toolThumbs[size_t(i)];
        if (thumb->boundingBox().containsPoint(touchPoint) && thumb->numberOfRunningActions() == 0 &&
            currentStep == i && !stepRunning)
            pickUp(i, *touch);
    }
    pumpCheck();
}

void CheckUp_View::pickUp(int step, const engine::Touch& touch) {
    engine::context().audio().playEffect("Button.mp3");
    engine::Sprite* thumb = toolThumbs[size_t(step)];
    thumb->setLocalZOrder(10);
    drag.pickUp(touch);
    activeTool = step;
    if (step == 1) return;  // the clothes' thumb itself is carried
    thumb->setScale(0.f);
    engine::Sprite* tool = carriedSprite(step);
    tool->setPosition(touchPoint);
    tool->setScale(step == 2 ? POSXY() * 0.25f : POSXY());
}

void CheckUp_View::onTouchesMoved(const std::vector<engine::Touch>& touches) {
    // Only the finger that picked the tool up moves it.
    if (!drag.moved(touches) || activeTool < 1) return;
    const bool onTarget = drag.carry(*carriedSprite(activeTool));
    if (activeTool == kLastStep) {
        scan();
    } else if (onTarget) {
        const int step = activeTool;
        dropEffect(step);
        if (step == 1) {
            // ToolComplet sends the thumb home by activeTool: clear it after.
            ToolComplet();
            activeTool = 0;
        }
    }
    if (activeTool == 0) drag.dropped();
}

void CheckUp_View::onTouchesEnded(const std::vector<engine::Touch>& touches) {
    // Another finger lifting does not drop the tool.
    if (!drag.ended(touches)) return;
    engine::logDebug("ccp(%0.2f, %0.2f)", touchPoint.x, touchPoint.y);
    engine::logDebug("Moniter_bg->setPosition(ccp(POSX*%.2f,POSY*%.2f));", scanArea->getPositionX(),
                     scanArea->getPositionY());
    if (activeTool <= 0) return;

    // Lifted short of the target: everything goes back and the hint returns.
    engine::Sprite* thumb = toolThumbs[size_t(activeTool)];
    thumb->setPosition(toolHomes[size_t(activeTool)]);
    thumb->setLocalZOrder(2);
    drag.letGo();
    activeTool = 0;

    if (currentStep < 2 || currentStep > kLastStep) return;
    if (currentStep == kLastStep) {
        if (scanSoundOn) {
            scanSoundOn = false;
            engine::context().audio().stopAllEffects();
        }
    }
    toolThumbs[size_t(currentStep)]->setScale(POSX(), POSY());
    carriedSprite(currentStep)->setScale(0.f);
    if (currentStep == kLastStep) scanner->setPosition(0.f, 0.f);
}

void CheckUp_View::HandIndication() {
    Vec2 at;
    if (currentStep == 1 || currentStep == 2) {
        at = toolHomes[size_t(currentStep)] + Vec2{-100.f * POSX(), -20.f * POSY()};
    } else if (currentStep >= 3 && currentStep <= kLastStep) {
        at = toolHomes[size_t(currentStep)] + Vec2{-100.f * POSX(), 0.f};
    } else {
        if (currentStep == kAllDone) {
            engine::logDebug("Com......");
            settingPanel->OpenSettingPanel();
        }
        return;
    }
    handHintWobble(*handHint, at);
}

void CheckUp_View::ToolComplet() {
    if (engine::random() % 2 == 0) PlaySound();
    if (currentStep < 1 || currentStep > kLastStep) return;
    stepRunning = false;
    cleanUp(currentStep);
    if (currentStep < kLastStep) targetGlow->setPosition(targetOf(currentStep + 1));
    ++currentStep;
    if (currentStep <= kLastStep) {
        toolThumbs[size_t(currentStep)]->runAction(lightUpThen(0.2f, [this] { HandIndication(); }));
    } else {
        afterScanner();
    }
}

void CheckUp_View::cleanUp(int step) {
    // The carried sprite glides to the step's home while it shrinks away.
    auto putAway = [this, step](engine::Sprite* tool, float shrink) {
        tool->runAction(act::spawn(act::moveTo(0.2f, toolHomes[size_t(step)]), act::scaleTo(shrink, 0.f)));
    };
    engine::Sprite* thumb = toolThumbs[size_t(step)];
    auto dim = [thumb] {
        thumb->runAction(act::sequence(act::delay(0.1f), act::fadeTo(kThumbFadeSeconds, 150),
                                       act::scaleTo(0.1f, POSX(), POSY())));
    };
    static constexpr Vec2 kBursts[] = {{0.f, 0.f},        {575.88f, 434.83f}, {330.f, 420.f},
                                       {169.1f, 422.83f}, {169.1f, 422.83f},  {314.37f, 396.4f},
                                       {314.37f, 396.4f}};
    const Vec2 burst =
        step == 1 ? targetGlow->getPosition() : designPoint(kBursts[step - 1].x, kBursts[step - 1].y);
    completionBurst(*this, burst, POSX(), POSY());

    switch (step) {
        case 1:
            thumb->runAction(act::sequence(act::moveTo(0.1f, toolHomes[size_t(activeTool)]),
                                           act::fadeTo(kThumbFadeSeconds, 150)));
            thumb->setLocalZOrder(3);
            break;
        case 2:
        case 3:
            characterBody->resume();
            putAway(carriedSprite(step), 0.f);
            dim();
            thumb->setLocalZOrder(3);
            break;
        case 4:
            heartOutline->setVisible(false);
            heartMeter->setPercentage(0.f);
            putAway(stethoscope, 0.f);
            dim();
            thumb->setLocalZOrder(3);
            break;
        case 5:
            putAway(bpCuff, 0.2f);
            dim();
            thumb->setLocalZOrder(3);
            break;
        case 6:
            break;  // the tube and its thumb went back at the drop
        case 7:
            putAway(scanner, 0.f);
            dim();
            break;
        default:
            break;
    }
}

void CheckUp_View::afterScanner() {
    // Nothing under the finger keeps the scan sound going over the baby scan.
    scanSoundOff();
    engine::context().director().pushScene(sceneAfter("CheckUp_View"), kSceneFadeSeconds);
    // Counts this scene's own time: through the fade, then after the pop.
    scheduleOnce(&CheckUp_View::HandIndication, 2.f);
}
