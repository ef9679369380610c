#pragma once
// The care activity, after the hidden-object game of level 2: the mother sits
// in her chair and the player gives her medicine, puts headphones round her
// bump (a tune for the baby), feeds her a snack with chopsticks, and picks a
// tattoo for her belly and its colour from a book. The settings panel's end
// panel closes it.
//
// Steps (currentStep): 1 medicine, 2 headphones, 3 food, 4 book, 5 tattoo and
// colour choice, 6 finished. The first three are drags onto the spinning
// target; the finger that picked a tool up is the only one that moves it.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/color.hpp"
#include "engine/core/touch.hpp"
#include "engine/scene/layer.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/sprite.hpp"
#include "game/kit/mother.hpp"
#include "game/kit/tool_drag.hpp"

class SettingPannel;

class Care_View : public engine::Layer, public Mother {
public:
    static std::unique_ptr<engine::Scene> scene();
    static std::unique_ptr<Care_View> create();

    bool init() override;

    // Ends a step: the burst, half of the time a praise, and the next step;
    // past step 5 it opens the end panel instead.
    void ToolComplet();
    // Points the hand at the tool of the current step (steps 1 to 4).
    void HandIndication();
    // The praise voice; returns its effect id.
    unsigned PlaySound();

    void onTouchesBegan(const std::vector<engine::Touch>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch>& touches) override;
    void onBackKey() override;
    void onExit() override;

    // activeTool: what the finger carries.
    static constexpr int kNothing = 0;
    static constexpr int kMedicine = 1;
    static constexpr int kHeadphones = 2;
    static constexpr int kFood = 3;
    static constexpr int kLastChoiceStep = 5;
    // panelButton's tag: what its next press does.
    static constexpr int kButtonShowsColours = 1;
    static constexpr int kButtonCloses = 2;
    // The drop dims the used medicine; a pick-up needs it at full opacity.
    static constexpr uint8_t kMedicineUsed = 180;
    // The headphones' opacity while carried.
    static constexpr uint8_t kHeadphonesCarried = 254;
    // Colour i of the colour choices (red, green, blue); [0] unused.
    static const std::array<engine::Color3B, 6> kSprayColours;

    // Where the headphones rest on the shelf (offset by iphoneX points).
    engine::Vec2 shelfPosition() const;

    engine::Vec2 touchPoint;
    engine::Sprite* background = nullptr;
    int currentStep = 0;
    int activeTool = 0;
    unsigned praiseEffectId = 0;
    bool foodTaken = false;
    SettingPannel* settingPanel = nullptr;

    engine::Sprite* tattoo = nullptr;
    // fishes[i - 1] holds "fish_i.png".
    std::array<engine::Sprite*, 5> fishes{};
    engine::Sprite* careTable = nullptr;
    engine::Sprite* medicineThumb = nullptr;
    engine::Sprite* medicine = nullptr;
    engine::Sprite* bowlBack = nullptr;
    engine::Sprite* bowlFront = nullptr;
    // Indexed 1..3 as the foods are numbered; [0] stays null.
    std::array<engine::Sprite*, 4> foodItems{};
    engine::Sprite* chopsticksBack = nullptr;
    engine::Sprite* chopsticksFront = nullptr;
    // Its tag is the number of the food it holds.
    engine::Sprite* eatingFood = nullptr;
    engine::Sprite* headphonesThumb = nullptr;
    engine::Sprite* headphonesWorn = nullptr;
    // Made when the headphones are put on; null until then.
    engine::Node* soundParticles = nullptr;
    engine::Sprite* bookThumb = nullptr;
    engine::Sprite* choicePanel = nullptr;
    engine::Sprite* panelButton = nullptr;
    // Indexed 1..5; [0] stays null.
    std::array<engine::Sprite*, 6> tattooThumbs{};
    std::array<engine::Sprite*, 6> sprayThumbs{};
    engine::Sprite* targetGlow = nullptr;
    engine::Sprite* handHint = nullptr;

    // The pick-up, the carry to the target and the let-go of the first
    // three steps; the finger that picked a tool up alone moves it.
    ToolDrag<Care_View> drag{*this};
    // From the headphones' drop until the step restores "Bg_Music.mp3": the
    // tune stands in for the background music and plays only once.
    bool tuneReplacesMusic = false;

private:
    void buildLayout();
    void buildChoicePanel();
    // The branches of a touch that begins, first match wins: the pick-ups,
    // the book, the panel button. True when the handler ends there (a food
    // was picked up); otherwise the thumbs are tried next.
    bool beginBranches(const engine::Touch& touch);
    void pickFood(int k, const engine::Touch& touch);
    // The drops, tested while the carrying finger moves.
    void moveMedicine();
    void moveHeadphones();
    void moveFood();
    // The book's branches; in care_book.cpp. tapBook is true when it took
    // the touch.
    bool tapBook();
    void tapPanelButton();
    void tapThumbs();
    // The press bounce of a thumb or the panel button.
    void bounce(engine::Sprite& sprite);
    void restoreBackgroundMusic();
};
