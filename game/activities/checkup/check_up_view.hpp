#pragma once
// The doctor's check-up of level 1. The mother sits on the examination chair;
// seven tools are used one after another, each picked from its thumb, dragged
// onto the spinning target and played out on her: the clothes, the
// thermometer, the measuring tape, the stethoscope, the blood-pressure cuff,
// the cream tube and the scanner. After the scanner the baby scan is pushed
// over this scene; when it has popped, the end panel opens.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/layer.hpp"
#include "engine/scene/progress_bar.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/sprite.hpp"
#include "game/kit/mother.hpp"
#include "game/kit/tool_drag.hpp"

class SettingPannel;

class CheckUp_View : public engine::Layer, public Mother {
public:
    static std::unique_ptr<engine::Scene> scene();
    static std::unique_ptr<CheckUp_View> create();

    bool init() override;
    // Covered by the baby scan, or left: no looping sound goes on without it.
    void onExit() override;

    void onTouchesBegan(const std::vector<engine::Touch>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch>& touches) override;
    void onBackKey() override;

    // Reward and advance after the current step.
    void ToolComplet();
    // Points at the current step's thumb, or ends the activity after step 7.
    void HandIndication();
    // The second half of the cream step: the gloved hand spreads the cream.
    void CreamSpread();
    unsigned PlaySound();

    static constexpr int kLastStep = 7;
    // currentStep once every tool is done.
    static constexpr int kAllDone = 8;
    // The cuff's tag counts the pumps: 1 when placed, done at 4.
    static constexpr int kCuffPlaced = 1;
    static constexpr int kCuffFull = 4;

    engine::Vec2 touchPoint;
    int currentStep = 0;
    int activeTool = 0;
    unsigned praiseEffectId = 0;
    bool scanSoundOn = false;
    // The looping scan sound's id while scanSoundOn.
    unsigned scanSoundId = 0;
    // Set by a drop effect, cleared by ToolComplet: while a step plays out its
    // tool cannot be picked up again, even where its thumb is already back
    // (the cream tube's returns 0.5 s after its drop, 1.3 s before the end).
    bool stepRunning = false;

    engine::Sprite* background = nullptr;
    engine::Sprite* checkupTable = nullptr;
    std::array<engine::Sprite*, 5> fishes{};
    engine::Sprite* scanArea = nullptr;
    SettingPannel* settingPanel = nullptr;
    engine::Sprite* monitor = nullptr;
    std::array<engine::Sprite*, 3> panelBacks{};
    std::array<engine::Sprite*, 3> panelFronts{};
    std::vector<std::string> thumbImageNames;
    // Indexed by step number 1..7; entry 0 and the rest are never used.
    std::array<engine::Vec2, 20> toolHomes{};
    std::array<engine::Sprite*, kLastStep + 1> toolThumbs{};
    engine::Sprite* thermometer = nullptr;
    engine::Sprite* tapeCase = nullptr;
    engine::Sprite* tapeBand = nullptr;
    engine::Sprite* stethoscope = nullptr;
    engine::Sprite* bpCuff = nullptr;
    engine::Sprite* creamTube = nullptr;
    engine::Sprite* bellyCream = nullptr;
    engine::Sprite* creamHand = nullptr;
    engine::Sprite* scanner = nullptr;
    engine::ProgressBar* heartMeter = nullptr;
    engine::Sprite* heartOutline = nullptr;
    engine::Sprite* monitorScreen = nullptr;
    engine::Sprite* monitorBaby = nullptr;
    engine::Sprite* targetGlow = nullptr;
    engine::Sprite* handHint = nullptr;
    engine::Sprite* brush = nullptr;

    // What follows the finger in step i (the clothes' thumb itself in step 1).
    engine::Sprite* carriedSprite(int step) const;
    // Centre of targetGlow for step i (design coordinates times the factors).
    static engine::Vec2 targetOf(int step);

private:
    engine::Sprite* buildAmbience();
    void buildLayout();
    void fadeInThumbs();

    void pickUp(int step, const engine::Touch& touch);
    // What each tool does once it meets the target (steps 1 to 6).
    void dropEffect(int step);
    void dropClothes();
    void dropThermometer();
    void dropTape();
    void dropStethoscope();
    void dropCuff();
    void dropCreamTube();
    // Touch begin on a placed cuff: one more pump.
    void pumpCheck();
    // Every move while the scanner is carried.
    void scan();
    void scanSoundOff();
    // The step's burst point and clean-up in ToolComplet.
    void cleanUp(int step);
    void afterScanner();

    ToolDrag<CheckUp_View> drag{*this};
};
