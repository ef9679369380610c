#pragma once
// The real game run by the shared frame loop without SDL, as a new host would
// run it: the game's words, the pack's folder, a surface that draws nowhere,
// a script (and the audio engine that plays nothing).
#include <filesystem>
#include <memory>

#include "engine/host/frame_loop.hpp"
#include "engine/host/host_dialogs.hpp"
#include "engine/host/host_session.hpp"
#include "engine/host/input_script.hpp"
#include "engine/host/script_driver.hpp"
#include "game/app/game_application.hpp"
#include "game/app/game_platform.hpp"

namespace tw_test {

// `everyStep` false: a host that shows its frame after its steps (a window).
class NowhereSurface : public engine::FrameSurface {
public:
    explicit NowhereSurface(bool everyStep = true) : everyStep_(everyStep) {}
    engine::GlRenderer* renderer() override { return nullptr; }
    void pixelSize(int& w, int& h) override { w = 1024, h = 768; }
    bool drawsEveryStep() const override { return everyStep_; }

private:
    bool everyStep_;
};

// The game launched, sounds off, in a 1024x768 frame, its data in `dataDir`
// and `script` driving it; a FrameLoop on `session` and `&driver` runs it.
// With a `device` (a renderer) it draws.
struct ScriptedGame {
    ScriptedGame(const std::filesystem::path& dataDir, const engine::InputScript& script,
                 engine::RenderDevice* device = nullptr)
        : session(packPlatform(), optionsIn(dataDir), device, dialogs), driver(script, session) {
        session.setFrameSize(1024, 768);
        session.launch([] { return std::make_unique<GameApplication>(GameApplication::Start::SoundsOff); });
    }

    engine::LoggingDialogs dialogs;
    engine::HostSession session;
    engine::ScriptDriver driver;

private:
    static engine::Platform packPlatform() {
        engine::Platform platform = gamePlatform();
        platform.assetDirs = {TW_ASSET_DIR};
        return platform;
    }
    static engine::HostOptions optionsIn(const std::filesystem::path& dataDir) {
        engine::HostOptions options;
        options.dataDir = dataDir.string();
        return options;
    }
};

}  // namespace tw_test
