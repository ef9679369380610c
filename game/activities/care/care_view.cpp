// Care_View's set-up (every sprite in build order, the fish, the idle
// animations), the step completion, the hand hint, the back key and leaving.
#include "game/activities/care/care_view.hpp"

#include <cstdio>
#include <string>

#include "engine/audio/audio_engine.hpp"
#include "engine/base/random.hpp"
#include "engine/core/context.hpp"
#include "engine/core/director.hpp"
#include "engine/scene/particle_system.hpp"
#include "game/app/globals.hpp"
#include "game/app/layout.hpp"
#include "game/kit/layer_kit.hpp"
#include "game/kit/setting_pannel.hpp"

using engine::Vec2;
namespace act = engine::act;

const std::array<engine::Color3B, 6> Care_View::kSprayColours = {{
    {255, 255, 255},  // unused: choices count from 1
    {255, 255, 0},
    {0, 255, 0},
    {255, 0, 0},
    {255, 82, 179},
    {37, 171, 255},
}};

namespace {

engine::AudioEngine& audio() {
    return engine::context().audio();
}

// The care room's own fish: other images on the standard lines, fish 1
// mirrored and swimming right along the floor.
const std::array<FishRow, 5>& careFishTable() {
    static const std::array<FishRow, 5> kTable = {{
        {{-100.f, 116.407852f}, 2.f, {-150.f, 120.f}, {1250.f, 120.f}, 10, 10, false, true},
        {{-100.f, 513.702332f}, 3.f, {1200.f, 806.3453f}, {-150.f, 806.3453f}, 10, 20, false, false},
        {{-100.f, 537.616211f}, 5.f, {-150.f, 700.f}, {1250.f, 700.f}, 26, 0, false, false},
        {{-100.f, 203.227356f}, 2.f, {1200.f, 203.227356f}, {-150.f, 203.227356f}, 20, 10, true, false},
        {{-100.f, 537.616211f}, 3.f, {1200.f, 537.616211f}, {-150.f, 537.616211f}, 10, 20, false, false},
    }};
    return kTable;
}

// Where the hand points for each of the steps 1 to 4.
struct HandRow {
    float rotation;
    Vec2 position;
    float amplitude;  // points
    float legSeconds;
};

HandRow handRow(int step) {
    const float sx = POSX(), sy = POSY();
    const float offset = static_cast<float>(iphoneX);
    switch (step) {
        case 1:
            return {90.f, designPoint(657.27f, 327.01f), 10.f, 0.5f};
        case 2:
            return {0.f, {sx * 801.56f + offset, sy * 591.04f}, 10.f, 0.5f};
        case 3:
            return {90.f, designPoint(761.63f, 299.53f), 20.f, 1.f};
        default:
            return {0.f, {sx * 805.61f + offset, sy * 359.92f}, 10.f, 0.5f};
    }
}

}  // namespace

std::unique_ptr<engine::Scene> Care_View::scene() {
    return sceneWith<Care_View>();
}

std::unique_ptr<Care_View> Care_View::create() {
    return createLayer<Care_View>();
}

Vec2 Care_View::shelfPosition() const {
    return {POSX() * 960.28f + static_cast<float>(iphoneX), POSY() * 592.58f};
}

bool Care_View::init() {
    if (!Layer::init()) return false;
    setKeypadEnabled(true);
    setTouchEnabled(true);
    currentStep = 1;
    audio().stopAllEffects();
    audio().playEffect("carevocal.mp3");

    buildLayout();
    scheduleOnce(&Care_View::HandIndication, 0.5f);

    if (isIphone5) {
        setScaleX(0.85f);
        background->setScaleX(1.25f);
    }
    return true;
}

void Care_View::buildLayout() {
    const float sx = POSX(), sy = POSY();
    const engine::Size win = engine::context().director().getWinSize();
    // A layer sprite: design position, scaled (POSX, POSY).
    auto place = [&](const std::string& image, Vec2 at, int z = 0) {
        auto sprite = engine::Sprite::create(image);
        sprite->setPosition(at);
        sprite->setScale(sx, sy);
        return addChild(std::move(sprite), z);
    };
    // A body child: in the body's own pixels, at scale 1.
    auto bodyPart = [&](const std::string& image, Vec2 at, int z = 0) {
        auto sprite = engine::Sprite::create(image);
        sprite->setPosition(at);
        return characterBody->addChild(std::move(sprite), z);
    };

    if (auto panel = SettingPannel::create()) settingPanel = addChild(std::move(panel), 100);
    background = place("Careview_BG.png", {win.width / 2.f, win.height / 2.f});
    addBubbles(*this, sx, sy);
    fishes = addFishes(*this, careFishTable(), 0.9f * sx, 0.9f * sy);

    // The clothes stay hidden here for good.
    buildMother(*this);

    careTable = place("Careview_table.png", designPoint(764.6f, 69.47f));
    medicineThumb = place("CareView_medicinThumb.png", designPoint(671.37f, 170.32f));
    // The bowl is drawn in two layers, the food and the chopsticks between.
    bowlBack = place("CareView_Bowl_back.png", designPoint(808.53f, 161.32f));
    foodItems[2] = place("CareView_Food2.png", designPoint(771.08f, 188.23f));
    foodItems[3] = place("CareView_Food3.png", designPoint(853.93f, 192.28f));
    chopsticksBack = place("CareView_chopstick_Back.png", designPoint(832.53f, 224.22f));
    foodItems[1] = place("CareView_Food1.png", designPoint(810.64f, 177.77f));
    chopsticksFront = place("CareView_chopstick_Front.png", designPoint(826.04f, 217.74f));
    bowlFront = place("CareView_Bowl_Front.png", designPoint(808.53f, 161.32f), 5);
    headphonesThumb = place("CareView_HadephoneThumb.png", shelfPosition());
    bookThumb = place("CareView_bookThumb.png", {sx * 953.31f + static_cast<float>(iphoneX), sy * 348.01f});

    targetGlow = place("hint.png", designPoint(228.44f, 546.61f), 10);
    targetGlow->setVisible(false);
    spinTargetGlow(*targetGlow);
    handHint = place("indication.png", {0.f, 0.f}, 10);
    handHint->setAnchorPoint({0.1f, 0.4f});
    handHint->setVisible(false);
    medicine = place("CareView_medicin.png", designPoint(228.44f, 546.61f), 15);
    medicine->setScale(0.f, sy);
    eatingFood = place("CareView_Food1_Anim1.png", designPoint(266.38f, 581.55f), 20);
    eatingFood->setVisible(false);
    headphonesWorn = place("CareView_HadephoneUse.png", designPoint(313.23f, 418.37f));
    headphonesWorn->setVisible(false);
    tattoo = bodyPart("CareView_Tatto1.png", designPoint(472.99f, 445.74f));
    tattoo->setVisible(false);

    startBreathingAndBlink();
    buildChoicePanel();
}

void Care_View::buildChoicePanel() {
    const float sx = POSX(), sy = POSY();
    const engine::Size win = engine::context().director().getWinSize();

    auto panel = engine::Sprite::create("CareView_panel.png");
    // Waits above the screen until the book is opened.
    panel->setPosition(win.width / 2.f, sy * 1600.f);
    panel->setScale(sx, sy);
    choicePanel = addChild(std::move(panel), 10);

    auto button = engine::Sprite::create("Close.png");
    button->setPosition(designPoint(892.35f, 707.85f));
    button->setScale(0.f);
    button->setTag(0);
    panelButton = addChild(std::move(button), 10);

    // Tattoo thumb i then spray thumb i, 150 apart; all shrunk to nothing until
    // their page is shown.
    for (int i = 1; i <= 5; ++i) {
        const float x = 186.f + 150.f * static_cast<float>(i - 1);
        char name[40];
        std::snprintf(name, sizeof name, "CareView_TattoThumb%d.png", i);
        auto thumb = engine::Sprite::create(name);
        thumb->setPosition(designPoint(x, 660.f));
        thumb->setScale(0.f);
        thumb->setAnchorPoint({0.3f, 1.f});
        tattooThumbs[size_t(i)] = addChild(std::move(thumb), 15);

        std::snprintf(name, sizeof name, "CareView_SparyThumb%d.png", i);
        auto spray = engine::Sprite::create(name);
        spray->setPosition(designPoint(x, 585.f));
        spray->setScale(0.f);
        spray->setAnchorPoint({0.3f, 0.4f});
        sprayThumbs[size_t(i)] = addChild(std::move(spray), 15);
    }
}

unsigned Care_View::PlaySound() {
    return ::PlaySound(praiseEffectId);
}

void Care_View::HandIndication() {
    if (currentStep < 1 || currentStep > 4) return;
    // The hand's earlier wobble is not stopped here: every path that hides the
    // hand stops it.
    const HandRow row = handRow(currentStep);
    handHint->setRotation(row.rotation);
    handHintWobble(*handHint, row.position, row.amplitude, row.legSeconds);
}

void Care_View::restoreBackgroundMusic() {
    audio().stopBackgroundMusic();
    audio().playBackgroundMusic("Bg_Music.mp3", true);
    tuneReplacesMusic = false;
}

void Care_View::ToolComplet() {
    if (currentStep > kLastChoiceStep) {
        settingPanel->OpenSettingPanel();
        return;
    }
    if (engine::random() % 2 == 0) PlaySound();
    // The choices' burst lands on the tattoo; the drops' where they landed.
    const Vec2 burstAt =
        currentStep == kLastChoiceStep ? designPoint(355.f, 390.f) : targetGlow->getPosition();
    completionBurst(*this, burstAt, POSX(), POSY());

    const float sx = POSX(), sy = POSY();
    switch (currentStep) {
        case 1:
            targetGlow->setPosition(designPoint(367.f, 431.f));
            break;
        case 2:
            restoreBackgroundMusic();
            if (soundParticles) soundParticles->setScale(0.f);
            headphonesThumb->runAction(act::sequence(act::delay(0.2f), act::scaleTo(0.f, sx, sy)));
            headphonesThumb->setPosition(shelfPosition());
            headphonesWorn->runAction(
                act::sequence(act::moveTo(0.2f, shelfPosition()), act::scaleTo(0.f, 0.f)));
            targetGlow->setPosition(designPoint(228.44f, 546.61f));
            break;
        case 3:
            targetGlow->setPosition(designPoint(367.f, 431.f));
            break;
        default:
            // Step 5: every choice gets its burst; the step stays.
            return;
    }
    scheduleOnce(&Care_View::HandIndication, kHintAgainSeconds);
    ++currentStep;
}

void Care_View::onBackKey() {
    activityBackKey(*this);
}

// Leaving while the headphones' tune stands in for the background music
// (back key, the Level item): the tune plays only once, so without this the
// rest of the run would be silent once it ends.
void Care_View::onExit() {
    if (tuneReplacesMusic) restoreBackgroundMusic();
    Layer::onExit();
}
