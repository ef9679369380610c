// CheckUp_View's set-up: the room, the mother, the table with its thumbs, the
// carried tools waiting invisible at zero scale, and the idle animations.
#include "game/activities/checkup/check_up_view.hpp"

#include "engine/audio/audio_engine.hpp"
#include "engine/core/context.hpp"
#include "engine/core/director.hpp"
#include "game/app/globals.hpp"
#include "game/app/layout.hpp"
#include "game/kit/layer_kit.hpp"
#include "game/kit/setting_pannel.hpp"

using engine::Vec2;
namespace act = engine::act;

namespace {

// Pos: (POSX, POSY). None: body children keep scale 1. Zero: invisible until
// picked up (both scales 0). ZeroX: X scale 0, Y scale POSY.
enum class Scale { Pos, None, Zero, ZeroX };

// One sprite to build. `slot` is the address of the member that receives the plain pointer; the
// parent node owns the sprite itself. The slot is typed for sprites, so the heart meter, a
// ProgressBar, cannot go through it and uses a null slot instead.
struct Row {
    engine::Sprite** slot;  // null: the heart meter, a bar over the image
    const char* image;
    bool onBody;  // a child of characterBody, placed in the body's own points
    float x, y;   // design coordinates
    Scale scale;
    int z;
    bool hidden;
};

// Sets the starting scale only. With ZeroX the height is already right, so a tool needs only its X
// scale raised to appear, while Zero needs both axes.
void applyScale(engine::Node& node, Scale scale) {
    switch (scale) {
        case Scale::Pos:
            node.setScale(POSX(), POSY());
            break;
        case Scale::None:
            break;
        case Scale::Zero:
            node.setScale(0.f);
            break;
        case Scale::ZeroX:
            node.setScale(0.f, POSY());
            break;
    }
}

}  // namespace

std::unique_ptr<engine::Scene> CheckUp_View::scene() {
    return sceneWith<CheckUp_View>();
}

std::unique_ptr<CheckUp_View> CheckUp_View::create() {
    return createLayer<CheckUp_View>();
}

bool CheckUp_View::init() {
    if (!Layer::init()) return false;
    auto& audio = engine::context().audio();
    // Silencing must come before the vocal starts, or it would cut the vocal off as well.
    audio.stopAllEffects();
    audio.playEffect("Checkupvocal.mp3");
    settingPanel = addChild(SettingPannel::create(), 100);
    // Entry i - 1 is the thumb of step i, so the order here must match toolHomes and
    // carriedSprite. The list has to be filled before buildLayout, because fadeInThumbs loops over
    // its size.
    thumbImageNames = {"ChackUp_table.png",
                       "ChackUp_ThermometerThumb.png",
                       "Thumb.png",
                       "ChackUp_stethoscope_thumb.png",
                       "ChackUp_Bp.png",
                       "ChackUp_Tube_Thumb.png",
                       "ChackUp_Scanerthumb.png"};
    setKeypadEnabled(true);
    setTouchEnabled(true);

    engine::Sprite* bgPart = buildAmbience();
    buildLayout();

    // The layer is narrowed to 0.85, which would pull the backdrop in from the sides. The 1.25
    // replaces the POSX scale on both background images, giving 0.85 * 1.25 = 1.0625 of the
    // image's own width. The overlay gets the same value so that it stays aligned with the
    // background.
    if (isIphone5) {
        setScaleX(0.85f);
        background->setScaleX(1.25f);
        bgPart->setScaleX(1.25f);
    }
    return true;
}

// The standard ambience with the check-up's departures: fish at 0.7, no waves
// on the background, the overlay the fish swim behind, bubbles on the layer.
// Returns the overlay.
engine::Sprite* CheckUp_View::buildAmbience() {
    const auto win = engine::context().director().getWinSize();
    auto bg = engine::Sprite::create("ChachUp_Bg.png");
    bg->setPosition(win.width / 2.f, win.height / 2.f);
    bg->setScale(POSX(), POSY());
    // The layer takes ownership here and `bg` is empty afterwards; use `background` from this
    // point on.
    background = addChild(std::move(bg));

    fishes = addFishes(*this, standardFishTable(), 0.7f * POSX(), 0.7f * POSY());

    auto part = engine::Sprite::create("bg_part.png");
    part->setPosition(win.width / 2.f, win.height / 2.f);
    part->setScale(POSX(), POSY());
    engine::Sprite* bgPart = addChild(std::move(part));

    addBubbles(*this, POSX(), POSY());
    return bgPart;
}

void CheckUp_View::buildLayout() {
    // On the examination chair, her hand resting on her lap.
    buildMother(*this, {"ChachUp_Chair.png", "Character_Hand1.png", {284.59f, 396.94f}, false});
    // Adds the rows in table order. characterBody is read as each row is added, so buildMother
    // must already have run.
    auto addRows = [this](std::initializer_list<Row> rows) {
        for (const Row& row : rows) {
            engine::Node* parent = row.onBody ? static_cast<engine::Node*>(characterBody) : this;
            auto sprite = engine::Sprite::create(row.image);
            sprite->setPosition(designPoint(row.x, row.y));
            sprite->setVisible(!row.hidden);
            // The bar takes over the sprite, so position and scale are applied again to the bar,
            // which is the node that joins the scene. The `continue` is required: below it the
            // moved-from sprite and the null slot would be dereferenced.
            if (!row.slot) {
                auto bar = engine::ProgressBar::create(std::move(sprite));
                bar->setPosition(designPoint(row.x, row.y));
                applyScale(*bar, row.scale);
                heartMeter = parent->addChild(std::move(bar), row.z);
                continue;
            }
            applyScale(*sprite, row.scale);
            *row.slot = parent->addChild(std::move(sprite), row.z);
        }
    };

    addRows({
        {&checkupTable, "ChachUp_Table.png", false, 698.28f, 268.16f, Scale::Pos, 0, false},
        {&monitor, "ChackUp_moniter.png", false, 703.83f, 543.34f, Scale::Pos, 0, false},
        {&panelBacks[0], "Panel_Back.png", false, 295.03f, 40.02f, Scale::Pos, 0, false},
        {&panelBacks[1], "Panel_Back.png", false, 561.06f, 40.02f, Scale::Pos, 0, false},
        {&panelBacks[2], "Panel_Back.png", false, 811.66f, 40.02f, Scale::Pos, 0, false},
    });

    startBreathingAndBlink();
    // Must be set before fadeInThumbs, which uses it to choose the thumb that lights up.
    currentStep = 1;
    const Vec2 homes[] = {{547.99f, 391.94f}, {669.26f, 387.89f}, {769.62f, 368.92f}, {276.43f, 127.84f},
                          {553.02f, 136.35f}, {859.44f, 426.32f}, {792.64f, 137.81f}};
    // Shifts from the zero-based table to step numbers: toolHomes[1] comes from homes[0], (547.99,
    // 391.94). kLastStep must not exceed the seven entries in the table.
    for (int i = 1; i <= kLastStep; ++i) toolHomes[i] = designPoint(homes[i - 1].x, homes[i - 1].y);

    // The thumbs go in at z 3, between the panel backs at 0 and the panel fronts at 4, so tools 4,
    // 5 and 7, whose homes lie at the three panels, appear to stand inside them.
    fadeInThumbs();

    addRows({
        {&thermometer, "ChackUp_Big_blank.png", false, 561.06f, 40.02f, Scale::Zero, 15, false},
        {&panelFronts[0], "Panel_front.png", false, 295.03f, 40.02f, Scale::Pos, 4, false},
        {&panelFronts[1], "Panel_front.png", false, 561.06f, 40.02f, Scale::Pos, 4, false},
        {&panelFronts[2], "Panel_front.png", false, 811.66f, 40.02f, Scale::Pos, 4, false},
        {&brush, "Brush_1.png", false, 206.39f, 649.97f, Scale::Pos, -4, false},
        {&targetGlow, "hint.png", false, 206.39f, 649.97f, Scale::Pos, 10, true},
        {&handHint, "indication.png", false, 447.99f, 391.94f, Scale::Pos, 10, true},
        {&tapeBand, "use2.png", false, 383.76f, 329.04f, Scale::Zero, 10, false},
        {&tapeCase, "use1.png", false, 386.68f, 354.98f, Scale::ZeroX, 10, false},
        {&bellyCream, "ChackUp_Cream_1.png", true, 492.73f, 469.59f, Scale::Zero, 10, false},
        {&creamTube, "ChackUp_Use.png", false, 398.67f, 445.28f, Scale::ZeroX, 10, false},
        {&scanArea, "ChackUp_Cream_1.png", false, 317.28f, 404.91f, Scale::Pos, 10, true},
        {&stethoscope, "ChackUp_Stethoscope.png", false, 169.1f, 422.83f, Scale::ZeroX, 10, false},
        {nullptr, "ChackUp_Heart.png", false, 705.58f, 553.59f, Scale::Pos, 10, false},
        {&heartOutline, "ChackUp_Heart_blank.png", false, 705.58f, 553.59f, Scale::Pos, 10, true},
        {&bpCuff, "Bp_Checkup1.png", false, 88.68f, 417.4f, Scale::ZeroX, 10, false},
        {&scanner, "ChackUp_Scaner.png", false, 88.68f, 417.4f, Scale::ZeroX, 10, false},
        {&creamHand, "ChackUp_Hand.png", false, 329.28f, 352.95f, Scale::Pos, 10, true},
        {&monitorScreen, "ChackUp_moniterbg.png", false, 703.64f, 551.64f, Scale::Pos, 10, false},
        {&monitorBaby, "ChackUp_moniterbaby.png", false, 712.23f, 531.13f, Scale::Pos, 10, false},
    });

    spinTargetGlow(*targetGlow);
    handHint->setAnchorPoint({0.1f, 0.4f});
    tapeBand->setRotation(90.f);
    // The band grows out of its right end, first upward, later to the left.
    tapeBand->setAnchorPoint({1.f, 0.5f});
    tapeCase->setRotation(-90.f);
    bellyCream->setAnchorPoint({0.7f, 0.7f});
    // Anchored at the bottom and changing only in height, the meter fills upward; at 0 percent it
    // shows nothing.
    heartMeter->setMidpoint({0.f, 0.f});
    heartMeter->setBarChangeRate({0.f, 1.f});
    heartMeter->setPercentage(0.f);
    // The screen and the baby are built visible and at full scale, so opacity alone hides them;
    // only raising it brings them into view.
    monitorScreen->setOpacity(0);
    monitorBaby->setOpacity(0);
}

// The thumbs fade in one after another, dimmed; then the first tool lights up
// and the hand points at it (about 1.7 s). A thumb still fading takes no touch.
void CheckUp_View::fadeInThumbs() {
    for (int i = 1; i <= static_cast<int>(thumbImageNames.size()); ++i) {
        auto thumb = engine::Sprite::create(thumbImageNames[size_t(i - 1)]);
        thumb->setScale(POSX(), POSY());
        thumb->setOpacity(0);
        thumb->setPosition(toolHomes[i]);
        toolThumbs[i] = addChild(std::move(thumb), 3);
        // The starts are staggered by step number: thumb 1 begins at 0.2 s and thumb 7 at 1.4 s.
        toolThumbs[i]->runAction(
            act::sequence(act::delay(0.2f * static_cast<float>(i)), act::fadeTo(kThumbFadeSeconds, 180)));
    }
    // Runs alongside the fade already started on the same thumb, so a change to the stagger or to
    // kThumbFadeSeconds has to be checked against the 1.6 s here.
    toolThumbs[currentStep]->runAction(lightUpThen(1.6f, [this] { HandIndication(); }));
}

// In step 1 the thumb itself is carried, while the later steps have a separate sprite. Step 3
// gives the tape's case, not its band. A step outside 1 to 7 gives null, so callers must check.
engine::Sprite* CheckUp_View::carriedSprite(int step) const {
    switch (step) {
        case 1:
            return toolThumbs[1];
        case 2:
            return thermometer;
        case 3:
            return tapeCase;
        case 4:
            return stethoscope;
        case 5:
            return bpCuff;
        case 6:
            return creamTube;
        case 7:
            return scanner;
        default:
            return nullptr;
    }
}

// Unlike carriedSprite, this clamps the step: 0 gives the first target and anything past kLastStep
// gives the last. Step 1's point is also where the brush and targetGlow are built, so those rows
// must change with it. Steps 6 and 7 share one point.
Vec2 CheckUp_View::targetOf(int step) {
    static constexpr Vec2 kTargets[] = {{206.39f, 649.97f}, {253.41f, 546.13f}, {382.62f, 392.43f},
                                        {264.f, 513.f},     {125.65f, 430.37f}, {332.85f, 407.35f},
                                        {332.85f, 407.35f}};
    const int i = step < 1 ? 1 : step > kLastStep ? kLastStep : step;
    return designPoint(kTargets[i - 1].x, kTargets[i - 1].y);
}

unsigned CheckUp_View::PlaySound() {
    // The leading :: is needed, since the member of the same name hides the free function.
    return ::PlaySound(praiseEffectId);
}

void CheckUp_View::onExit() {
    // Called whether or not a scan is under way, because the sound plays in the audio engine and
    // does not end just because this layer leaves.
    scanSoundOff();
    Layer::onExit();
}

void CheckUp_View::onBackKey() {
    activityBackKey(*this);
}
