#pragma once
// The title screen: the mother on her chair under water, the animated title
// panel, Play (to the level selection) and More (the host's page of apps).
// The back key asks the host for its exit dialog; the game never quits itself.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/touch.hpp"
#include "engine/scene/layer.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/sprite.hpp"
#include "game/kit/mother.hpp"

class Main_Screen : public engine::Layer, public Mother {
public:
    static std::unique_ptr<engine::Scene> scene();
    static std::unique_ptr<Main_Screen> create();

    bool init() override;

    void gotoLevel();
    void gotoMore();

    void onTouchesBegan(const std::vector<engine::Touch>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch>& touches) override;
    void onBackKey() override;

    engine::Vec2 touchPoint;
    engine::Sprite* background = nullptr;
    std::array<engine::Sprite*, 5> fishes{};
    engine::Sprite* playButton = nullptr;
    engine::Sprite* moreButton = nullptr;
    engine::Sprite* titlePanel = nullptr;
    std::array<engine::Sprite*, 4> titleParts{};
    engine::Sprite* titleWordTidewyn = nullptr;
    engine::Sprite* titleWordVaskel = nullptr;
    engine::Sprite* titleWordCheckup = nullptr;

private:
    void buildAmbience();
    void buildLayout();
    void startIdleAnimations();
};
