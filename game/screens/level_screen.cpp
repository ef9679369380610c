/*
 * Builds the level selection and turns taps on it into scene changes. init lays out the
 * background, Home and one picture per level row, then starts the drop and a repeating timer that
 * calls Action. A picture's index in levelButtons is its only link to the registry: init fills the
 * vector in the order of levelRows, and chooseLevel finds the row again by that index. Choices are
 * made when a touch begins; moving or lifting the finger only updates touchPoint.
 */
#include "game/screens/level_screen.hpp"

#include <cstdio>

#include "engine/actions/actions.hpp"
#include "engine/audio/audio_engine.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/core/context.hpp"
#include "engine/core/director.hpp"
#include "engine/scene/particle_system.hpp"
#include "game/app/globals.hpp"
#include "game/app/layout.hpp"
#include "game/app/m_helper.hpp"
#include "game/app/scene_registry.hpp"
#include "game/kit/layer_kit.hpp"

using namespace engine::act;

std::unique_ptr<engine::Scene> Level_Screen::scene() {
    return sceneWith<Level_Screen>();
}

std::unique_ptr<Level_Screen> Level_Screen::create() {
    return createLayer<Level_Screen>();
}

bool Level_Screen::init() {
    if (!Layer::init()) return false;
    setKeypadEnabled(true);
    setTouchEnabled(true);

    const LayoutScales scales = readLayoutScales();
    winSize = scales.winSize;
    layoutScaleX = scales.layoutScaleX;
    layoutScaleY = scales.layoutScaleY;

    mHelper::showFullScreenAd();

    background = addChild(engine::Sprite::create("Level_BG.png"), 0);
    background->setPosition(winSize.width / 2.f, winSize.height / 2.f);
    background->setScale(layoutScaleX, layoutScaleY);
    runBackgroundWaves(*background);
    bubbles = addBubbles(*background, layoutScaleX, layoutScaleY);
    fishes = addFishes(*this, standardFishTable(), POSX(), POSY());

    // The divisors 1024 and 768 hold for any window shape here.
    homeButton = addChild(engine::Sprite::create("Home.png"), 0);
    homeButton->setPosition(winSize.width / 1024.f * 69.f - static_cast<float>(iphoneX),
                            winSize.height / 768.f * 700.f);
    homeButton->setScale(0.8f * POSX(), 0.8f * POSY());

    // One picture per level row of the registry, "Level%d.png" with its number.
    const std::vector<const SceneRow*> rows = levelRows();
    for (const SceneRow* row : rows) {
        char name[32];
        std::snprintf(name, sizeof name, "Level%d.png", row->level->number);
        auto button = engine::Sprite::create(name);
        button->setPosition(winSize.width / 2.f, winSize.height / 2.f);
        button->setScale(layoutScaleX, layoutScaleY);
        button->setAnchorPoint({0.5f, 0.2f});
        levelButtons.push_back(addChild(std::move(button), 0));
    }
    for (size_t i = 0; i < levelButtons.size(); ++i) {
        const LevelRow& row = *rows[i]->level;
        levelButtons[i]->setPosition(designPoint(row.start.x, row.start.y));
        // The drop lasts 0.5 + 1 = 1.5 s, shorter than the 2 s interval of Action, whose
        // stopAllActions would strand a picture still on its way.
        levelButtons[i]->runAction(
            sequence(delay(0.5f), easeBackOut(moveTo(1.f, designPoint(row.rest.x, row.rest.y)))));
    }

    if (isIphone5) {
        homeButton->setPosition(winSize.width / 1024.f * 69.f - static_cast<float>(iphoneX) - 20.f,
                                winSize.height / 768.f * 700.f);
        setScaleX(0.75f);
        // This replaces layoutScaleX instead of multiplying it. Inside the layer's 0.75 the width
        // comes to 0.75 * 1.25 = 0.9375 of the picture's own.
        background->setScaleX(1.25f);
        bubbles->setScaleX(0.75f);
    }

    schedule(&Level_Screen::Action, 2.f);
    return true;
}

void Level_Screen::Action() {
    // The same picture may come twice in a row; its 0.8 s jump is long over.
    const auto k = engine::random() % levelButtons.size();
    // The remainder keeps k below the count: with three pictures a random 7 gives 1, the second
    // one.
    engine::Sprite* button = levelButtons[k];
    const float px = POSX();
    const float py = POSY();
    // This also ends a press pulse still running, so the scale is set afresh before the flip
    // starts.
    button->stopAllActions();
    button->setScale(px, py);
    // Both halves last 0.8 s. The X scale runs from px through zero to -px and back, which looks
    // like a turn, while two hops with no net shift bring the picture back to its place.
    button->runAction(
        spawn(jumpBy(0.8f, {0.f, 0.f}, 30.f, 2), sequence(scaleTo(0.4f, -px, py), scaleTo(0.4f, px, py))));
}

void Level_Screen::onTouchesBegan(const std::vector<engine::Touch>& touches) {
    touchPoint = touchToNode(*this, touches);
    // A picture still dropping in answers already: its current box counts.
    if (homeButton->boundingBox().containsPoint(touchPoint)) {
        // The pulse takes one factor for both axes, so the two scales are averaged: 0.8 and 1.0
        // give 0.9.
        const float m = (layoutScaleX + layoutScaleY) / 2.f;
        engine::context().audio().playEffect("Button_Effect.mp3", false);
        homeButton->runAction(pressPulse(0.6f * m, 0.8f * m));
        engine::context().director().replaceScene(sceneNamed("Main_Screen"), kSceneFadeSeconds);
        return;
    }
    // Home was tested first, and here the lowest index wins where boxes overlap, so one touch
    // starts at most one scene change.
    for (size_t i = 0; i < levelButtons.size(); ++i) {
        if (levelButtons[i]->boundingBox().containsPoint(touchPoint)) {
            chooseLevel(static_cast<int>(i));
            return;
        }
    }
}

// The index must be a valid position in levelButtons; it is not checked here.
void Level_Screen::chooseLevel(int index) {
    // The vector is a temporary, but it holds pointers, so the reference is to the registry's own
    // row and stays good after the vector is gone.
    const SceneRow& activity = *levelRows()[static_cast<size_t>(index)];
    const LevelRow& row = *activity.level;
    engine::Sprite* button = levelButtons[static_cast<size_t>(index)];
    const float m = (layoutScaleX + layoutScaleY) / 2.f;
    engine::context().audio().playEffect("Button_Effect.mp3", false);
    // The hidden-object game reads LevelNo while it is being built, and again
    // at its end to pick the next activity.
    const int levelNoBefore = LevelNo;
    if (row.through) LevelNo = row.number;
    button->runAction(pressPulse(0.9f * m, m));
    // A second tap in the same frame is refused by the director; it must not
    // leave its number under the game the first tap built.
    const char* opens = row.through ? row.through : activity.name;
    // For a row without through, LevelNo was never changed and this writes back the same value.
    if (!engine::context().director().replaceScene(sceneNamed(opens), kSceneFadeSeconds))
        LevelNo = levelNoBefore;
    auto* sparkle = addChild(engine::ParticleSystem::create("Level_Selection_Particle.plist"), 100);
    // The position is copied once, at the picture's anchor, a fifth of the way up; the sparkle
    // does not follow later jumps.
    sparkle->setPosition(button->getPosition());
    sparkle->setScaleX(layoutScaleX);
    sparkle->setScaleY(layoutScaleY);
}

void Level_Screen::onTouchesMoved(const std::vector<engine::Touch>& touches) {
    touchPoint = touchToNode(*this, touches);
}

void Level_Screen::onTouchesEnded(const std::vector<engine::Touch>& touches) {
    touchPoint = touchToNode(*this, touches);
    engine::logDebug("x=%f y=%f", touchPoint.x, touchPoint.y);
}

void Level_Screen::onBackKey() {
    auto& audio = engine::context().audio();
    // Effects are stopped before the click is played, or the click would be cut off too.
    audio.stopAllEffects();
    audio.playEffect("Button.mp3", false);
    // With the keypad off, a second press during the change cannot ask for the scene again.
    setKeypadEnabled(false);
    engine::context().director().replaceScene(sceneNamed("Main_Screen"));
}
