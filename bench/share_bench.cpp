// The settings panel's Share: the painted colouring book drawn into a render
// texture the size of the window, then saved as JPEG.
//
// BM_SharePicture: the engine's save (read back, handed to the worker,
// encoded, written, finished) against plain glReadPixels of the same target
// and libjpeg-turbo on that buffer, written the way the game must write it
// (writeFileAtomically: a temporary file, synced, renamed over the old one;
// that write alone is a third of the baseline here, on ext4). The two files
// are checked byte for byte first.
//
// BM_SharePictureWork: the same with the engine's own work done on the
// calling thread (the read-back and the very function the worker runs), so
// what the hand-over to the worker costs shows as the difference.
//
// BM_ShareFrame: the frame in which Share is tapped (the panel records the
// activity's draws and draws the first band of its picture; the frame is
// finished) against the same frame without the tap; BM_ShareNextFrames: the
// slowest of the frames after it that draw the other bands (the last one
// hands the pixels on) against the same plain frame. The window's pictures
// are checked equal first. Their ms and max_ms say how long such frames take.
//
//   LP_NUM_THREADS=2 build/release/bench/tw_share_bench
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/game_screens.hpp"
#include "bench/interleaved_timing.hpp"
#include "engine/assets/atomic_write.hpp"
#include "engine/assets/file_utils.hpp"
#include "engine/render/gl/gl_render_target.hpp"
#include "engine/render/picture_writer.hpp"
#include "engine/scene/render_texture.hpp"
#include "engine/scene/scene.hpp"
#include "game/activities/colouring/playarea.hpp"
#include "game/screens/setting_pannel.hpp"

namespace {

using tw_bench::GameRig;
using tw_bench::secondsOf;
using Bytes = std::vector<char>;

const tw_bench::GameScreen& colouringBook() {
    for (const auto& s : tw_bench::gameScreens())
        if (std::string(s.name) == "ColouringBook") return s;
    return tw_bench::gameScreens().back();
}

Playarea* bookOf(GameRig& rig) {
    return dynamic_cast<Playarea*>(rig.director().getRunningScene()->getChildren().at(0));
}

Bytes fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The plain way: the rows as read, bottom first, to libjpeg-turbo's defaults
// at quality 90 (RGBA in, alpha left out), then one write.
bool plainJpeg(uint32_t framebuffer, int w, int h, std::vector<uint8_t>& pixels, const std::string& path) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::vector<JSAMPROW> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) rows[size_t(y)] = pixels.data() + size_t(h - 1 - y) * size_t(w) * 4;
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    jpeg_write_scanlines(&cinfo, rows.data(), JDIMENSION(h));
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string error;
    const bool ok = engine::writeFileAtomically(path, std::span<const uint8_t>(out, size), error);
    std::free(out);
    return ok;
}

void BM_SharePicture(benchmark::State& state) {
    GameRig rig;
    if (!rig.ok()) return state.SkipWithError(("no headless GLES2: " + rig.error()).c_str());
    tw_bench::showScreen(rig, colouringBook());
    Playarea* book = bookOf(rig);
    if (!book) return state.SkipWithError("no colouring book");
    auto picture = engine::RenderTexture::create(GameRig::kW, GameRig::kH);
    picture->setPosition(GameRig::kW / 2.f, GameRig::kH / 2.f);
    picture->begin();
    book->settingPanel->settingMenu->setVisible(false);
    picture->drawNode(*book);
    book->settingPanel->settingMenu->setVisible(true);
    picture->end();
    auto& target = static_cast<engine::GlRenderTarget&>(picture->target());
    const std::string dir = rig.context().files().getWritablePath();
    std::vector<uint8_t> pixels(size_t(GameRig::kW) * GameRig::kH * 4);
    bool saved = false;
    const auto engine = [&] {
        picture->saveToFile("engine.jpg", engine::ImageFormat::Jpeg, [&](bool ok) { saved = ok; });
        rig.context().pictures().finishAll();
    };
    const auto plain = [&] {
        plainJpeg(target.framebuffer(), GameRig::kW, GameRig::kH, pixels, dir + "plain.jpg");
    };
    engine();
    plain();
    if (!saved) return state.SkipWithError("the engine did not save the picture");
    if (fileBytes(dir + "engine.jpg") != fileBytes(dir + "plain.jpg"))
        return state.SkipWithError("the two pictures differ");
    std::vector<uint8_t> rows;
    const auto inPlace = [&] {
        rig.renderer().readPixelRows(target.framebuffer(), GameRig::kW, GameRig::kH, rows);
        std::string error;
        saved = engine::PictureWriter::encodeAndWrite(dir + "in_place.jpg", engine::ImageFormat::Jpeg, rows,
                                                      GameRig::kW, GameRig::kH, true, error);
    };
    if (state.range(0) == 1) {
        inPlace();
        if (!saved || fileBytes(dir + "in_place.jpg") != fileBytes(dir + "plain.jpg"))
            return state.SkipWithError("the two pictures differ");
        tw_bench::interleave(state, inPlace, plain);
    } else {
        tw_bench::interleave(state, engine, plain);
    }
    state.counters["jpeg_kb"] = static_cast<double>(fileBytes(dir + "engine.jpg").size()) / 1024.0;
}
BENCHMARK(BM_SharePicture)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);
BENCHMARK(BM_SharePicture)
    ->Name("BM_SharePictureWork")
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(40);

// The colouring book with its panel, and a tap on Share that draws into the
// window afterwards.
struct ShareRig {
    GameRig rig;
    SettingPannel* panel = nullptr;

    bool open(benchmark::State& state) {
        if (!rig.ok()) return state.SkipWithError(("no headless GLES2: " + rig.error()).c_str()), false;
        tw_bench::showScreen(rig, colouringBook());
        Playarea* book = bookOf(rig);
        if (!book) return state.SkipWithError("no colouring book"), false;
        panel = book->settingPanel;
        // The first share's frames against plain ones: the window must not change.
        tapShare();
        const engine::PixelImage tapped = rig.readWindow();
        nextFrames();
        const engine::PixelImage next = rig.readWindow();
        rig.context().pictures().finishAll();
        rig.draw();
        const engine::PixelImage plain = rig.readWindow();
        if (tw_bench::differingPixels(tapped, plain) != 0 || tw_bench::differingPixels(next, plain) != 0)
            return state.SkipWithError("the share changes the window's picture"), false;
        return true;
    }
    // The previous iteration's picture is written first: a player does not
    // share every other frame, and its encoding would take the cores.
    void settle() { rig.context().pictures().finishAll(); }
    void tapShare() {
        // The tap's own pulse would make the next tap wait: each is a first tap.
        panel->shareItem->stopAllActions();
        panel->menuItemFunction(panel->shareItem);
        rig.draw();
    }
    // A frame without the tap, after the same settling; its seconds.
    double plainFrame() {
        settle();
        return secondsOf([&] { rig.draw(); });
    }
    // What the next tick does first, then its frame (the same picture).
    void nextFrame() {
        rig.context().pictures().poll();
        rig.draw();
    }
    // The frames that finish the picture; the slowest one's seconds.
    double nextFrames() {
        double slowest = 0.0;
        for (int i = 1; i < engine::RenderTexture::kPictureBands; ++i)
            slowest = std::max(slowest, secondsOf([&] { nextFrame(); }));
        return slowest;
    }
};

// Times the tap's frame (`tapFrame`) or the slowest of the frames after it,
// each share against a plain frame.
void shareFrames(benchmark::State& state, bool tapFrame) {
    ShareRig s;
    if (!s.open(state)) return;
    tw_bench::interleave(
        state,
        [&] {
            s.settle();
            const double tap = secondsOf([&] { s.tapShare(); });
            const double next = s.nextFrames();
            return tapFrame ? tap : next;
        },
        [&] { return s.plainFrame(); });
    s.rig.context().pictures().finishAll();
}
void BM_ShareFrame(benchmark::State& state) {
    shareFrames(state, true);
}
BENCHMARK(BM_ShareFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);
void BM_ShareNextFrames(benchmark::State& state) {
    shareFrames(state, false);
}
BENCHMARK(BM_ShareNextFrames)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
