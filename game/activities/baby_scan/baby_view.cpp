/*
 * Runs a two-step drag-and-drop scene in which each tool is dragged from its thumb to a spot on
 * the baby. currentStep says which thumb may be picked up, while activeTool is nonzero only
 * between pick-up and drop or release. The touch handlers pass fingers through drag; a successful
 * drop starts a timed animation whose last action calls ToolComplet. That advances currentStep and
 * lights the next thumb, or, after step 2, leads to HandIndication popping the scene. Tools and
 * thumbs are hidden by scaling them to 0, so their positions stay usable throughout.
 */
#include "game/activities/baby_scan/baby_view.hpp"

#include "engine/audio/audio_engine.hpp"
#include "engine/base/random.hpp"
#include "engine/core/context.hpp"
#include "engine/core/director.hpp"
#include "game/app/globals.hpp"
#include "game/app/layout.hpp"
#include "game/kit/layer_kit.hpp"
#include "game/kit/mother.hpp"
#include "game/kit/setting_pannel.hpp"

using engine::Vec2;
namespace act = engine::act;

namespace {

// The parent takes ownership of the sprite; the returned pointer, which the members keep, is only
// a way to reach it in the tree.
engine::Sprite* addSprite(engine::Node& parent, const char* image, Vec2 at, int z = 0) {
    auto sprite = engine::Sprite::create(image);
    sprite->setPosition(at);
    sprite->setScale(POSX(), POSY());
    return parent.addChild(std::move(sprite), z);
}

}  // namespace

std::unique_ptr<engine::Scene> Baby_View::scene() {
    return sceneWith<Baby_View>();
}

std::unique_ptr<Baby_View> Baby_View::create() {
    return createLayer<Baby_View>();
}

bool Baby_View::init() {
    if (!Layer::init()) return false;
    setKeypadEnabled(true);
    setTouchEnabled(true);
    buildLayout();
    startAnimations();
    // Must follow buildLayout, which sets background. The wider background offsets the narrowed
    // layer: 0.85 * 1.25 = 1.0625 of the picture's own width, in place of the POSX() scale it got
    // from addSprite.
    if (isIphone5) {
        setScaleX(0.85f);
        background->setScaleX(1.25f);
    }
    return true;
}

void Baby_View::buildLayout() {
    const auto win = engine::context().director().getWinSize();
    background = addSprite(*this, "Baby_BG.png", {win.width / 2.f, win.height / 2.f});
    addBubbles(*this, POSX(), POSY());
    // At 100 the panel lies above the tools and hints, which go in at 10.
    settingPanel = addChild(SettingPannel::create(), 100);
    examTable = addSprite(*this, "baby_Table.png", designPoint(512.97f, 268.16f));
    babyImage = addSprite(*this, "Layer_Baby.png", designPoint(518.97f, 501.22f));
    // In the baby image's own points, at scale 1.
    auto eyes = engine::Sprite::create("Layer_BabyEye.png");
    eyes->setPosition(109.57f, 196.41f);
    eyes->setVisible(false);
    babyEyes = babyImage->addChild(std::move(eyes));

    toolThumbs[1] = addSprite(*this, "Baby_thumb2.png", designPoint(252.43f, 235.65f));
    toolThumbs[2] = addSprite(*this, "Baby_Thumb1.png", designPoint(779.19f, 238.17f));
    // Fully transparent here, so that the fades in startAnimations bring them in.
    for (int i = 1; i <= kSteps; ++i) toolThumbs[size_t(i)]->setOpacity(0);
    currentStep = 1;

    handHint = addSprite(*this, "indication.png", {0.f, 0.f}, 10);
    handHint->setAnchorPoint({0.1f, 0.4f});
    handHint->setVisible(false);
    targetGlow = addSprite(*this, "hint.png", designPoint(697.64f, 419.83f), 10);
    targetGlow->setVisible(false);
    tapeBand = addSprite(*this, "Baby_Measure1.png", designPoint(697.64f, 425.34f), 10);
    tapeBand->setScale(0.f);
    // Grows out of its right end: upward first, to the left later.
    tapeBand->setRotation(90.f);
    tapeBand->setAnchorPoint({1.f, 0.5f});
    tapeCase = addSprite(*this, "Baby_Measure2.png", designPoint(699.74f, 393.89f), 10);
    // Only the width is 0, which is enough to hide the case until onTouchesBegan gives it its full
    // scale.
    tapeCase->setScale(0.f, POSY());
    tapeCase->setRotation(-90.f);

    auto bar = engine::ProgressBar::create(engine::Sprite::create("ChackUp_Heart.png"));
    bar->setPosition(designPoint(643.81f, 593.55f));
    bar->setScale(POSX(), POSY());
    // Anchored at the bottom with no change across, the picture shows at full width and only its
    // height follows the percentage.
    bar->setMidpoint({0.f, 0.f});
    bar->setBarChangeRate({0.f, 1.f});
    bar->setPercentage(0.f);
    heartMeter = addChild(std::move(bar), 10);
    // Added after the meter, so it draws above it.
    heartOutline = addSprite(*this, "ChackUp_Heart_blank.png", designPoint(643.81f, 593.55f), 10);
    heartOutline->setVisible(false);
    heartProbe = addSprite(*this, "Baby_Use1.png", designPoint(448.12f, 422.34f), 10);
    heartProbe->setScale(0.f, POSY());
}

void Baby_View::startAnimations() {
    // Drawn once: the pause between two blinks is the same for the whole scene.
    const float pause = 0.8f + static_cast<float>(engine::random() % 2);
    // The eye sprite shows for 0.3 s in each round: with a pause of 0.8 s a round lasts 3.1 s,
    // with 1.8 s it lasts 4.1 s.
    babyEyes->runAction(act::repeatForever(
        act::sequence(act::delay(2.f), act::show(), act::delay(0.3f), act::hide(), act::delay(pause))));
    breathe(*babyImage);
    babyImage->runAction(
        act::repeatForever(act::sequence(act::rotateTo(1.f, 1.f), act::rotateTo(1.f, -1.f))));
    spinTargetGlow(*targetGlow);

    float d = 0.2f;
    // The thumbs come in one after the other: the first starts fading at 0.2 s, the second at 0.4
    // s.
    for (int i = 1; i <= kSteps; ++i, d += 0.2f)
        toolThumbs[size_t(i)]->runAction(act::sequence(act::delay(d), act::fadeTo(kThumbFadeSeconds, 180)));
    // The current tool stands out at full opacity; the hand points at it.
    toolThumbs[size_t(currentStep)]->runAction(lightUpThen(0.6f, [this] { HandIndication(); }));
}

// Null for any step but 1 and 2. The touch handlers dereference the result unchecked, so each of
// them limits the step to that range first.
engine::Sprite* Baby_View::toolOf(int step) const {
    return step == 1 ? tapeCase : step == 2 ? heartProbe : nullptr;
}

void Baby_View::onTouchesBegan(const std::vector<engine::Touch>& touches) {
    // A second finger landing while one drags a tool is not a new pick-up.
    const engine::Touch* touch = drag.began(touches);
    if (!touch) return;
    for (int i = 1; i <= kSteps; ++i) {
        engine::Sprite* thumb = toolThumbs[size_t(i)];
        // A thumb still running an action, such as its fade-in, cannot be picked up, and the
        // currentStep test leaves at most one candidate in the loop.
        if (!thumb->boundingBox().containsPoint(touchPoint) || thumb->numberOfRunningActions() > 0 ||
            currentStep != i)
            continue;
        engine::context().audio().playEffect("Button.mp3");
        drag.pickUp(*touch);
        activeTool = i;
        thumb->setScale(0.f);
        toolOf(i)->setPosition(touchPoint);
        toolOf(i)->setScale(POSXY());
    }
}

void Baby_View::onTouchesMoved(const std::vector<engine::Touch>& touches) {
    if (!drag.moved(touches) || activeTool < 1 || activeTool > kSteps) return;
    // The drop happens while the finger moves: the tool snaps to its place
    // and further moves do nothing.
    if (!drag.carry(*toolOf(activeTool))) return;
    if (activeTool == 1)
        dropTape();
    else
        dropProbe();
    // The drop method has already zeroed activeTool, so later moves stop at the range test above
    // and lifting the finger no longer brings the thumb back.
    drag.dropped();
}

// 1.7 s: the band stretches up along the baby, then across to its left.
void Baby_View::dropTape() {
    activeTool = 0;
    tapeCase->setPosition(designPoint(699.74f, 393.89f));
    // Read before any action runs, because the band's own sequence moves it later while the case
    // still needs the starting point.
    const Vec2 band = tapeBand->getPosition();
    const float sx = POSX(), sy = POSY();
    tapeBand->runAction(act::sequence(act::delay(0.1f), act::scaleTo(0.5f, sx, sy), act::delay(0.2f),
                                      act::scaleTo(0.f, 0.f), act::moveTo(0.f, designPoint(687.26f, 414.4f)),
                                      act::rotateTo(0.1f, 0.f), act::delay(0.2f), act::scaleTo(0.4f, sx, sy),
                                      act::delay(0.2f), act::scaleTo(0.f, 0.f)));
    // Keeps time with the band. Both stretch upward from 0.1 to 0.6 s, turn from 0.8 to 0.9 s, run
    // left from 1.1 to 1.5 s and end at 1.7 s. A duration changed in one sequence must be matched
    // in the other.
    tapeCase->runAction(act::sequence(act::delay(0.1f), act::moveTo(0.5f, band + Vec2{0.f, 220.f * sy}),
                                      act::moveTo(0.2f, band), act::rotateTo(0.1f, 0.f), act::delay(0.2f),
                                      act::moveTo(0.4f, designPoint(464.55f, 416.83f)), act::delay(0.2f),
                                      act::callFunc([this] { ToolComplet(); })));
}

// 7 s of heartbeat while the heart fills from the bottom up.
void Baby_View::dropProbe() {
    activeTool = 0;
    engine::context().audio().playEffect("heartbeat speeding.mp3");
    heartProbe->setPosition(designPoint(448.12f, 422.34f));
    heartOutline->setVisible(true);
    // currentStep stays 2 until the meter is full; only then does ToolComplet end the step.
    heartMeter->runAction(
        act::sequence(act::progressTo(7.f, 100.f), act::callFunc([this] { ToolComplet(); })));
}

void Baby_View::onTouchesEnded(const std::vector<engine::Touch>& touches) {
    // Another finger lifting does not drop the tool.
    if (!drag.ended(touches) || (activeTool != 1 && activeTool != 2)) return;
    // Let go before the target: the thumb is back, the hint 0.3 s later.
    toolThumbs[size_t(currentStep)]->setScale(POSX(), POSY());
    // currentStep still equals activeTool here, since it advances only in ToolComplet, after the
    // drop has cleared activeTool. That keeps the thumb index above at 1 or 2, inside the array.
    toolOf(activeTool)->setScale(0.f);
    drag.letGo();
    activeTool = 0;
}

void Baby_View::ToolComplet() {
    if (engine::random() % 2 == 0) PlaySound();
    const float sx = POSX(), sy = POSY();
    if (currentStep == 1) {
        completionBurst(*this, designPoint(520.f, 520.f), sx, sy);
        tapeCase->runAction(
            act::spawn(act::moveTo(0.2f, toolThumbs[1]->getPosition()), act::scaleTo(0.f, 0.f)));
        // The thumb has been at scale 0 since pick-up, so the fade goes unseen; the zero-length
        // scaleTo then brings it back already dimmed.
        toolThumbs[1]->runAction(
            act::sequence(act::delay(0.2f), act::fadeTo(kThumbFadeSeconds, 150), act::scaleTo(0.f, sx, sy)));
        toolThumbs[1]->setLocalZOrder(3);
        currentStep = 2;
        targetGlow->setPosition(designPoint(532.91f, 512.16f));
        toolThumbs[2]->runAction(lightUpThen(0.2f, [this] { HandIndication(); }));
    } else if (currentStep == 2) {
        completionBurst(*this, designPoint(520.f, 520.f), sx, sy);
        // Set to 3 before the thumb's sequence ends, because HandIndication takes any value but 1
        // and 2 as the signal to leave.
        currentStep = 3;
        heartProbe->runAction(
            act::spawn(act::moveTo(0.2f, toolThumbs[2]->getPosition()), act::scaleTo(0.f, 0.f)));
        toolThumbs[2]->runAction(act::sequence(act::delay(0.2f), act::fadeTo(kThumbFadeSeconds, 150),
                                               act::scaleTo(0.f, sx, sy),
                                               act::callFunc([this] { HandIndication(); })));
        toolThumbs[2]->setLocalZOrder(3);
    }
}

void Baby_View::HandIndication() {
    if (currentStep != 1 && currentStep != 2) {
        // Both steps done: back to the check-up, which resumes where it was.
        engine::context().director().popScene();
        return;
    }
    const Vec2 thumb = toolThumbs[size_t(currentStep)]->getPosition();
    handHintWobble(*handHint, thumb + Vec2{-100.f * POSX(), 0.f});
}

unsigned Baby_View::PlaySound() {
    // The leading :: selects the free function; without it the name would find this member, which
    // takes no argument.
    return ::PlaySound(praiseEffectId);
}

void Baby_View::onBackKey() {
    activityBackKey(*this);
}
