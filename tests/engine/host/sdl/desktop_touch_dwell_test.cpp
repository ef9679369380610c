// The hidden-object game in the desktop window, played on a touch screen: SDL
// finger events only. A finger that picks up the pointer, slides onto a box
// and rests there sends no more events, yet the mother's instruction is to keep
// it there: the box must react within the five counted moves of the dwell.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "engine/core/director.hpp"
#include "engine/host/host_dialogs.hpp"
#include "engine/host/host_session.hpp"
#include "engine/host/script_recorder.hpp"
#include "engine/host/sdl/desktop_input.hpp"
#include "game/activities/hidden_object/minigame.hpp"
#include "game/app/game_application.hpp"
#include "game/app/globals.hpp"
#include "game/app/layout.hpp"
#include "tests/engine/host/sdl/dummy_window.hpp"
#include "tests/engine/host/test_platform.hpp"

namespace {

using engine::Vec2;

class DesktopTouchDwell : public ::testing::Test {
protected:
    static constexpr int kW = 1024, kH = 768;

    void SetUp() override {
        ASSERT_TRUE(window_.open("dwell test", kW, kH)) << SDL_GetError();
        dataDir_ = std::filesystem::temp_directory_path() / ("tw_touch_dwell_" + std::to_string(::getpid()));
        options_.dataDir = dataDir_.string();
        options_.mute = true;
        session_ = std::make_unique<engine::HostSession>(tw_test::gamePlatformOnSdl(TW_ASSET_DIR), options_,
                                                         nullptr, dialogs_);
        input_ = std::make_unique<engine::DesktopInput>(window_.get(), *session_, recorder_);
        input_->noteResize();
        session_->launch([] { return std::make_unique<GameApplication>(GameApplication::Start::SoundsOff); });
        LevelNo = 1;
        session_->director().replaceScene(&Minigame::scene);
        for (int frame = 0; frame < 12 * 60 && !ready(); ++frame) session_->step();
        ASSERT_TRUE(ready()) << "the first turn's reveal did not end";
    }
    void TearDown() override {
        input_.reset();
        session_.reset();
        window_.close();
        std::filesystem::remove_all(dataDir_);
    }

    Minigame* game() {
        engine::Scene* scene = session_->director().getRunningScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<Minigame*>(scene->getChildren().front());
    }
    bool ready() {
        Minigame* m = game();
        return m && m->touchAllowed && m->pointer->isVisible();
    }
    int slotWithTag(int tag) {
        for (int k = 0; k < 3; ++k)
            if (game()->spots[size_t(k)]->getTag() == tag) return k;
        return -1;
    }
    Vec2 view(Vec2 layerPoint) {
        return session_->director().convertToView(game()->convertToWorldSpace(layerPoint));
    }
    void finger(Uint32 type, Vec2 view) {
        EXPECT_TRUE(input_->handle(tw_test::finger(type, 42, view.x / kW, view.y / kH, 3)));
    }

    tw_test::DummyWindow window_;
    std::filesystem::path dataDir_;
    engine::HostOptions options_;
    engine::LoggingDialogs dialogs_;
    engine::ScriptRecorder recorder_;  // never opened: nothing is written
    std::unique_ptr<engine::HostSession> session_;
    std::unique_ptr<engine::DesktopInput> input_;
};

TEST_F(DesktopTouchDwell, AFingerRestingOnABoxMakesItReactWithinTheDwell) {
    struct Case {
        const char* name;
        bool right;
        int reaction;  // 1 happy (a find), 2 sad (a miss)
    };
    // A miss leaves the turn on, so the right box can be tried next.
    for (const Case& c : {Case{"a wrong box", false, 2}, Case{"the right box", true, 1}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ready());
        Minigame& m = *game();
        const int target = slotWithTag(Minigame::kTargetStart);
        ASSERT_GE(target, 0);
        const int slot = c.right ? target : (target + 1) % 3;
        // The probe hangs 180 points below the touch and 30 to its right.
        const Vec2 over = view(m.spots[size_t(slot)]->getPosition() + Vec2{-30.f * POSX(), 180.f * POSY()});
        finger(SDL_FINGERDOWN, view(m.pointer->getPosition() + Vec2{0.f, -60.f * POSY()}));
        ASSERT_EQ(m.dragging, 1);
        session_->step();
        finger(SDL_FINGERMOTION, over);  // the one move: from here on the finger rests
        int frames = 0;
        while (m.reaction != c.reaction && frames < 10) {
            session_->step();
            ++frames;
        }
        EXPECT_EQ(m.reaction, c.reaction) << "tag " << m.spots[size_t(slot)]->getTag();
        // The slide is its frame's report; the next four frames repeat it:
        // five counted moves in five frames.
        EXPECT_EQ(frames, 5);
        EXPECT_EQ(m.spots[size_t(slot)]->getTag(), Minigame::kSpotDone);
        EXPECT_EQ(m.turnWon, c.right);
        finger(SDL_FINGERUP, over);
    }
}

}  // namespace
