// A host of a few lines, without SDL: the platform, the session and the
// shared frame loop are the whole interface a new host (a phone build, a
// kiosk) needs. It runs the game from its launch to the title, as the desktop
// and headless hosts do, with nothing but the game's words, the pack's folder,
// a surface that draws nowhere and a script (and the audio engine that plays
// nothing).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "engine/core/director.hpp"
#include "engine/host/frame_loop.hpp"
#include "engine/host/host_dialogs.hpp"
#include "engine/host/host_session.hpp"
#include "engine/host/input_script.hpp"
#include "engine/host/script_driver.hpp"
#include "engine/scene/scene.hpp"
#include "game/app/game_application.hpp"
#include "game/app/game_platform.hpp"
#include "game/screens/main_screen.hpp"

namespace {

class NowhereSurface : public engine::FrameSurface {
public:
    engine::GlRenderer* renderer() override { return nullptr; }
    void pixelSize(int& w, int& h) override { w = 1024, h = 768; }
    bool drawsEveryStep() const override { return true; }
};

TEST(FrameLoopHost, ANewHostRunsTheGameToItsTitleThroughTheSharedLoop) {
    const auto data = std::filesystem::temp_directory_path() / ("tw_loop_host_" + std::to_string(::getpid()));
    engine::Platform platform = gamePlatform();
    platform.assetDirs = {TW_ASSET_DIR};
    engine::HostOptions options;
    options.dataDir = data.string();
    engine::InputScript script;
    std::string error;
    ASSERT_TRUE(engine::InputScript::parse("at 4.0 quit\n", script, error)) << error;
    engine::LoggingDialogs dialogs;
    {
        engine::HostSession session(platform, options, nullptr, dialogs);
        session.setFrameSize(1024, 768);
        engine::ScriptDriver driver(script, session);
        session.launch([] { return std::make_unique<GameApplication>(GameApplication::Start::SoundsOff); });
        NowhereSurface surface;
        engine::FrameLoop loop(session, &driver, 0, data.string());
        while (loop.step(surface)) {
        }
        EXPECT_STREQ(loop.endReason(), "the script says quit");
        EXPECT_EQ(loop.exitCode(), 0);
        EXPECT_EQ(session.steps(), 240u);
        const engine::Scene* title = session.director().getRunningScene();
        ASSERT_NE(title, nullptr);
        ASSERT_FALSE(title->getChildren().empty());
        EXPECT_NE(dynamic_cast<const Main_Screen*>(title->getChildren().front()), nullptr);
    }
    std::filesystem::remove_all(data);
}

}  // namespace
