// The game's frames as the hosts draw them: into a framebuffer that keeps its
// pixels, only where the frame differs from the last one. A play of the
// colouring book (pencils picked, strokes painted, the pencil list scrolled,
// the settings row, Share, the next drawing) and the screens on the way there
// and back, every frame drawn that way and also drawn whole into another
// framebuffer: each pixel of each frame must be the same.
#include "engine/render/gl/frame_redraw.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/director.hpp"
#include "engine/render/gl/gl_framebuffer.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "tests/engine/host/scripted_game.hpp"
#include "tests/engine/render/gl/gl_fixture.hpp"

namespace {

constexpr int kW = 1024, kH = 768;

constexpr const char* kPlay =
    "seed 1\n"
    "at 3.2 tap 684 430\n"  // Play
    "at 5.6 tap 512 550\n"  // level 3, the colouring book
    "at 7.3 tap 990 154\n"
    "at 7.5 drag 250 200 700 260 0.5\n"
    "at 8.2 tap 52 514\n"
    "at 8.6 drag 994 600 994 200 0.3\n"  // the pencil list scrolled
    "at 10.0 tap 990 242\n"
    "at 10.2 drag 220 560 760 520 0.6\n"
    "at 11.0 tap 40 74\n"   // the settings row
    "at 12.0 tap 336 74\n"  // Share
    "at 13.0 tap 49 603\n"  // the next drawing
    "at 14.0 tap 115 74\n"  // Level: back to the level selection
    "at 16.0 quit\n";

TEST(FrameRedraw, EveryFrameDrawnWhereItChangedIsTheFrameDrawnWhole) {
    ASSERT_NE(tw_test::sharedGl(), nullptr);
    ASSERT_TRUE(tw_test::sharedGl()->makeCurrent());
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("tw_frame_redraw_" + std::to_string(getpid()));
    std::filesystem::remove_all(data);
    {
        engine::GlRenderer renderer;
        ASSERT_TRUE(renderer.ok());
        engine::GlFramebuffer kept(kW, kH), whole(kW, kH);
        ASSERT_TRUE(kept.valid() && whole.valid());
        // Into the whole one, which every frame clears: its warm-up quads
        // go out before each beginFrame, the kept one's too.
        renderer.warmUp(whole.framebuffer(), kW, kH);
        engine::InputScript script;
        std::string error;
        ASSERT_TRUE(engine::InputScript::parse(kPlay, script, error)) << error;
        tw_test::ScriptedGame game(data, script, &renderer);
        engine::HostSession& session = game.session;

        int parts = 0, nothing = 0, wholes = 0;
        std::vector<uint8_t> a, b;
        while (game.driver.deliver() && !game.driver.done()) {
            session.showPendingDialogs();
            session.step();
            const auto drawn = session.draw(renderer, kept.framebuffer(), kW, kH, true);
            ASSERT_TRUE(drawn.has_value());
            parts += *drawn == engine::FrameRedraw::Drawn::Part;
            nothing += *drawn == engine::FrameRedraw::Drawn::Nothing;
            wholes += *drawn == engine::FrameRedraw::Drawn::Whole;
            renderer.beginFrame(whole.framebuffer(), kW, kH, session.director().getWinSize());
            session.director().drawFrame(renderer);
            renderer.endFrame();
            renderer.readPixelRows(kept.framebuffer(), kW, kH, a);
            renderer.readPixelRows(whole.framebuffer(), kW, kH, b);
            ASSERT_EQ(a.size(), b.size());
            if (std::memcmp(a.data(), b.data(), a.size()) != 0) {
                size_t i = 0;
                while (a[i] == b[i]) ++i;
                const size_t px = i / 4;
                FAIL() << "frame " << session.steps() << " drawn " << static_cast<int>(*drawn)
                       << " differs first at pixel (" << px % kW << ", " << px / kW << " from the bottom)";
            }
        }
        // Up to the quit.
        EXPECT_EQ(session.steps(), 16u * 60u);
        // The play must go through all three ways, or it shows nothing of them.
        EXPECT_GT(parts, 100) << nothing << " still frames, " << wholes << " whole";
        EXPECT_GT(nothing, 100) << parts << " part frames, " << wholes << " whole";
        EXPECT_GT(wholes, 10) << parts << " part frames, " << nothing << " still";
    }
    std::filesystem::remove_all(data);
}

}  // namespace
