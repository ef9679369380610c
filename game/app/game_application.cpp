#include "game/app/game_application.hpp"

#include "engine/audio/audio_engine.hpp"
#include "engine/core/context.hpp"
#include "engine/core/director.hpp"
#include "engine/host/host_services.hpp"
#include "game/app/game_platform.hpp"
#include "game/app/globals.hpp"
#include "game/app/scene_registry.hpp"

bool GameApplication::applicationDidFinishLaunching() {
    auto& director = engine::context().director();
    auto& audio = engine::context().audio();

    isIphone5 = true;
    iphoneX = 100;
    if (start_ == Start::SoundsOff) {
        SoundOnOff = 1;
        MusicOnOff = 1;
    }

    // Before a design size is set the director reports the host's frame size.
    const engine::Size window = director.getWinSize();
    const float designWidth = window.width < window.height ? 768.f : 1024.f;
    const float designHeight = window.width > window.height ? 768.f : 1024.f;
    director.setDesignResolutionSize({designWidth, designHeight}, engine::FitPolicy::ExactFit);
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0 / 60.0);

    auto splash = makeScene("SplashScreen");
    // The tune plays on across every scene change from here.
    audio.playBackgroundMusic("Bg_Music.mp3", true);
    // Switched off, the music and effects are silent as the settings row leaves them.
    audio.setBackgroundMusicVolume(MusicOnOff == 1 ? 0.f : 0.4f);
    if (SoundOnOff == 1) audio.setEffectsVolume(0.f);
    director.runWithScene(std::move(splash));
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    engine::context().director().stopAnimation();
    engine::context().audio().pauseBackgroundMusic();
    engine::context().audio().pauseAllEffects();
}

void GameApplication::applicationWillEnterForeground() {
    engine::context().director().startAnimation();
    engine::context().audio().resumeBackgroundMusic();
    engine::context().audio().resumeAllEffects();
}

// The host answers nothing back; a service it lacks is skipped by the registry.
void GameApplication::ShowFullAd() {
    engine::context().host().call(game_services::kFullScreenAd);
}

void GameApplication::MoreApps() {
    engine::context().host().call(game_services::kMoreApps);
}

void GameApplication::ExitPopUp() {
    engine::context().host().call(game_services::kExitDialog);
}

void GameApplication::ShowShareDailog() {
    engine::context().host().call(game_services::kShareDialog);
}
