/*
 * Builds the title screen from a table of sprites, keeps it moving with endless action loops, and
 * answers taps on Play, More and the title panel. init creates the background first, then the
 * sprites, then the animations, because each step uses pointers the one before has stored. Nothing
 * records that a button is ready: onTouchesEnded reads it from the number of running actions, so
 * adding or removing an action in startIdleAnimations also changes when taps are accepted. Play
 * and More do their work in a callback at the end of their tap animation.
 */
#include "game/screens/main_screen.hpp"

#include "engine/actions/actions.hpp"
#include "engine/audio/audio_engine.hpp"
#include "engine/base/log.hpp"
#include "engine/core/context.hpp"
#include "engine/core/director.hpp"
#include "game/app/game_application.hpp"
#include "game/app/globals.hpp"
#include "game/app/layout.hpp"
#include "game/app/m_helper.hpp"
#include "game/app/scene_registry.hpp"
#include "game/kit/layer_kit.hpp"

using namespace engine::act;

namespace {

// A Panel sprite is a child of titlePanel, so it moves and scales with it and stays unseen until
// the panel has grown from zero.
enum class Parent { Layer, Panel };
// Design: multiplied by POSX/POSY. Points: the panel's own points, as they are.
enum class Place { Design, Points };
// Pos scales by POSX/POSY, None leaves the sprite as created, and Zero starts it at nothing for an
// intro animation to grow.
enum class Scale { Pos, None, Zero };

// One sprite of the layout. The loop in buildLayout creates it and stores the pointer in the
// member that slot points to.
struct Row {
    engine::Sprite** slot;
    const char* image;
    Parent parent;
    int z;
    // Relative to the parent, and it places the anchor point, not the centre, where the two
    // differ.
    engine::Vec2 position;
    Place place;
    Scale scale;
    engine::Vec2 anchor;
    bool hidden;
};

constexpr engine::Vec2 kCentre{0.5f, 0.5f};
// Where Play rests after its pop-in (design coordinates).
constexpr engine::Vec2 kPlayRest{714.17f, 265.16f};

}  // namespace

std::unique_ptr<engine::Scene> Main_Screen::scene() {
    return sceneWith<Main_Screen>();
}

std::unique_ptr<Main_Screen> Main_Screen::create() {
    return createLayer<Main_Screen>();
}

bool Main_Screen::init() {
    if (!Layer::init()) return false;
    setKeypadEnabled(true);
    setTouchEnabled(true);
    engine::context().audio().playEffect("Title.mp3", false);
    buildAmbience();
    buildLayout();
    startIdleAnimations();
    if (isIphone5) {
        setScaleX(0.85f);
        // Set after buildAmbience, so it replaces the POSX scale given there. With the layer's
        // 0.85 the width comes to 0.85 * 1.25 = 1.0625 of the picture's own.
        background->setScaleX(1.25f);
    }
    return true;
}

void Main_Screen::buildAmbience() {
    const auto win = engine::context().director().getWinSize();
    background = addChild(engine::Sprite::create("MainScreenBG.png"), 0);
    background->setPosition(win.width / 2.f, win.height / 2.f);
    background->setScale(POSX(), POSY());
    addBubbles(*background, POSX(), POSY());
    fishes = addFishes(*this, standardFishTable(), 0.7f * POSX(), 0.7f * POSY());
}

void Main_Screen::buildLayout() {
    buildMother(*this);
    // Later rows draw over earlier ones (and over her) at the same z.
    const Row rows[] = {
        {&playButton,
         "Main_Play.png",
         Parent::Layer,
         0,
         {714.17f, 400.f},
         Place::Design,
         Scale::Zero,
         {0.5f, 0.f},
         false},
        {&titlePanel,
         "Title_Panel.png",
         Parent::Layer,
         0,
         {727.63f, 830.f},
         Place::Design,
         Scale::Zero,
         {0.5f, 1.f},
         false},
        {&titleParts[0],
         "Title_part1.png",
         Parent::Panel,
         0,
         {271.98f, 252.97f},
         Place::Points,
         Scale::None,
         kCentre,
         false},
        {&titleParts[1],
         "Title_part2.png",
         Parent::Panel,
         0,
         {91.69f, 241.46f},
         Place::Points,
         Scale::None,
         kCentre,
         false},
        {&titleParts[2],
         "Title_part3.png",
         Parent::Panel,
         0,
         {387.25f, 83.22f},
         Place::Points,
         Scale::None,
         kCentre,
         false},
        {&titleParts[3],
         "Title_part4.png",
         Parent::Panel,
         0,
         {423.73f, 48.85f},
         Place::Points,
         Scale::None,
         kCentre,
         false},
        {&titleWordTidewyn,
         "Title_Tidewyn.png",
         Parent::Panel,
         0,
         {372.82f, 186.58f},
         Place::Points,
         Scale::None,
         {0.9f, 0.1f},
         false},
        {&titleWordVaskel,
         "Title_Vaskel.png",
         Parent::Panel,
         0,
         {75.8f, 140.7f},
         Place::Points,
         Scale::None,
         {0.1f, 0.3f},
         false},
        {&titleWordCheckup,
         "Title_Checkup.png",
         Parent::Panel,
         0,
         {211.02f, 66.77f},
         Place::Points,
         Scale::None,
         {0.5f, 0.3f},
         false},
        {&moreButton,
         "Main_More.png",
         Parent::Layer,
         0,
         {713.2f, -100.f},
         Place::Design,
         Scale::Pos,
         kCentre,
         false},
    };
    for (const Row& row : rows) {
        auto sprite = engine::Sprite::create(row.image);
        sprite->setAnchorPoint(row.anchor);
        sprite->setPosition(row.place == Place::Design ? designPoint(row.position.x, row.position.y)
                                                       : row.position);
        if (row.scale == Scale::Pos) sprite->setScale(POSX(), POSY());
        if (row.scale == Scale::Zero) sprite->setScale(0.f, 0.f);
        if (row.hidden) sprite->setVisible(false);
        // titlePanel is read anew for each row, so the panel's own row must stand before the first
        // Panel row; until then the pointer is null.
        engine::Node* parent = row.parent == Parent::Panel ? static_cast<engine::Node*>(titlePanel) : this;
        *row.slot = parent->addChild(std::move(sprite), row.z);
    }
}

void Main_Screen::startIdleAnimations() {
    const float px = POSX();
    const float py = POSY();
    const engine::Vec2 playRest = designPoint(kPlayRest.x, kPlayRest.y);

    startBreathingAndBlink();

    // A turn of 40 degrees in 0.4 s makes a full circle in 3.6 s. rotateBy is relative, so each
    // repeat carries on from the last angle; the next part turns the other way.
    titleParts[1]->runAction(repeatForever(rotateBy(0.4f, 40.f)));
    titleParts[2]->runAction(repeatForever(rotateBy(0.4f, -40.f)));

    // Each word squashes on its own beat: (node, delay, target X, target Y).
    const struct {
        engine::Sprite* word;
        float wait;
        float sx, sy;
    } words[] = {
        {titleWordTidewyn, 0.2f, 0.8f * px, py},
        {titleWordVaskel, 0.4f, 1.1f * px, py},
        {titleWordCheckup, 0.8f, px, 1.1f * py},
    };
    // The waits give loops of 2.6, 2.8 and 3.2 s (wait + 0.4 + 2), so the words keep drifting out
    // of step.
    for (const auto& w : words)
        w.word->runAction(repeatForever(
            sequence(delay(w.wait), scaleTo(0.2f, w.sx, w.sy), scaleTo(0.2f, px, py), delay(2.f))));

    // Play answers once its pop-in has ended and only the squash loop is left.
    const float x0 = playButton->getPositionX();
    // The pop-in ends at 1 + 0.4 = 1.4 s. Until then Play has two running actions, afterwards one.
    playButton->runAction(
        sequence(delay(1.f), spawn(easeElasticOut(scaleTo(0.4f, px, py), 0.4f), moveTo(0.4f, playRest))));
    // The first 2 s delay keeps this loop off the scale and position while the pop-in still drives
    // them. x0 was read before any move and equals the resting X, so the squash leans 20 design
    // units to the right and then returns. One round takes 3.8 s.
    playButton->runAction(repeatForever(sequence(
        delay(2.f), spawn(scaleTo(0.4f, px, 0.8f * py), moveTo(0.4f, {x0 + 20.f * px, kPlayRest.y * py})),
        spawn(scaleTo(0.4f, px, py), moveTo(0.4f, playRest)), delay(1.f))));

    // Unlike the buttons, the panel gets no endless loop, so its action count falls to zero after
    // 1.4 s. Its anchor is the top edge, so it unrolls downwards.
    titlePanel->runAction(sequence(delay(1.f), easeElasticOut(scaleTo(0.4f, px, py), 0.4f)));

    // More rises from below the screen and hops, done at 1 + 0.5 + 0.2 = 1.7 s, before the flip
    // loop makes its first move at 2 s.
    moreButton->runAction(
        sequence(delay(1.f), moveTo(0.5f, designPoint(713.2f, 168.78f)), jumpBy(0.2f, {0.f, 0.f}, 20.f, 2)));
    moreButton->runAction(repeatForever(sequence(delay(2.f), scaleTo(0.3f, -px, py), scaleTo(0.3f, px, py))));
}

// Runs as the last step of Play's flip, not directly on the tap.
void Main_Screen::gotoLevel() {
    engine::context().director().replaceScene(sceneAfter("Main_Screen"));
}

void Main_Screen::gotoMore() {
    mHelper::MoreApps();
}

// Only records the point; the buttons answer when the finger lifts.
void Main_Screen::onTouchesBegan(const std::vector<engine::Touch>& touches) {
    touchPoint = touchToNode(*this, touches);
}

void Main_Screen::onTouchesMoved(const std::vector<engine::Touch>& touches) {
    touchPoint = touchToGL(touches);
}

void Main_Screen::onTouchesEnded(const std::vector<engine::Touch>& touches) {
    touchPoint = touchToNode(*this, touches);
    engine::logDebug("Title_Part3->setPosition(ccp(POSX*%.2f,POSY*%.2f));", moreButton->getPositionX(),
                     moreButton->getPositionY());
    auto& audio = engine::context().audio();
    const float px = POSX();
    const float py = POSY();

    // The action counts are the buttons' "ready" flags: one action left means
    // the intro is over and only the idle loop runs.
    if (playButton->boundingBox().containsPoint(touchPoint) && playButton->numberOfRunningActions() == 1) {
        audio.playEffect("Button_Effect.mp3", false);
        // A second tap restarts the flip, so gotoLevel still runs only once.
        playButton->stopAllActions();
        // The stopped action may have left Play squashed or upside down, so the flip starts from
        // full size.
        playButton->setScale(px, py);
        // The scene change comes 0.2 + 0.2 + 0.2 = 0.6 s after the tap. The flip is now the only
        // action, so the count is 1 again and a second tap gets in here.
        playButton->runAction(sequence(scaleTo(0.2f, px, -py), scaleTo(0.2f, px, py), delay(0.2f),
                                       callFunc([this] { gotoLevel(); })));
    } else if (moreButton->boundingBox().containsPoint(touchPoint) &&
               moreButton->numberOfRunningActions() == 1) {
        audio.playEffect("Button.mp3", false);
        // The idle loop is left running, so the count is 2 for these 0.2 s and further taps are
        // ignored. Once the hop ends, More can be tapped again.
        moreButton->runAction(sequence(jumpBy(0.2f, {0.f, 0.f}, 20.f, 2), callFunc([this] { gotoMore(); })));
    } else if (titlePanel->boundingBox().containsPoint(touchPoint) &&
               titlePanel->numberOfRunningActions() == 0) {
        // The closing delay does nothing visible but keeps the count at 1, so taps cannot start
        // the title sound again for 0.4 + 0.4 + 1.25 = 2.05 s.
        titlePanel->runAction(sequence(scaleTo(0.4f, px, 0.8f * py), scaleTo(0.4f, px, py), delay(1.25f)));
        audio.playEffect("Title.mp3", false);
    }
}

void Main_Screen::onBackKey() {
    auto& audio = engine::context().audio();
    // Silences the title sound if it is still playing; it comes before the click so that the click
    // itself is heard.
    audio.stopAllEffects();
    audio.playEffect("Button.mp3", false);
    // The layer keeps its back key: the dialog may be dismissed and asked again.
    GameApplication::ExitPopUp();
}
