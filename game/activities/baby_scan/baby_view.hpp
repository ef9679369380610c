#pragma once
// The baby scan, pushed over the check-up after its scanner step: the unborn
// baby on the examination screen is measured with a tape (step 1) and its
// heart is listened to while a heart fills in 7 s (step 2). Then the scene
// pops itself and the check-up goes on where it was.
#include <array>
#include <memory>
#include <vector>

#include "engine/scene/layer.hpp"
#include "engine/scene/progress_bar.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/sprite.hpp"
#include "game/kit/tool_drag.hpp"

class SettingPannel;

class Baby_View : public engine::Layer {
public:
    static std::unique_ptr<engine::Scene> scene();
    static std::unique_ptr<Baby_View> create();

    bool init() override;

    void onTouchesBegan(const std::vector<engine::Touch>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch>& touches) override;
    void onBackKey() override;

    void ToolComplet();
    // Points at the current thumb, or pops the scene once both steps are done.
    void HandIndication();
    unsigned PlaySound();

    static constexpr int kSteps = 2;

    engine::Vec2 touchPoint;
    int currentStep = 0;
    int activeTool = 0;
    unsigned praiseEffectId = 0;

    engine::Sprite* background = nullptr;
    SettingPannel* settingPanel = nullptr;
    engine::Sprite* examTable = nullptr;
    engine::Sprite* babyImage = nullptr;
    engine::Sprite* babyEyes = nullptr;
    engine::Sprite* handHint = nullptr;
    engine::Sprite* targetGlow = nullptr;
    engine::Sprite* heartProbe = nullptr;
    engine::Sprite* tapeCase = nullptr;
    engine::Sprite* tapeBand = nullptr;
    // Indexed by step number 1 and 2 (entry 0 unused).
    std::array<engine::Sprite*, kSteps + 1> toolThumbs{};
    engine::Sprite* heartOutline = nullptr;
    engine::ProgressBar* heartMeter = nullptr;

    // The tool the player drags in step i.
    engine::Sprite* toolOf(int step) const;

private:
    void buildLayout();
    void startAnimations();
    void dropTape();
    void dropProbe();

    ToolDrag<Baby_View> drag{*this};
};
