// The game's frames as the hosts draw them: into a framebuffer that keeps its
// pixels, only where the frame differs from the last one. A play of the
// colouring book (pencils picked, strokes painted, the pencil list scrolled,
// the settings row, Share, the next drawing) and the screens on the way there
// and back, every frame drawn that way and also drawn whole into another
// framebuffer: each pixel of each frame must be the same. At the design size,
// on a smaller screen, and letterboxed on one of another shape (the clip's
// rounding and the viewport's corner).
#include "engine/render/gl/frame_redraw.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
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

struct Fit {
    const char* what;
    int width, height;
    bool letterbox;
};

// Tells the renderer to work every quad out anew: the whole frame then owes
// nothing to the memos the kept one used.
class Ignored : public engine::GlRenderer::DrawObserver {
public:
    void deviceDraw(const engine::GlRenderer::DeviceDraw&) override {}
};

// Script points are the picture's at 1024x768, whatever the screen.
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
    const Fit fits[] = {
        {"the design size", 1024, 768, false},
        {"a smaller screen", 700, 517, false},
        {"letterboxed on a squarer one", 1000, 900, true},
    };
    for (const Fit& fit : fits) {
        SCOPED_TRACE(fit.what);
        const int w = fit.width, h = fit.height;
        const std::filesystem::path data =
            std::filesystem::temp_directory_path() / ("tw_frame_redraw_" + std::to_string(getpid()));
        std::filesystem::remove_all(data);
        {
            engine::GlRenderer renderer;
            ASSERT_TRUE(renderer.ok());
            engine::GlFramebuffer kept(w, h), whole(w, h);
            ASSERT_TRUE(kept.valid() && whole.valid());
            // Into the whole one, which every frame clears: its warm-up quads
            // go out before each beginFrame, the kept one's too.
            renderer.warmUp(whole.framebuffer(), w, h);
            engine::InputScript script;
            std::string error;
            ASSERT_TRUE(engine::InputScript::parse(kPlay, script, error)) << error;
            tw_test::ScriptedGame game(data, script, &renderer);
            engine::HostSession& session = game.session;
            engine::Director& director = session.director();
            session.setFrameSize(w, h);
            if (fit.letterbox) director.setDesignResolutionSize({1024, 768}, engine::FitPolicy::Letterbox);

            int parts = 0, nothing = 0, wholes = 0;
            std::vector<uint8_t> a, b;
            Ignored ignored;
            while (game.driver.deliver() && !game.driver.done()) {
                session.showPendingDialogs();
                session.step();
                const auto drawn = session.draw(renderer, kept.framebuffer(), w, h, true);
                ASSERT_TRUE(drawn.has_value());
                parts += *drawn == engine::FrameRedraw::Drawn::Part;
                nothing += *drawn == engine::FrameRedraw::Drawn::Nothing;
                wholes += *drawn == engine::FrameRedraw::Drawn::Whole;
                // The same frame whole, in the same place (the viewport in
                // pixels, GL's y up).
                const engine::Rect port = director.getViewportRect();
                const float sx = w / director.getFrameSize().width, sy = h / director.getFrameSize().height;
                const auto px = [](float v) { return static_cast<int>(std::lround(v)); };
                const int x0 = px(port.getMinX() * sx), x1 = px(port.getMaxX() * sx);
                const int top = px(port.getMinY() * sy), bottom = px(port.getMaxY() * sy);
                const engine::GlRenderer::Options own = renderer.options();
                engine::GlRenderer::Options anew = own;
                anew.observer = &ignored;
                renderer.setOptions(anew);
                renderer.beginFrame(whole.framebuffer(), director.getWinSize(),
                                    engine::GlRenderer::PixelBox{x0, h - bottom, x1 - x0, bottom - top});
                director.drawFrame(renderer);
                renderer.endFrame();
                renderer.setOptions(own);
                renderer.readPixelRows(kept.framebuffer(), w, h, a);
                renderer.readPixelRows(whole.framebuffer(), w, h, b);
                ASSERT_EQ(a.size(), b.size());
                if (std::memcmp(a.data(), b.data(), a.size()) != 0) {
                    size_t i = 0;
                    while (a[i] == b[i]) ++i;
                    const size_t p = i / 4;
                    FAIL() << "frame " << session.steps() << " drawn " << static_cast<int>(*drawn)
                           << " differs first at pixel (" << p % w << ", " << p / w << " from the bottom)";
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
}

}  // namespace
