#pragma once
// The settings panel every activity carries: a Setting button whose tap makes
// four items hop out (back to levels, sound, music, share) and back again. It
// doubles as the end panel (OpenSettingPanel). Owns SoundOnOff / MusicOnOff.
#include <array>
#include <memory>
#include <string>

#include "engine/scene/layer.hpp"
#include "engine/scene/menu.hpp"

class SettingPannel : public engine::Layer {
public:
    static std::unique_ptr<SettingPannel> create();
    bool init() override;

    // The end panel: thanks, opens the row if closed, pulses the Level item.
    void OpenSettingPanel();
    void menuItemFunction(engine::MenuItem* sender);

    void onTouchesBegan(const std::vector<engine::Touch>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch>& touches) override;

    // Tag of the hop actions, so a new hop can stop the old one without
    // touching the Level item's attention pulse.
    static constexpr int kHopTag = 77;
    // The name of the shared picture in the writable directory (JPEG inside).
    static constexpr const char* kPictureName = "Image_Save.png";

    engine::Size winSize;
    float layoutScaleX = 0.f;
    float layoutScaleY = 0.f;
    bool isLandscape = false;
    engine::Vec2 touchPoint;
    engine::MenuItemImage* settingButton = nullptr;
    engine::MenuItemImage* levelItem = nullptr;
    engine::MenuItemImage* soundItem = nullptr;
    engine::MenuItemImage* shareItem = nullptr;
    engine::MenuItemImage* musicItem = nullptr;
    engine::MenuItemImage* homeItem = nullptr;
    engine::Menu* settingMenu = nullptr;
    int isOpen = 0;

private:
    // One item of the row: how far each jump carries it (design x) and when it
    // leaves after the Setting tap.
    struct Hop {
        engine::MenuItemImage* item;
        float distance;
        float delay;
    };
    std::array<Hop, 4> hops() const;

    void hopOut();
    void hopBack();
    void setRowEnabled(bool on);
    void pulse(engine::MenuItemImage* item);
    static void setImages(engine::MenuItemImage* item, const std::string& image);
    void sharePicture();
};
