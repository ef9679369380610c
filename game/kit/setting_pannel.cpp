/*
 * Runs the settings row laid over an activity: a button from which the items hop out and back, and
 * the work behind each item. init builds the items on top of one another at the button's place,
 * and their presses all arrive in menuItemFunction, which tells them apart by tag. isOpen says
 * which way the next hop goes and must change together with hopOut and hopBack. SoundOnOff and
 * MusicOnOff live outside the panel, so init applies them again to every new one.
 */
#include "game/kit/setting_pannel.hpp"

#include "engine/audio/audio_engine.hpp"
#include "engine/base/log.hpp"
#include "engine/core/context.hpp"
#include "engine/core/director.hpp"
#include "engine/render/render_device.hpp"
#include "engine/scene/render_texture.hpp"
#include "engine/scene/sprite.hpp"
#include "game/app/globals.hpp"
#include "game/app/layout.hpp"
#include "game/app/m_helper.hpp"
#include "game/app/scene_registry.hpp"
#include "game/kit/layer_kit.hpp"

using engine::Vec2;
namespace act = engine::act;

namespace {

enum Tag { kSetting = 1001, kLevel = 1002, kSound = 1003, kShare = 1004, kMusic = 1005, kHome = 1006 };

engine::AudioEngine& audio() {
    return engine::context().audio();
}

// Twice a jump up then a jump down, each d design units along x: a hop
// carries the item 4·d.
engine::ActionPtr hopJumps(float d) {
    // The sign of d gives the direction: hopBack passes the negated distance and so retraces the
    // same length. The four jumps take 0.8 s together.
    const Vec2 step{d * POSX(), 0.f};
    const float h = 25.f * POSY();
    return act::sequence(act::jumpBy(0.2f, step, h, 1), act::jumpBy(0.2f, step, -h, 1),
                         act::jumpBy(0.2f, step, h, 1), act::jumpBy(0.2f, step, -h, 1));
}

}  // namespace

std::unique_ptr<SettingPannel> SettingPannel::create() {
    return createLayer<SettingPannel>();
}

// The item pointers must be stored before setImages and setRowEnabled use them. Returning false
// makes createLayer drop the panel and give null.
bool SettingPannel::init() {
    if (!Layer::init()) return false;
    setTouchEnabled(true);

    const LayoutScales scales = readLayoutScales();
    winSize = scales.winSize;
    layoutScaleX = scales.layoutScaleX;
    layoutScaleY = scales.layoutScaleY;
    isLandscape = winSize.width > winSize.height;

    Vec2 buttonPos;
    // A square window counts as portrait, because isLandscape needs the width to be strictly
    // greater.
    if (isLandscape)
        buttonPos = isIphone5 ? designPoint(-555.f, 310.f) : designPoint(-440.f, 310.f);
    else
        buttonPos = isIphone5 ? designPoint(-320.f, 580.f) : designPoint(-320.f, 440.f);

    auto makeItem = [this, &buttonPos](const char* image, int tag, bool hidden) {
        auto item = engine::MenuItemImage::create(
            image, image, [this](engine::MenuItem* sender) { menuItemFunction(sender); });
        item->setTag(tag);
        item->setPosition(buttonPos);
        item->setScale(0.8f * layoutScaleX, 0.8f * layoutScaleY);
        item->setVisible(!hidden);
        return item;
    };
    auto setting = makeItem("Setting.png", kSetting, false);
    auto level = makeItem("Level.png", kLevel, true);
    auto sound = makeItem("Sound.png", kSound, true);
    auto music = makeItem("Music_on.png", kMusic, true);
    auto share = makeItem("Share.png", kShare, true);
    auto home = makeItem("Home.png", kHome, true);

    auto menu = engine::Menu::create();
    levelItem = menu->addChild(std::move(level));
    soundItem = menu->addChild(std::move(sound));
    musicItem = menu->addChild(std::move(music));
    shareItem = menu->addChild(std::move(share));
    homeItem = menu->addChild(std::move(home));
    // Added last so that the button draws over the row items, which start at the same position.
    settingButton = menu->addChild(std::move(setting));
    settingMenu = addChild(std::move(menu));

    // 1 means muted and 0 means audible; any other value leaves both image and volume as they are.
    // The music flag below reads the same way.
    if (SoundOnOff == 1) {
        setImages(soundItem, "Mute.png");
        audio().setEffectsVolume(0.f);
    } else if (SoundOnOff == 0) {
        setImages(soundItem, "Sound.png");
        audio().setEffectsVolume(1.f);
    }
    // Entering an activity with music on sets 0.2, quieter than the launch's 0.4.
    if (MusicOnOff == 1) {
        audio().setBackgroundMusicVolume(0.f);
        setImages(musicItem, "Music_off.png");
    } else if (MusicOnOff == 0) {
        setImages(musicItem, "Music_on.png");
        audio().setBackgroundMusicVolume(0.2f);
    }

    // The row starts hidden, and its items are disabled as well until it is opened.
    setRowEnabled(false);
    homeItem->setEnabled(false);
    return true;
}

// The farthest item leaves first, so the items do not pass one another. Share travels 4 x 87 = 348
// design units after 0.05 s, Level 4 x 22 = 88 after 0.2 s, and the last hop ends at 0.2 + 0.8 = 1
// s. hopOut and hopBack share these numbers, which is what makes their end points agree.
std::array<SettingPannel::Hop, 4> SettingPannel::hops() const {
    return {{{shareItem, 87.f, 0.05f},
             {musicItem, 66.f, 0.1f},
             {soundItem, 44.f, 0.15f},
             {levelItem, 22.f, 0.2f}}};
}

void SettingPannel::setRowEnabled(bool on) {
    levelItem->setEnabled(on);
    soundItem->setEnabled(on);
    shareItem->setEnabled(on);
    musicItem->setEnabled(on);
}

// Every hop first drops the item's unfinished hop and starts from its own start
// point, so a late "hide" of an interrupted hop-back cannot blank an opened row.
void SettingPannel::hopOut() {
    const Vec2 start = settingButton->getPosition();
    for (const Hop& hop : hops()) {
        hop.item->stopActionByTag(kHopTag);
        hop.item->setPosition(start);
        hop.item->setVisible(false);
        auto* a =
            hop.item->runAction(act::sequence(act::delay(hop.delay), act::show(), hopJumps(hop.distance)));
        // The tag lets the next hop stop this one alone, without touching a press pulse or the
        // Level item's attention pulse on the same node.
        a->setTag(kHopTag);
    }
}

void SettingPannel::hopBack() {
    const Vec2 button = settingButton->getPosition();
    for (const Hop& hop : hops()) {
        if (hop.item == levelItem) {
            // Ends the endless attention pulse that OpenSettingPanel may have started. It can be
            // caught at any size, so the resting scale is put back by hand.
            levelItem->stopAllActions();
            levelItem->setScale(0.8f * POSXY());
        }
        hop.item->stopActionByTag(kHopTag);
        // Starts from the fully opened place even if the hop out was cut short; otherwise the
        // fixed-length way back would overshoot the button. Music, for example, starts 4 x 66 =
        // 264 design units along x and returns by the same amount.
        hop.item->setPosition(button + Vec2{4.f * hop.distance * POSX(), 0.f});
        auto* a =
            hop.item->runAction(act::sequence(act::delay(hop.delay), hopJumps(-hop.distance), act::hide()));
        a->setTag(kHopTag);
    }
}

void SettingPannel::pulse(engine::MenuItemImage* item) {
    // The mean of the two layout factors gives one scale for both axes. The item swells from 0.8
    // to 1 times that mean and settles back at 0.8.
    const float m = (layoutScaleX + layoutScaleY) / 2.f;
    item->runAction(pressPulse(m, 0.8f * m));
}

void SettingPannel::setImages(engine::MenuItemImage* item, const std::string& image) {
    item->setNormalImage(engine::Sprite::create(image));
    item->setSelectedImage(engine::Sprite::create(image));
}

void SettingPannel::menuItemFunction(engine::MenuItem* sender) {
    // The Level item's own actions (its attention pulse) do not block.
    const engine::Node* const busy[] = {settingButton, soundItem, shareItem, musicItem};
    // A press is dropped while one of these nodes still moves, so a hop is not reversed halfway by
    // a second tap. After the row starts to hop, the Sound item is the last of them to finish, at
    // 0.15 + 0.8 = 0.95 s.
    for (const engine::Node* node : busy)
        if (node->numberOfRunningActions() > 0) return;

    audio().playEffect("Button.mp3");
    const float m = (layoutScaleX + layoutScaleY) / 2.f;
    switch (sender->getTag()) {
        case kSetting:
            settingButton->runAction(pressPulse(0.6f * m, 0.8f * m));
            if (isOpen == 0) {
                hopOut();
                setRowEnabled(true);
                isOpen = 1;
            } else {
                // Disabled before the hop back, so that items on their way to being hidden take no
                // presses.
                setRowEnabled(false);
                hopBack();
                isOpen = 0;
            }
            break;
        case kLevel:
            // This also cuts off the click started above, which is why it is played again.
            audio().stopAllEffects();
            audio().playEffect("Button.mp3");
            levelItem->stopAllActions();
            levelItem->setScale(0.8f * POSXY());
            pulse(levelItem);
            // The whole stack goes: a scene pushed over another (the baby scan
            // over the check-up) must not leave its parent behind.
            engine::context().director().replaceRootScene(sceneNamed("Level_Screen"), kSceneFadeSeconds);
            break;
        case kSound:
            pulse(soundItem);
            // Flag, image and volume change together; the flag is what the next panel's init goes
            // by.
            if (SoundOnOff == 1) {
                SoundOnOff = 0;
                setImages(soundItem, "Sound.png");
                audio().setEffectsVolume(1.f);
            } else if (SoundOnOff == 0) {
                SoundOnOff = 1;
                setImages(soundItem, "Mute.png");
                audio().setEffectsVolume(0.f);
            }
            break;
        case kMusic:
            pulse(musicItem);
            if (MusicOnOff == 1) {
                MusicOnOff = 0;
                setImages(musicItem, "Music_on.png");
                // Switching music on here gives 0.4, while init gives 0.2 to a panel created with
                // music already on.
                audio().setBackgroundMusicVolume(0.4f);
            } else if (MusicOnOff == 0) {
                MusicOnOff = 1;
                setImages(musicItem, "Music_off.png");
                audio().setBackgroundMusicVolume(0.f);
            }
            break;
        case kShare:
            pulse(shareItem);
            sharePicture();
            break;
        default:
            break;
    }
}

void SettingPannel::sharePicture() {
    engine::Node* activity = getParent();
    // The picture is taken of the parent node, so a panel that has not been added to one has
    // nothing to share.
    if (!activity) return;
    auto canvas =
        engine::RenderTexture::create(static_cast<int>(winSize.width), static_cast<int>(winSize.height));
    canvas->setPosition(winSize.width / 2.f, winSize.height / 2.f);
    canvas->begin();
    // The picture is of the activity, not of the panel over it.
    settingMenu->setVisible(false);
    // Drawn as it is now; the device's work is shared with the next frame.
    canvas->drawNodeOverFrames(*activity);
    // Shown again within the same call, so the menu is hidden for the picture only and not on the
    // screen.
    settingMenu->setVisible(true);
    canvas->end();
    // The host is asked for its share dialog once the picture is complete;
    // one that could not be written (no data folder, full disk) is not
    // offered to it: the save logged why, and the game goes on. The encoding
    // and writing go on a worker meanwhile.
    canvas->saveToFile(kPictureName, engine::ImageFormat::Jpeg, [](bool saved) {
        // The callback captures nothing of the panel, so it does not matter whether the panel
        // still exists when the writing ends.
        if (saved) mHelper::shareImage();
    });
}

// Opens the row from code and draws the eye to the Level item. It sets isOpen just as a press on
// the button does, so the next press closes the row. When the row is already open, the hop is left
// out and only the attention pulse starts.
void SettingPannel::OpenSettingPanel() {
    audio().playEffect("thankyou.mp3");
    auto attention = [this] {
        const float s = POSXY();
        // One swing takes 0.4 s and repeats until hopBack or a press on Level stops all of the
        // item's actions.
        levelItem->runAction(act::repeatForever(pressPulse(0.6f * s, 0.8f * s)));
    };
    if (isOpen == 0) {
        hopOut();
        attention();
        setRowEnabled(true);
        isOpen = 1;
    } else {
        attention();
    }
}

// The three handlers keep the latest position of the set's first touch in GL coordinates; an empty
// set stores a default Vec2.
void SettingPannel::onTouchesBegan(const std::vector<engine::Touch>& touches) {
    touchPoint = touchToGL(touches);
}
void SettingPannel::onTouchesMoved(const std::vector<engine::Touch>& touches) {
    touchPoint = touchToGL(touches);
}
void SettingPannel::onTouchesEnded(const std::vector<engine::Touch>& touches) {
    touchPoint = touchToGL(touches);
}
