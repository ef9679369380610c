// The settings panel's Share: the painted colouring book drawn into a render
// texture the size of the window, then saved as JPEG.
//
// BM_SharePicture: the engine's save (read back, handed to the worker,
// encoded, written, finished) against plain glReadPixels of the same target
// and libjpeg-turbo on that buffer, written the way a plain program writes a
// file (fopen, fwrite, fclose). The engine's durable write (a temporary file,
// synced, renamed over the old one, so that a crash never leaves half a
// picture) is the engine's cost. The two files are checked byte for byte
// first.
//
// BM_SharePictureWork: the same with the engine's own work done on the
// calling thread (the read-back and the very function the worker runs), so
// what the hand-over to the worker costs shows as the difference.
// BM_SharePictureParts: the read-back, the encoding and the write each
// against the plain program's (and the write as a durable one, synced).
//
// BM_ShareFrame: the frame in which Share is tapped (the panel records the
// activity's draws, the tick draws the first band of its picture; the frame
// is finished) against the same frame without the tap; BM_ShareNextFrames:
// the slowest of the frames after it that read the bands drawn before and
// draw the others (the last one hands the pixels on) against the same plain
// frame. The window's pictures
// are checked equal first. Their ms and max_ms say how long such frames take.
// Both draw the same state again, without the update step, and each share
// starts with the previous picture written.
//
// BM_ShareTaps: what a player gets from 100 taps on Share, half a second
// apart, in the colouring book with its panel open: every frame with its
// update step (the tap's pulse, the pictures' polling), drawn as the hosts
// draw it (only what changed, into a picture kept) and finished,
// while the pictures are encoded and written on the worker as they go,
// against as many rounds of plain frames. Counters give the distribution of
// all the frames: frame_p50_ms, frame_p99_ms, slowest_ms and over_20ms (how
// many frames took longer than 20 ms), and the same with plain_ for the
// plain rounds; taps_taken counts the taps the panel took; slowest_frame is
// the frame of the round (0: the tap's) whose median is the highest, and
// slowest_frame_ms that median; f0_ms .. f6_ms the medians of the frames
// that draw and read the picture's bands, the tap's first.
//
//   LP_NUM_THREADS=2 build/release/bench/tw_share_bench
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/game_screens.hpp"
#include "bench/interleaved_timing.hpp"
#include "engine/assets/atomic_write.hpp"
#include "engine/assets/file_utils.hpp"
#include "engine/core/touch.hpp"
#include "engine/image/jpeg_encoder.hpp"
#include "engine/render/gl/gl_render_target.hpp"
#include "engine/render/picture_writer.hpp"
#include "engine/scene/render_texture.hpp"
#include "engine/scene/scene.hpp"
#include "game/activities/colouring/playarea.hpp"
#include "game/kit/setting_pannel.hpp"

namespace {

using tw_bench::bookOf;
using tw_bench::colouringBook;
using tw_bench::GameRig;
using tw_bench::secondsOf;
using Bytes = std::vector<char>;

Bytes fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The plain way: the rows as read, bottom first, to libjpeg-turbo's defaults
// at quality 90 (RGBA in, alpha left out), into memory.
std::vector<uint8_t> plainEncode(const std::vector<uint8_t>& pixels, int w, int h) {
    std::vector<JSAMPROW> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        rows[size_t(y)] = const_cast<JSAMPROW>(pixels.data() + size_t(h - 1 - y) * size_t(w) * 4);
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
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

// Then one write, as a plain program writes a file.
bool plainWrite(const std::vector<uint8_t>& bytes, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f) ok = std::fclose(f) == 0 && ok;
    return ok;
}

void plainRead(uint32_t framebuffer, int w, int h, std::vector<uint8_t>& pixels) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
}

bool plainJpeg(uint32_t framebuffer, int w, int h, std::vector<uint8_t>& pixels, const std::string& path) {
    plainRead(framebuffer, w, h, pixels);
    return plainWrite(plainEncode(pixels, w, h), path);
}

// The colouring book drawn into a canvas the size of the window, as Share
// draws it.
struct PictureRig {
    GameRig rig;
    std::unique_ptr<engine::RenderTexture> picture;
    engine::GlRenderTarget* target = nullptr;
    std::string dir;

    bool open(benchmark::State& state) {
        if (!rig.ok()) return state.SkipWithError(("no headless GLES2: " + rig.error()).c_str()), false;
        tw_bench::showScreen(rig, colouringBook());
        Playarea* book = bookOf(rig);
        if (!book) return state.SkipWithError("no colouring book"), false;
        picture = engine::RenderTexture::create(GameRig::kW, GameRig::kH);
        picture->setPosition(GameRig::kW / 2.f, GameRig::kH / 2.f);
        picture->begin();
        book->settingPanel->settingMenu->setVisible(false);
        picture->drawNode(*book);
        book->settingPanel->settingMenu->setVisible(true);
        picture->end();
        target = &static_cast<engine::GlRenderTarget&>(picture->target());
        dir = rig.context().files().getWritablePath();
        return true;
    }
};

void BM_SharePicture(benchmark::State& state) {
    PictureRig p;
    if (!p.open(state)) return;
    GameRig& rig = p.rig;
    auto& picture = p.picture;
    auto& target = *p.target;
    const std::string& dir = p.dir;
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

// The save's parts, each timed alone against the plain program's same part,
// interleaved: read_ms (the renderer's read-back) against plain_read_ms
// (glReadPixels), encode_ms (the engine's JPEG encoder) against
// plain_encode_ms (libjpeg-turbo into memory), write_ms (the engine's write
// as the share makes it: a temporary file, checked, renamed over the old
// one) and synced_write_ms (the same with the sync to the disk a durable
// write adds) against plain_write_ms (fopen, fwrite, fclose). The subject's
// time is the three engine parts; the baseline's the three plain ones. The
// bytes are checked equal first.
void BM_SharePictureParts(benchmark::State& state) {
    PictureRig p;
    if (!p.open(state)) return;
    const int w = GameRig::kW, h = GameRig::kH;
    const uint32_t fb = p.target->framebuffer();
    std::vector<uint8_t> rows, pixels(size_t(w) * h * 4), bytes;
    std::string error;
    p.rig.renderer().readPixelRows(fb, w, h, rows);
    plainRead(fb, w, h, pixels);
    if (rows != pixels) return state.SkipWithError("the read-backs differ");
    if (!engine::encodeJpeg(rows.data(), w, h, true, 90, bytes, error) || bytes != plainEncode(pixels, w, h))
        return state.SkipWithError("the encodings differ");
    std::vector<double> read, encode, write, synced, plainReadT, plainEncodeT, plainWriteT;
    bool ok = true;
    tw_bench::interleave(
        state,
        [&] {
            const double r = secondsOf([&] { p.rig.renderer().readPixelRows(fb, w, h, rows); });
            const double e =
                secondsOf([&] { ok &= engine::encodeJpeg(rows.data(), w, h, true, 90, bytes, error); });
            const double wr = secondsOf([&] {
                ok &= engine::writeFileAtomically(p.dir + "parts.jpg", bytes, error,
                                                  engine::Durability::Unsynced);
            });
            synced.push_back(secondsOf(
                [&] { ok &= engine::writeFileAtomically(p.dir + "parts_synced.jpg", bytes, error); }));
            read.push_back(r), encode.push_back(e), write.push_back(wr);
            return r + e + wr;
        },
        [&] {
            const double r = secondsOf([&] { plainRead(fb, w, h, pixels); });
            std::vector<uint8_t> plain;
            const double e = secondsOf([&] { plain = plainEncode(pixels, w, h); });
            const double wr = secondsOf([&] { ok &= plainWrite(plain, p.dir + "parts_plain.jpg"); });
            plainReadT.push_back(r), plainEncodeT.push_back(e), plainWriteT.push_back(wr);
            return r + e + wr;
        });
    if (!ok) return state.SkipWithError(("a write failed: " + error).c_str());
    const auto ms = [](const std::vector<double>& v) { return tw_bench::median(v) * 1e3; };
    state.counters["read_ms"] = ms(read);
    state.counters["encode_ms"] = ms(encode);
    state.counters["write_ms"] = ms(write);
    state.counters["synced_write_ms"] = ms(synced);
    state.counters["plain_read_ms"] = ms(plainReadT);
    state.counters["plain_encode_ms"] = ms(plainEncodeT);
    state.counters["plain_write_ms"] = ms(plainWriteT);
}
BENCHMARK(BM_SharePictureParts)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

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
        nextFrame();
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
        for (int i = 1; i < engine::RenderTexture::kPictureTicks; ++i)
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

// A tap where `item` shows, as the host delivers one (view pixels, y down).
void tap(GameRig& rig, const engine::Node& item) {
    const engine::Rect box = item.boundingBox();
    const engine::Vec2 world = item.getParent()->convertToWorldSpace({box.getMidX(), box.getMidY()});
    engine::Touch touch;
    touch.location = touch.previousLocation = touch.startLocation = {world.x, GameRig::kH - world.y};
    rig.director().dispatchTouches(engine::TouchPhase::Began, {touch});
    rig.director().dispatchTouches(engine::TouchPhase::Ended, {touch});
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * double(v.size())))];
}

void frameCounters(benchmark::State& state, const std::string& prefix, const std::vector<double>& frames) {
    state.counters[prefix + "frame_p50_ms"] = percentile(frames, 0.5) * 1e3;
    state.counters[prefix + "frame_p99_ms"] = percentile(frames, 0.99) * 1e3;
    state.counters[prefix + "slowest_ms"] =
        frames.empty() ? 0.0 : *std::max_element(frames.begin(), frames.end()) * 1e3;
    state.counters[prefix + "over_20ms"] =
        static_cast<double>(std::count_if(frames.begin(), frames.end(), [](double f) { return f > 0.020; }));
}

void BM_ShareTaps(benchmark::State& state) {
    constexpr int kRoundFrames = 30;
    GameRig rig;
    if (!rig.ok()) return state.SkipWithError(("no headless GLES2: " + rig.error()).c_str());
    tw_bench::showScreen(rig, colouringBook());
    Playarea* book = bookOf(rig);
    if (!book) return state.SkipWithError("no colouring book");
    SettingPannel* panel = book->settingPanel;
    tap(rig, *panel->settingButton);
    for (int i = 0; i < 90; ++i) rig.frame();
    if (!panel->shareItem->isVisible()) return state.SkipWithError("the settings panel did not open");
    int taken = 0;
    const std::string path = rig.context().files().getWritablePath() + SettingPannel::kPictureName;
    std::vector<double> shareFrames, plainFrames;
    // Each frame of a share's round against the same frame of the others.
    std::vector<std::vector<double>> byFrame(kRoundFrames);
    const auto round = [&](bool share, std::vector<double>& frames) {
        double slowest = 0.0;
        for (int i = 0; i < kRoundFrames; ++i) {
            const double s = secondsOf([&] {
                if (share && i == 0) {
                    tap(rig, *panel->shareItem);
                    // Taken, not refused as a tap on a busy panel: its pulse runs.
                    taken += panel->shareItem->numberOfRunningActions() > 0;
                }
                rig.frameKept();
            });
            frames.push_back(s);
            if (share) byFrame[size_t(i)].push_back(s);
            slowest = std::max(slowest, s);
        }
        return slowest;
    };
    std::error_code ec;
    std::filesystem::remove(path, ec);
    tw_bench::interleave(
        state, [&] { return round(true, shareFrames); }, [&] { return round(false, plainFrames); });
    rig.context().pictures().finishAll();
    if (!std::filesystem::exists(path)) state.SkipWithError("no picture was written");
    frameCounters(state, "", shareFrames);
    frameCounters(state, "plain_", plainFrames);
    state.counters["taps_taken"] = taken;
    // Which frame after the tap is slowest, as a rule (0: the tap's own).
    size_t worst = 0;
    for (size_t i = 1; i < byFrame.size(); ++i)
        if (tw_bench::median(byFrame[i]) > tw_bench::median(byFrame[worst])) worst = i;
    state.counters["slowest_frame"] = static_cast<double>(worst);
    state.counters["slowest_frame_ms"] = tw_bench::median(byFrame[worst]) * 1e3;
    // The frames that draw the picture's bands, each one's median.
    for (size_t i = 0; i < size_t(engine::RenderTexture::kPictureTicks); ++i)
        state.counters["f" + std::to_string(i) + "_ms"] = tw_bench::median(byFrame[i]) * 1e3;
}
BENCHMARK(BM_ShareTaps)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(100);

}  // namespace

BENCHMARK_MAIN();
