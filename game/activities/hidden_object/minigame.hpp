#pragma once
// The hidden-object memory game played before the check-up (LevelNo 1, seven
// turns) and before the care activity (any other LevelNo, four turns). Each
// turn three boxes show a tool each, the mother thinks of one, and the player
// drags the pointer onto the spot of the box that held it.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/layer.hpp"
#include "engine/scene/progress_bar.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/sprite.hpp"
#include "game/kit/drag_finger.hpp"

class SettingPannel;

class Minigame : public engine::Layer {
public:
    static std::unique_ptr<engine::Scene> scene();
    static std::unique_ptr<Minigame> create();

    bool init() override;

    // Starts turn nextTurn, or ends the game once nextTurn > turnCount.
    void nexthint();
    // Clears the board 1.3 s after a find; schedules the next turn start.
    void reSet();
    // The mother's reaction: 1 happy (fills the bar), 2 sad.
    void expetion();
    // The boxes' closing sequences call this too, the last one up to 0.14 s
    // after the pointer shows; once the turn is won it must not reopen the
    // pointer that is about to hide.
    void settouch() {
        if (!turnWon) touchAllowed = true;
    }
    // Idle frames of the mother; re-arms itself on the background every 1.2 s.
    void normal();

    void onTouchesBegan(const std::vector<engine::Touch>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch>& touches) override;
    void onBackKey() override;

    // Shuffles the first `count` entries of `order` passes times, the bound
    // (r mod 10) + minPasses drawn afresh before every pass. Returns the passes.
    static int shuffleRepeatedly(std::array<int, 20>& order, int count, int minPasses);
    // The tool image of tool n for the current LevelNo.
    static std::string toolImage(int n);

    // A spot's tag counts the probe's move events; the target's starts at 5, so
    // right and wrong spots both react after five; 10 means done for the turn.
    static constexpr int kSpotDone = 10;
    static constexpr int kTargetStart = 5;
    // Tag of the mother's frame-animation sequences (not her breathing).
    static constexpr int kFramesTag = 41;

    engine::Size winSize;
    engine::Vec2 touchPoint;
    float layoutScaleX = 0.f;
    float layoutScaleY = 0.f;
    int reaction = 0;
    int turnCount = 0;
    std::array<int, 20> targetOrder{};
    std::array<int, 20> boxOrder{};
    int dragging = 0;
    int nextTurn = 0;
    bool touchAllowed = false;
    float progressStep = 0.f;
    int pointerShift = 0;
    // Set by a find or the skip, cleared by the next turn start.
    bool turnWon = false;
    // The finger that picked the pointer up: only it moves the pointer and
    // counts dwell, and only its lift ends the drag.
    DragFinger finger;

    engine::Sprite* background = nullptr;
    engine::Sprite* skipButton = nullptr;
    std::array<engine::Sprite*, 3> spots{};
    std::array<engine::Sprite*, 3> boxes{};
    std::array<engine::Sprite*, 3> boxFronts{};
    std::array<engine::Sprite*, 3> boxTools{};
    engine::Sprite* character = nullptr;
    engine::Sprite* thoughtCloud = nullptr;
    engine::Sprite* cloudDotSmall = nullptr;
    engine::Sprite* cloudDotLarge = nullptr;
    engine::Sprite* hintTool = nullptr;
    engine::Sprite* pointer = nullptr;
    engine::Sprite* probe = nullptr;
    engine::Sprite* progressFrame = nullptr;
    engine::ProgressBar* progressBar = nullptr;
    SettingPannel* settingPanel = nullptr;
    std::array<engine::Sprite*, 5> fishes{};

    // Where the pointer rests between drags (top centre, layer points).
    engine::Vec2 pointerHome() const;

private:
    void buildLayout();
    void find(int slot);
    void miss(int slot);
    // The box of `slot` jumps open again and shows its tool.
    void reopenBox(int slot);
    void returnPointerHome();
    void pulsePointer();
    // The scene that follows the game; the one place that picks it.
    void endGame();
};
