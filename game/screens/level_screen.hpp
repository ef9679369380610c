#pragma once
// The level selection: three pictures drop in over the underwater ambience;
// levels 1 and 2 lead to the hidden-object game, level 3 to the colouring book,
// Home and the back key to the title. Each visit asks the host for an
// advertisement.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/touch.hpp"
#include "engine/scene/layer.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/sprite.hpp"

class Level_Screen : public engine::Layer {
public:
    static std::unique_ptr<engine::Scene> scene();
    static std::unique_ptr<Level_Screen> create();

    bool init() override;

    // Every 2 s: one picture, chosen at random, jumps and flips.
    void Action();

    void onTouchesBegan(const std::vector<engine::Touch>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch>& touches) override;
    void onBackKey() override;

    engine::Size winSize;
    float layoutScaleX = 0.f;
    float layoutScaleY = 0.f;
    engine::Vec2 touchPoint;
    engine::Sprite* background = nullptr;
    engine::Node* bubbles = nullptr;
    std::array<engine::Sprite*, 5> fishes{};
    // One per level row of the scene registry, in its order.
    std::vector<engine::Sprite*> levelButtons;
    engine::Sprite* homeButton = nullptr;

private:
    void chooseLevel(int index);
};
