/*
 * Builds the board of the hidden-object game, starts its first turn and runs the mother's
 * animation. init() works out the scales, the pointer shift and the turn count first, because
 * buildLayout() sizes, places and orders everything from them; nexthint() then brings the boxes,
 * the thought cloud and the pointer into view. addChild() takes over each sprite, so the members
 * are plain pointers that own nothing. The mother is either in the idle loop of normal() or in a
 * reaction from expetion(), which ends that loop and hands back to normal() after its last frame.
 */
#include "game/activities/hidden_object/minigame.hpp"

#include <cstdio>

#include "engine/audio/audio_engine.hpp"
#include "engine/base/random.hpp"
#include "engine/core/context.hpp"
#include "game/app/globals.hpp"
#include "game/app/layout.hpp"
#include "game/kit/layer_kit.hpp"
#include "game/kit/setting_pannel.hpp"

using engine::Vec2;
namespace act = engine::act;

std::unique_ptr<engine::Scene> Minigame::scene() {
    return sceneWith<Minigame>();
}

std::unique_ptr<Minigame> Minigame::create() {
    return createLayer<Minigame>();
}

// The bound is drawn again before each pass, so the count is not uniform: the first minPasses
// passes are certain, and each later one needs a high enough draw. With minPasses 5, pass 6
// happens if r % 10 is at least 1, and i = 15 stops at the latest, which gives 5 to 14 passes.
// `count` must not exceed the 20 entries of the array.
int Minigame::shuffleRepeatedly(std::array<int, 20>& order, int count, int minPasses) {
    int passes = 0;
    for (int i = 1;; ++i) {
        const uint32_t r = engine::random();
        if (i > static_cast<int>(r % 10) + minPasses) break;
        engine::shuffle(order.begin(), order.begin() + count);
        ++passes;
    }
    return passes;
}

std::string Minigame::toolImage(int n) {
    // Holds the longer pattern with any int: 22 fixed characters, up to 11 for the number and the
    // closing zero make 34.
    char name[40];
    std::snprintf(name, sizeof name, LevelNo == 1 ? "Minigame_Tool%d.png" : "Minigame_Care_Tool%d.png", n);
    return name;
}

Vec2 Minigame::pointerHome() const {
    // The shift is in points and is not scaled: with POSX 1 and a shift of 100 the pointer rests
    // at x 130. init() must set pointerShift before the layout asks for this.
    return {230.f * POSX() - static_cast<float>(pointerShift), 620.f * POSY()};
}

bool Minigame::init() {
    if (!Layer::init()) return false;
    setKeypadEnabled(true);
    setTouchEnabled(true);
    engine::context().audio().playEffect("HiddenObjectVocal.mp3");

    const LayoutScales scales = readLayoutScales();
    winSize = scales.winSize;
    layoutScaleX = scales.layoutScaleX;
    layoutScaleY = scales.layoutScaleY;

    pointerShift = isIphone5 ? iphoneX : 0;
    turnCount = LevelNo == 1 ? 7 : 4;
    // Integer division keeps the step whole: 100 / 7 gives 14 per find, 100 / 4 gives 25.
    progressStep = static_cast<float>(100 / turnCount);

    buildLayout();

    nextTurn = 1;
    nexthint();

    if (isIphone5) {
        // Squeezes the whole layer, then widens the background to make up for it: 0.85 * 1.25 is
        // 1.0625. This replaces the x scale that buildLayout() gave the background, so it has to
        // come after it.
        setScaleX(0.85f);
        background->setScaleX(1.25f);
    }
    return true;
}

void Minigame::buildLayout() {
    const float sx = POSX(), sy = POSY();
    auto sprite = [](const std::string& image) { return engine::Sprite::create(image); };

    auto bg = sprite("Minigame_bg.png");
    bg->setPosition(winSize.width / 2.f, winSize.height / 2.f);
    bg->setScale(sx, sy);
    background = addChild(std::move(bg));
    addBubbles(*background, layoutScaleX, layoutScaleY);

    settingPanel = addChild(SettingPannel::create(), 1000);

    auto frame = sprite("Minigame_progresspart1.png");
    frame->setPosition(designPoint(512.f, 720.f));
    frame->setScale(POSXY());
    progressFrame = addChild(std::move(frame));

    auto bar = engine::ProgressBar::create(sprite("Minigame_progresspart2.png"));
    bar->setPosition(designPoint(512.f, 720.f));
    bar->setMidpoint({0.f, 1.f});
    bar->setBarChangeRate({1.f, 0.f});
    bar->setPercentage(0.f);
    progressBar = addChild(std::move(bar));

    // Spot k lies where box k will stand (x 191.64 against 193.58). Touches are tested against the
    // spots, since the boxes are scaled to 0 while the player searches.
    const std::array<float, 3> spotX{191.64f, 425.75f, 645.92f};
    for (int k = 0; k < 3; ++k) {
        auto spot = sprite("Minigame_dot3.png");
        spot->setPosition(designPoint(spotX[k], 136.84f));
        spot->setScale(sx, sy);
        spot->setTag(0);
        spots[k] = addChild(std::move(spot));
    }

    fishes = addFishes(*this, standardFishTable(), layoutScaleX, layoutScaleY);

    // The order is fixed before the boxes exist, so the boxes' set-up tools
    // (1, 2, 3) do not depend on it.
    for (int n = 0; n < turnCount; ++n) targetOrder[n] = boxOrder[n] = n + 1;
    // Only the first turnCount entries are in use. They stay a permutation of 1 to turnCount, so
    // no tool is asked for twice in one game.
    shuffleRepeatedly(targetOrder, turnCount, 5);

    for (int k = 0; k < 3; ++k) {
        auto box = sprite("Minigame_Box_open.png");
        // Scale 0 keeps the box and its children out of sight until a turn opens it; the low
        // anchor makes it grow upwards from near its base.
        box->setScale(0.f);
        box->setAnchorPoint({0.5f, 0.1f});
        auto tool = sprite(toolImage(k + 1));
        tool->setPosition(87.38f * sx, 88.05f * sy);
        boxTools[k] = box->addChild(std::move(tool));
        auto front = sprite("Minigame_Box_open_front.png");
        front->setPosition(91.92f * sx, 85.53f * sy);
        boxFronts[k] = box->addChild(std::move(front));
        boxes[k] = addChild(std::move(box));
    }
    const std::array<float, 3> boxX{193.58f, 428.18f, 649.81f};
    for (int k = 0; k < 3; ++k) boxes[k]->setPosition(designPoint(boxX[k], 133.35f));

    auto mother = sprite("charecter_1_1.png");
    mother->setPosition(794.59f * sx + static_cast<float>(iphoneX), 442.85f * sy);
    mother->setScale(sx, sy);
    character = addChild(std::move(mother));
    character->runAction(act::repeatForever(act::sequence(
        act::scaleTo(0.3f, sx, 0.95f * sy), act::scaleTo(0.3f, 0.95f * sx, sy), act::scaleTo(0.3f, sx, sy))));
    // Needs both the character and the background, as it runs an action on each.
    normal();

    auto thought = [&](const std::string& image, Vec2 at) {
        auto s = sprite(image);
        s->setPosition(at);
        s->setScale(0.f);
        s->setAnchorPoint({0.9f, 0.f});
        return addChild(std::move(s));
    };
    thoughtCloud = thought("clould1.png", designPoint(638.3f, 560.52f));
    cloudDotSmall = thought("clould_dot1.png", designPoint(668.78f, 515.13f));
    cloudDotLarge = thought("clould_dot2.png", designPoint(649.81f, 536.61f));
    hintTool = thought("Minigame_Care_Tool1.png", designPoint(600.85f, 594.52f));

    auto skip = sprite("Minigame_skip.png");
    skip->setPosition(946.18f * sx + static_cast<float>(iphoneX), 678.91f * sy);
    skip->setScale(sx, sy);
    skip->setAnchorPoint({0.5f, 0.3f});
    skipButton = addChild(std::move(skip));

    auto hand = sprite("Minigame_move.png");
    hand->setPosition(pointerHome());
    hand->setScale(0.8f * sx, 0.8f * sy);
    hand->setAnchorPoint({0.5f, 1.f});
    hand->setVisible(false);
    pointer = addChild(std::move(hand));

    // Never shown: only its position counts, as the point tested against the spots during a drag.
    auto dot = sprite("Brush_1.png");
    dot->setPosition(designPoint(200.55f, 307.07f));
    dot->setScale(0.5f * sx, 0.5f * sy);
    dot->setVisible(false);
    probe = addChild(std::move(dot));
}

// Plays four frames of 0.3 s, which fill exactly the 1.2 s until the timer calls this again. Call
// it only when no idle loop is running, or a second timer would keep going beside the first.
void Minigame::normal() {
    auto* frames = character->runAction(act::animate(
        {{"charecter_1_1.png", "charecter_1_2.png", "charecter_1_3.png", "charecter_1_2.png"}, 0.3f}));
    frames->setTag(kFramesTag);
    // The background only carries the idle timer, so a reaction can end the
    // loop by stopping the background's actions.
    background->runAction(act::sequence(act::delay(1.2f), act::callFunc([this] { normal(); })));
}

void Minigame::expetion() {
    auto& audio = engine::context().audio();
    std::vector<std::string> frames;
    // The caller sets `reaction` before the call; any value other than 1 plays the sad frames and
    // leaves the bar alone.
    if (reaction == 1) {
        progressBar->runAction(act::progressTo(0.1f, progressBar->getPercentage() + progressStep));
        audio.playEffect("wow.mp3");
        frames = {"charecter_1_1_happy.png", "charecter_1_2_happy.png", "charecter_1_3_happy.png",
                  "charecter_1_2_happy.png"};
    } else {
        audio.playEffect("upps.mp3");
        frames = {"charecter_1_1_sad.png", "charecter_1_2_sad.png", "charecter_1_3_sad.png",
                  "charecter_1_2_sad.png"};
    }
    // Cancels the pending normal() call, which would otherwise start idle frames in the middle of
    // the reaction.
    background->stopAllActions();
    character->setTexture("charecter_1_1.png");
    // One reaction and one idle loop at a time: a find soon after a miss would
    // otherwise run two frame sequences (and later two idle loops) at once.
    // The breathing carries no tag and goes on.
    for (int guard = 0; guard < 8 && character->getActionByTag(kFramesTag); ++guard)
        character->stopActionByTag(kFramesTag);
    auto* reactionFrames = character->runAction(
        act::sequence(act::animate({std::move(frames), 0.3f}), act::callFunc([this] { normal(); })));
    // The tag covers the whole sequence, including its closing call to normal(). A later reaction
    // that stops it by tag therefore drops that call too, and only the newest reaction restarts
    // the idle loop.
    reactionFrames->setTag(kFramesTag);
}

void Minigame::onBackKey() {
    activityBackKey(*this);
}
