/*
 * Checks the settings row that an activity carries: where it sits, how it opens and closes, its
 * sound and music switches, sharing a picture and leaving for the level selection. Each test
 * builds a harness, start puts a scene with the panel on it, and tapItem sends real touches
 * through the panel's menu, so claiming and refusing touches is covered too. The sound and music
 * switches are globals that a panel takes over when it is created; they have to be set before the
 * scene starts. The host and panel pointers belong to the latest scene and are fetched again after
 * a change.
 */
#include "game/kit/setting_pannel.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/core/director.hpp"
#include "engine/image/image_codec.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/render_texture.hpp"
#include "engine/scene/sprite.hpp"
#include "game/activities/colouring/playarea.hpp"
#include "game/app/globals.hpp"
#include "game/app/layout.hpp"
#include "game/kit/layer_kit.hpp"
#include "game/screens/level_screen.hpp"
#include "tests/game/game_harness.hpp"

namespace {

using engine::Vec2;
// Marks the scene the host tries to move to, so a test can tell it from the level selection.
constexpr int kElsewhereTag = 4242;

// Plays an activity's role: a background, the panel at z 100, and a timer of
// its own that may try to leave the scene (as an activity's last turn does).
class PanelHost : public engine::Layer {
public:
    static std::unique_ptr<PanelHost> create() { return createLayer<PanelHost>(); }
    static std::unique_ptr<engine::Scene> scene() { return sceneWith<PanelHost>(); }
    static std::unique_ptr<engine::Scene> elsewhere() {
        auto s = engine::Scene::create();
        s->setTag(kElsewhereTag);
        return s;
    }

    bool init() override {
        if (!Layer::init()) return false;
        // Lets the host receive the touches that the panel's menu does not claim; touchesSeen
        // counts them.
        setTouchEnabled(true);
        auto bg = engine::Sprite::create("Minigame_bg.png");
        bg->setPosition(512.f, 384.f);
        background = addChild(std::move(bg));
        panel = addChild(SettingPannel::create(), 100);
        return true;
    }
    void onTouchesBegan(const std::vector<engine::Touch>&) override { ++touchesSeen; }
    void moveOn() { moveOnAccepted = engine::context().director().replaceScene(&PanelHost::elsewhere); }

    SettingPannel* panel = nullptr;
    engine::Sprite* background = nullptr;
    int touchesSeen = 0;
    // -1 means moveOn has not run, 0 that the director refused the change and 1 that it accepted.
    int moveOnAccepted = -1;
};

// What a test expects of one item in the row. The item is a pointer to member because each scene
// has a new panel. The distance is a quarter of the way the item travels, and the delay is the
// number of seconds before it shows.
struct Row {
    const char* name;
    engine::MenuItemImage* SettingPannel::*item;
    float distance;
    float delay;
};
// Listed from the farthest item to the nearest, which is also the order in which they appear.
const Row kRow[] = {{"share", &SettingPannel::shareItem, 87.f, 0.05f},
                    {"music", &SettingPannel::musicItem, 66.f, 0.1f},
                    {"sound", &SettingPannel::soundItem, 44.f, 0.15f},
                    {"level", &SettingPannel::levelItem, 22.f, 0.2f}};

class SettingPannelTest : public ::testing::Test {
protected:
    // The switches outlive scenes, so every test starts and leaves them on.
    void SetUp() override {
        SoundOnOff = 0;
        MusicOnOff = 0;
    }
    void TearDown() override { SetUp(); }
    // Replaces the running scene, runs the frame that makes the change take effect and only then
    // looks up the new layer. It can be called again on the same harness to enter the next
    // activity.
    void start(GameHarness& g) {
        ASSERT_TRUE(g.director().replaceScene(&PanelHost::scene));
        g.tick();
        host = g.layer<PanelHost>();
        ASSERT_NE(host, nullptr);
        panel = host->panel;
    }
    void tapItem(GameHarness& g, engine::MenuItemImage* item) {
        // Item positions are in the menu's space, so the menu does the conversion to a view point.
        g.tap(g.viewOf(*panel->settingMenu, item->getPosition()));
    }
    Vec2 openPosition(const Row& r) const {
        // With POSX at 1 the level item ends 4 * 22 = 88 to the right of the button and share 4 *
        // 87 = 348.
        return panel->settingButton->getPosition() + Vec2{4.f * r.distance * POSX(), 0.f};
    }

    PanelHost* host = nullptr;
    SettingPannel* panel = nullptr;
};

void expectNear(Vec2 a, Vec2 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3) << what;
}

TEST_F(SettingPannelTest, SettingButtonPlacementFollowsOrientationAndWideScreen) {
    // A square window tells the two factor sets apart: the positions and hops
    // follow POSX / POSY (1 and 1), the scales the class copies (4/3 and 1).
    struct Case {
        engine::Size window;
        bool wide;
        Vec2 expected;
        float scaleX, scaleY;
    };
    const Case cases[] = {{{1024, 768}, true, {-555, 310}, 0.8f, 0.8f},
                          {{1024, 768}, false, {-440, 310}, 0.8f, 0.8f},
                          {{768, 1024}, true, {-320, 580}, 0.8f, 0.8f},
                          {{768, 1024}, false, {-320, 440}, 0.8f, 0.8f},
                          {{1024, 1024}, false, {-320, 440}, 0.8f * 4.f / 3.f, 0.8f}};
    for (const Case& c : cases) {
        GameHarness::Options o;
        o.window = c.window;
        GameHarness g(o);
        const bool saved = isIphone5;
        // The flag is read while the panel is being built, so it is set just around start and put
        // back at once for the tests that follow.
        isIphone5 = c.wide;
        start(g);
        isIphone5 = saved;
        SCOPED_TRACE(testing::Message() << c.window.width << "x" << c.window.height << " wide " << c.wide);
        // The comparison is strict, so the square window counts as portrait and shares the button
        // position of the tall one.
        EXPECT_EQ(panel->isLandscape, c.window.width > c.window.height);
        expectNear(panel->settingButton->getPosition(), c.expected, "setting button");
        // The menu sits in the middle of the window and the items are placed relative to it, which
        // is why the expected x values are negative.
        expectNear(panel->settingMenu->getPosition(), {c.window.width / 2, c.window.height / 2}, "menu");
        EXPECT_TRUE(panel->settingButton->isVisible());
        EXPECT_TRUE(panel->settingButton->isEnabled());
        EXPECT_FLOAT_EQ(panel->settingButton->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(panel->settingButton->getScaleY(), c.scaleY);
        for (engine::MenuItemImage* item :
             {panel->levelItem, panel->soundItem, panel->musicItem, panel->shareItem, panel->homeItem}) {
            EXPECT_FALSE(item->isVisible());
            EXPECT_FALSE(item->isEnabled());
            // A closed row is a pile of hidden, disabled items on top of the button. Being
            // disabled keeps them from taking the button's taps.
            expectNear(item->getPosition(), c.expected, "item starts on the button");
            EXPECT_FLOAT_EQ(item->getScaleX(), c.scaleX);
            EXPECT_FLOAT_EQ(item->getScaleY(), c.scaleY);
        }
        const std::map<int, engine::MenuItemImage*> tags{
            {1001, panel->settingButton}, {1002, panel->levelItem}, {1003, panel->soundItem},
            {1004, panel->shareItem},     {1005, panel->musicItem}, {1006, panel->homeItem}};
        for (auto [tag, item] : tags) EXPECT_EQ(item->getTag(), tag);
        // Opens the row from code, without a tap, and must reach the same places in each
        // orientation.
        panel->OpenSettingPanel();
        g.advance(1.0);
        for (const Row& r : kRow) expectNear((panel->*r.item)->getPosition(), openPosition(r), r.name);
    }
}

TEST_F(SettingPannelTest, RowHopsOutAndBackOnTheSettingButton) {
    GameHarness g;
    start(g);
    tapItem(g, panel->settingButton);
    EXPECT_EQ(panel->isOpen, 1);
    // Items are enabled with the tap but become visible one by one, so the two states differ
    // during the hop.
    for (const Row& r : kRow) EXPECT_TRUE((panel->*r.item)->isEnabled()) << r.name << " enabled at once";

    // Each item shows after its own delay: at 0.12 s share and music are out, sound and level not yet.
    g.advance(0.12);
    for (const Row& r : kRow)
        EXPECT_EQ((panel->*r.item)->isVisible(), r.delay < 0.12f) << r.name << " at 0.12 s";

    g.advance(0.9);
    for (const Row& r : kRow) {
        SCOPED_TRACE(r.name);
        EXPECT_TRUE((panel->*r.item)->isVisible());
        expectNear((panel->*r.item)->getPosition(), openPosition(r), "out");
        // No action may linger on an item. One left on sound, share or music would make the button
        // ignore the next tap.
        EXPECT_EQ((panel->*r.item)->numberOfRunningActions(), 0u);
    }

    tapItem(g, panel->settingButton);
    EXPECT_EQ(panel->isOpen, 0);
    // Closing disables the items before they move, so a tap cannot hit one on its way back; they
    // are hidden only when they arrive, between 0.5 s and 1 s later.
    for (const Row& r : kRow) EXPECT_FALSE((panel->*r.item)->isEnabled()) << r.name << " disabled at once";
    g.advance(0.5);
    for (const Row& r : kRow) EXPECT_TRUE((panel->*r.item)->isVisible()) << r.name << " still hopping back";
    g.advance(0.5);
    for (const Row& r : kRow) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE((panel->*r.item)->isVisible());
        expectNear((panel->*r.item)->getPosition(), panel->settingButton->getPosition(), "back");
    }
    // One click for each accepted tap: opening and closing.
    EXPECT_EQ(g.audio().countPlays("Button.mp3"), 2u);
}

TEST_F(SettingPannelTest, MenuClaimsTouchesOnVisibleEnabledItemsOnly) {
    GameHarness g;
    start(g);
    tapItem(g, panel->settingButton);
    EXPECT_EQ(host->touchesSeen, 0);
    g.advance(1.0);
    // Remembered while the row is open, since closing moves the item back to the button.
    const Vec2 levelOut = panel->levelItem->getPosition();
    tapItem(g, panel->musicItem);
    EXPECT_EQ(host->touchesSeen, 0);
    // Leaves time for an action started by the tap on music to end, as the setting button ignores
    // taps while music is busy.
    g.advance(0.5);
    tapItem(g, panel->settingButton);
    g.advance(1.0);
    // The row is back and hidden: its old place belongs to the activity again.
    g.tap(g.viewOf(*panel->settingMenu, levelOut));
    EXPECT_EQ(host->touchesSeen, 1);
}

TEST_F(SettingPannelTest, TapsWaitWhileButtonSoundShareOrMusicRunAnAction) {
    struct Case {
        engine::MenuItemImage* SettingPannel::*busy;
        bool ignored;
    };
    // The level item is the exception. The panel opened from code keeps pulses running on it, so
    // if it counted as busy, that row could not be closed any more.
    const Case cases[] = {{&SettingPannel::settingButton, true},
                          {&SettingPannel::soundItem, true},
                          {&SettingPannel::shareItem, true},
                          {&SettingPannel::musicItem, true},
                          {&SettingPannel::levelItem, false}};
    for (const Case& c : cases) {
        GameHarness g;
        start(g);
        (panel->*c.busy)->runAction(engine::act::delay(5.f));
        // The 5 s delay changes nothing on screen; it only makes the item count as busy during the
        // tap.
        g.tick();
        tapItem(g, panel->settingButton);
        SCOPED_TRACE((panel->*c.busy)->getTag());
        EXPECT_EQ(panel->isOpen, c.ignored ? 0 : 1);
        // An ignored tap is silent as well, so the click tells the player whether it was taken.
        EXPECT_EQ(g.audio().countPlays("Button.mp3"), c.ignored ? 0u : 1u);
    }
    // The hop itself keeps sound, share and music busy: a second tap 0.5 s
    // after opening (the button's own pulse is over) is still ignored.
    GameHarness g;
    start(g);
    tapItem(g, panel->settingButton);
    g.advance(0.5);
    tapItem(g, panel->settingButton);
    EXPECT_EQ(panel->isOpen, 1);
}

TEST_F(SettingPannelTest, SwitchesSwapImagesAndVolumes) {
    GameHarness g;
    start(g);
    EXPECT_FLOAT_EQ(g.audio().getEffectsVolume(), 1.f);
    EXPECT_FLOAT_EQ(g.audio().getBackgroundMusicVolume(), 0.2f) << "entering an activity with music on";
    tapItem(g, panel->settingButton);
    g.advance(1.0);

    // One tap and the state it must leave. The globals count the other way round from what one may
    // expect: 0 is on and 1 is off.
    struct Step {
        engine::MenuItemImage* SettingPannel::*item;
        int* global;
        int expectedGlobal;
        const char* image;
        float effects, music;
    };
    // The steps build on each other. Toggling sound leaves music at its entry volume of 0.2, while
    // switching music off and on again brings it back at 0.4.
    const Step steps[] = {{&SettingPannel::soundItem, &SoundOnOff, 1, "Mute.png", 0.f, 0.2f},
                          {&SettingPannel::soundItem, &SoundOnOff, 0, "Sound.png", 1.f, 0.2f},
                          {&SettingPannel::musicItem, &MusicOnOff, 1, "Music_off.png", 1.f, 0.f},
                          {&SettingPannel::musicItem, &MusicOnOff, 0, "Music_on.png", 1.f, 0.4f}};
    for (const Step& s : steps) {
        engine::MenuItemImage* item = panel->*s.item;
        tapItem(g, item);
        SCOPED_TRACE(s.image);
        EXPECT_EQ(*s.global, s.expectedGlobal);
        EXPECT_EQ(item->getNormalImage()->getImageName(), s.image);
        // The pressed image has to change together with the normal one, or a press would flash the
        // old state.
        EXPECT_EQ(item->getSelectedImage()->getImageName(), s.image);
        EXPECT_FLOAT_EQ(g.audio().getEffectsVolume(), s.effects);
        EXPECT_FLOAT_EQ(g.audio().getBackgroundMusicVolume(), s.music);
        g.advance(0.4);
    }

    // The next activity with music on sets 0.2 again; with both off it shows the off images.
    start(g);
    EXPECT_FLOAT_EQ(g.audio().getBackgroundMusicVolume(), 0.2f);
    // Set before the scene starts, because the new panel picks its images and volumes from the
    // globals.
    SoundOnOff = 1;
    MusicOnOff = 1;
    start(g);
    EXPECT_FLOAT_EQ(g.audio().getEffectsVolume(), 0.f);
    EXPECT_FLOAT_EQ(g.audio().getBackgroundMusicVolume(), 0.f);
    EXPECT_EQ(panel->soundItem->getNormalImage()->getImageName(), "Mute.png");
    EXPECT_EQ(panel->musicItem->getNormalImage()->getImageName(), "Music_off.png");
}

TEST_F(SettingPannelTest, StartedMutedBothSwitchesAreOffEverywhereAndTheRowTurnsThemOn) {
    GameHarness::Options o;
    o.soundsOff = true;
    GameHarness g(o);
    // SetUp left both switches at 0, so a 1 here comes from starting the application muted.
    EXPECT_EQ(SoundOnOff, 1);
    EXPECT_EQ(MusicOnOff, 1);
    EXPECT_TRUE(g.audio().isBackgroundMusicPlaying()) << "the tune runs, silent, as when switched off";
    EXPECT_FLOAT_EQ(g.audio().getBackgroundMusicVolume(), 0.f);
    EXPECT_FLOAT_EQ(g.audio().getEffectsVolume(), 0.f);

    // An activity's row shows both off and keeps them silent.
    ASSERT_TRUE(g.director().replaceScene(&Playarea::scene));
    g.tick();
    auto* book = g.layer<Playarea>();
    ASSERT_NE(book, nullptr);
    // This panel belongs to a real activity and not to PanelHost. tapItem works on it because it
    // goes through panel and never touches host.
    panel = book->settingPanel;
    EXPECT_EQ(panel->soundItem->getNormalImage()->getImageName(), "Mute.png");
    EXPECT_EQ(panel->musicItem->getNormalImage()->getImageName(), "Music_off.png");
    EXPECT_FLOAT_EQ(g.audio().getEffectsVolume(), 0.f);
    EXPECT_FLOAT_EQ(g.audio().getBackgroundMusicVolume(), 0.f);

    tapItem(g, panel->settingButton);
    g.advance(1.0);
    tapItem(g, panel->soundItem);
    EXPECT_EQ(SoundOnOff, 0);
    EXPECT_EQ(panel->soundItem->getNormalImage()->getImageName(), "Sound.png");
    EXPECT_FLOAT_EQ(g.audio().getEffectsVolume(), 1.f);
    g.advance(0.4);
    tapItem(g, panel->musicItem);
    EXPECT_EQ(MusicOnOff, 0);
    // Switching music on by hand gives 0.4, not the 0.2 of entering an activity with music on.
    EXPECT_FLOAT_EQ(g.audio().getBackgroundMusicVolume(), 0.4f);
}

// A render device whose canvases remember which images were drawn into them.
class SpyTarget : public engine::RecordingRenderTarget {
public:
    // The list of names belongs to the device and is shared by its canvases, so it can still be
    // read once a canvas is gone.
    SpyTarget(int w, int h, std::vector<std::string>& drawn) : RecordingRenderTarget(w, h), drawn_(drawn) {}
    void end() override {
        // Notes the texture name of each draw, or an empty name for a draw without a texture,
        // before the base class ends the pass.
        for (const auto& d : draws()) drawn_.push_back(d.texture ? d.texture->name() : "");
        RecordingRenderTarget::end();
    }

private:
    std::vector<std::string>& drawn_;
};
// Hands out spying canvases and records the size of each one asked for. Canvases keep a reference
// to drawn, so the device must outlive them.
class SpyDevice : public engine::RenderDevice {
public:
    std::unique_ptr<engine::RenderTarget> createRenderTarget(int w, int h) override {
        sizes.push_back({float(w), float(h)});
        return std::make_unique<SpyTarget>(w, h, drawn);
    }
    std::vector<std::string> drawn;
    std::vector<engine::Size> sizes;
};

TEST_F(SettingPannelTest, ShareSavesTheActivityWithoutTheRowThenCallsTheHost) {
    GameHarness g;
    SpyDevice device;
    g.context().setRenderDevice(&device);
    const std::string path = g.writableDir() + "/" + SettingPannel::kPictureName;
    bool fileWasThere = false;
    // The handler looks for the file at the moment it is called, which proves the order: the
    // picture is written first and the host called afterwards.
    g.context().host().registerService("ShowShareDailog",
                                       [&] { fileWasThere = std::filesystem::exists(path); });
    start(g);
    tapItem(g, panel->settingButton);
    g.advance(1.0);
    tapItem(g, panel->shareItem);
    // The device is destroyed before the harness, being declared after it, so the context must let
    // go of the pointer here.
    g.context().setRenderDevice(nullptr);

    // One share makes exactly one canvas, as large as the window.
    ASSERT_EQ(device.sizes.size(), 1u);
    EXPECT_EQ(device.sizes[0], engine::Size(1024, 768));
    auto drew = [&](const std::string& name) {
        return std::count(device.drawn.begin(), device.drawn.end(), name) > 0;
    };
    EXPECT_TRUE(drew("Minigame_bg.png"));
    for (const char* image : {"Setting.png", "Level.png", "Sound.png", "Music_on.png", "Share.png"})
        EXPECT_FALSE(drew(image)) << image;
    // The row is left out of the picture but must be back on screen once the picture is taken.
    EXPECT_TRUE(panel->settingMenu->isVisible());

    engine::RgbaImage picture;
    ASSERT_TRUE(engine::decodeImage(path, picture));
    EXPECT_EQ(picture.width, 1024);
    EXPECT_EQ(picture.height, 768);
    std::ifstream in(path, std::ios::binary);
    unsigned char magic[3] = {};
    // A JPEG file begins with the bytes FF D8, while a PNG begins with 89, so the first two bytes
    // settle the format whatever the name says.
    in.read(reinterpret_cast<char*>(magic), 3);
    EXPECT_EQ(magic[0], 0xFF);
    EXPECT_EQ(magic[1], 0xD8) << "JPEG inside despite the .png name";
    EXPECT_TRUE(fileWasThere);
    EXPECT_EQ(g.hostCallCount("ShowShareDailog"), 1u);
}

// The end of an activity can open the panel more than once. The second call comes before any frame
// has run and must leave the row open, at the same places.
TEST_F(SettingPannelTest, EndPanelTwiceAddsSecondPulseAndSettingStillCloses) {
    GameHarness g;
    start(g);
    panel->OpenSettingPanel();
    panel->OpenSettingPanel();
    EXPECT_EQ(g.audio().countPlays("thankyou.mp3"), 2u);
    EXPECT_EQ(panel->isOpen, 1);
    g.advance(1.0);
    for (const Row& r : kRow) {
        EXPECT_TRUE((panel->*r.item)->isVisible()) << r.name;
        EXPECT_TRUE((panel->*r.item)->isEnabled()) << r.name;
        expectNear((panel->*r.item)->getPosition(), openPosition(r), r.name);
    }
    // After 1 s the hop is over, so what still runs on the level item is one pulse from each call.
    EXPECT_EQ(panel->levelItem->numberOfRunningActions(), 2u) << "two attention pulses";

    tapItem(g, panel->settingButton);
    EXPECT_EQ(panel->isOpen, 0);
    g.advance(1.0);
    for (const Row& r : kRow) EXPECT_FALSE((panel->*r.item)->isVisible()) << r.name;
    // Closing has to stop both pulses, however many were added, and the scale must return to 0.8
    // and not stay where a pulse had brought it.
    EXPECT_EQ(panel->levelItem->numberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(panel->levelItem->getScale(), 0.8f);
}

TEST_F(SettingPannelTest, EndPanelRightAfterClosingLeavesTheRowOpen) {
    GameHarness g;
    start(g);
    tapItem(g, panel->settingButton);
    g.advance(1.0);
    tapItem(g, panel->settingButton);
    // Halfway through the closing hop, when the items are still visible and moving back.
    g.advance(0.5);
    panel->OpenSettingPanel();
    // Long enough for the old closing hop to have ended. If it were still running, it would hide
    // the items at its end although the row had been opened again.
    g.advance(1.5);
    for (const Row& r : kRow) {
        SCOPED_TRACE(r.name);
        EXPECT_TRUE((panel->*r.item)->isVisible());
        EXPECT_TRUE((panel->*r.item)->isEnabled());
        expectNear((panel->*r.item)->getPosition(), openPosition(r), "out");
    }
}

TEST_F(SettingPannelTest, LevelFadesToLevelsAndTheActivityCannotOverrule) {
    GameHarness g;
    start(g);
    tapItem(g, panel->settingButton);
    g.advance(1.0);
    g.audio().clear();
    tapItem(g, panel->levelItem);
    // Timed to fall inside the fade that the level tap has just started.
    host->scheduleOnce(&PanelHost::moveOn, 0.4f);
    EXPECT_EQ(g.audio().countPlays("Button.mp3"), 2u);
    ASSERT_FALSE(g.audio().calls().empty());
    // The log was cleared after the row opened, so both clicks come from the level tap. With
    // stopAllEffects as the second call, at least one click follows it and is not cut off.
    EXPECT_EQ(g.audio().calls()[1].what, "stopAllEffects");
    g.advance(0.5);
    EXPECT_EQ(host->moveOnAccepted, 0) << "the activity's own change is refused during the fade";
    g.advance(1.0);
    EXPECT_NE(g.layer<Level_Screen>(), nullptr);
    // Waits well past the fade, so a late change by the activity would show up here as the wrong
    // scene.
    g.advance(3.0);
    EXPECT_NE(g.layer<Level_Screen>(), nullptr);
    EXPECT_NE(g.scene()->getTag(), kElsewhereTag);
}

TEST_F(SettingPannelTest, LevelDiscardsEveryPushedScene) {
    GameHarness g;
    start(g);
    ASSERT_TRUE(g.director().pushScene(&PanelHost::scene));
    g.tick();
    ASSERT_TRUE(g.director().pushScene(&PanelHost::scene));
    g.tick();
    ASSERT_EQ(g.director().sceneStackDepth(), 3u);
    // The pointer set by start belongs to the bottom scene; the taps must go to the panel of the
    // scene on top.
    panel = g.layer<PanelHost>()->panel;
    tapItem(g, panel->settingButton);
    g.advance(1.0);
    tapItem(g, panel->levelItem);
    g.advance(1.2);
    EXPECT_NE(g.layer<Level_Screen>(), nullptr);
    // The two pushed scenes and the one below them are gone, so nothing is left to return to from
    // the level selection.
    EXPECT_EQ(g.director().sceneStackDepth(), 1u);
}
}  // namespace
