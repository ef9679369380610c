#include "game/screens/splash_screen.hpp"

#include "engine/base/log.hpp"
#include "engine/core/context.hpp"
#include "engine/core/director.hpp"
#include "game/app/scene_registry.hpp"
#include "game/kit/layer_kit.hpp"

std::unique_ptr<engine::Scene> SplashScreen::scene() {
    return sceneWith<SplashScreen>();
}

std::unique_ptr<SplashScreen> SplashScreen::create() {
    return createLayer<SplashScreen>();
}

bool SplashScreen::init() {
    if (!Layer::init()) return false;
    winSize = engine::context().director().getWinSize();
    // Not scaled: on a portrait or square frame it sits centred at its own size.
    splashImage = addChild(engine::Sprite::create("SplashIPAD.png"), 0);
    splashImage->setPosition(winSize.width / 2.f, winSize.height / 2.f);
    // A timer of the layer, so the background's stopped frame loop holds it too.
    scheduleOnce(&SplashScreen::OpenLevel, kShowSeconds);
    return true;
}

void SplashScreen::OpenLevel() {
    engine::context().director().replaceScene(sceneAfter("SplashScreen"));
}

void SplashScreen::onTouchesBegan(const std::vector<engine::Touch>& touches) {
    touchPoint = touchToGL(touches);
}

void SplashScreen::onTouchesMoved(const std::vector<engine::Touch>& touches) {
    touchPoint = touchToGL(touches);
}

void SplashScreen::onTouchesEnded(const std::vector<engine::Touch>& touches) {
    touchPoint = touchToGL(touches);
    engine::logDebug("x=%f y=%f", touchPoint.x, touchPoint.y);
}
