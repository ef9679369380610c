// A host of a few lines, without SDL: the platform, the session and the
// shared frame loop are the whole interface a new host (a phone build, a
// kiosk) needs. It runs the game from its launch to the title, as the desktop
// and headless hosts do, with nothing but the game's words, the pack's folder,
// a surface that draws nowhere and a script (and the audio engine that plays
// nothing): the few lines of scripted_game.hpp.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/director.hpp"
#include "engine/host/frame_loop.hpp"
#include "engine/host/input_script.hpp"
#include "engine/scene/scene.hpp"
#include "game/screens/main_screen.hpp"
#include "tests/engine/host/scripted_game.hpp"

namespace {

TEST(FrameLoopHost, ANewHostRunsTheGameToItsTitleThroughTheSharedLoop) {
    const auto data = std::filesystem::temp_directory_path() / ("tw_loop_host_" + std::to_string(::getpid()));
    engine::InputScript script;
    std::string error;
    ASSERT_TRUE(engine::InputScript::parse("at 4.0 quit\n", script, error)) << error;
    {
        tw_test::ScriptedGame game(data, script);
        tw_test::NowhereSurface surface;
        engine::FrameLoop loop(game.session, &game.driver, 0, data.string());
        while (loop.step(surface)) {
        }
        EXPECT_STREQ(loop.endReason(), "the script says quit");
        EXPECT_EQ(loop.exitCode(), 0);
        EXPECT_EQ(game.session.steps(), 240u);
        const engine::Scene* title = game.session.director().getRunningScene();
        ASSERT_NE(title, nullptr);
        ASSERT_FALSE(title->getChildren().empty());
        EXPECT_NE(dynamic_cast<const Main_Screen*>(title->getChildren().front()), nullptr);
    }
    std::filesystem::remove_all(data);
}

}  // namespace
