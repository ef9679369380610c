#pragma once
// The first scene: one still picture for 1.5 s, then the title. It takes no
// input, so it cannot be skipped.
#include <memory>
#include <vector>

#include "engine/core/touch.hpp"
#include "engine/scene/layer.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/sprite.hpp"

class SplashScreen : public engine::Layer {
public:
    static std::unique_ptr<engine::Scene> scene();
    static std::unique_ptr<SplashScreen> create();

    bool init() override;
    void OpenLevel();

    // Never reached while touches stay disabled; kept for the skeleton.
    void onTouchesBegan(const std::vector<engine::Touch>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch>& touches) override;

    engine::Size winSize;
    engine::Vec2 touchPoint;
    engine::Sprite* splashImage = nullptr;

    static constexpr float kShowSeconds = 1.5f;
};
