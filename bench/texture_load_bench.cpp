// Every PNG of the pack loaded for drawing: the texture cache and the
// renderer (decode, premultiply with what drawing needs to know in the same
// pass, into an atlas page or a texture of its own) against libpng's simple
// API, the same premultiplication and one glTexImage2D per file. Before
// anything is timed, every image's texels on the device are read back from
// both and checked equal. Each iteration starts with nothing on the device;
// the engine's images go there as the game's do, drawn (once each, into a
// target of a few pixels).
//
// BM_TextureLoad/serial decodes each image at its first draw, as a scene's
// first frame without a head start does; BM_TextureLoad/ahead asks for all of
// them first, as building a scene does, so the worker threads decode while
// the draws come (the baseline stays on one thread either way).
//
//   LP_NUM_THREADS=2 build/release/bench/tw_texture_load_bench
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/game_rig.hpp"
#include "bench/interleaved_timing.hpp"
#include "engine/render/gl/gl_framebuffer.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/texture_cache.hpp"

namespace {

using tw_bench::GameRig;

std::string packDir() {
    const char* pack = std::getenv("TW_ASSETS");
    return pack ? pack : TW_ASSET_DIR;
}

std::vector<std::string> packImages() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(packDir()))
        if (e.path().extension() == ".png") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The texels of `texture` (w x h at x, y), read through a framebuffer.
engine::PixelImage texels(uint32_t texture, int x, int y, int w, int h) {
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    engine::PixelImage out;
    out.width = w, out.height = h;
    out.rgba.resize(size_t(w) * h * 4);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return out;
}

struct Plain {
    std::vector<uint32_t> textures;
    std::vector<int> widths, heights;
};

// The least way: libpng into RGBA, premultiplied as the renderer draws it, one texture each.
void plainLoad(const std::vector<std::string>& names, Plain& out) {
    out = {};
    std::vector<uint8_t> pixels;
    for (const std::string& name : names) {
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&png, (packDir() + "/" + name).c_str())) continue;
        png.format = PNG_FORMAT_RGBA;
        pixels.resize(PNG_IMAGE_SIZE(png));
        if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) continue;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            const unsigned a = pixels[i + 3];
            if (a == 255) continue;
            for (int c = 0; c < 3; ++c) pixels[i + c] = uint8_t((pixels[i + c] * a + 127) / 255);
        }
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(png.width), GLsizei(png.height), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels.data());
        out.textures.push_back(t);
        out.widths.push_back(int(png.width));
        out.heights.push_back(int(png.height));
    }
    glFinish();
}

void plainRelease(Plain& p) {
    for (uint32_t t : p.textures) glDeleteTextures(1, &t);
    p.textures.clear();
}

// A small target to draw the loads into: what counts is the images' way to
// the device, not the pixels.
constexpr int kTargetSide = 4;

// Each texture drawn once as a quad in a frame of its own into `target`.
void drawEach(GameRig& rig, uint32_t target, const std::vector<const engine::Texture*>& textures,
              engine::BlendFunc blend, const engine::Vertex (&quad)[4]) {
    const float side = float(kTargetSide);
    rig.renderer().beginFrame(target, kTargetSide, kTargetSide, engine::Size(side, side));
    for (const engine::Texture* t : textures) rig.renderer().drawQuad(t, blend, quad);
    rig.renderer().endFrame();
}

// The engine's way: drawn, each image is decoded and uploaded at its first
// draw; `ahead`: every texture asked for before the first draw.
void engineLoad(GameRig& rig, uint32_t target, const std::vector<std::string>& names, bool ahead,
                std::vector<const engine::Texture*>& out) {
    out.clear();
    engine::TextureCache& cache = rig.context().textures();
    const engine::Vertex quad[4] = {{{0, 0}, {0, 1}, {255, 255, 255, 255}},
                                    {{1, 0}, {1, 1}, {255, 255, 255, 255}},
                                    {{0, 1}, {0, 0}, {255, 255, 255, 255}},
                                    {{1, 1}, {1, 0}, {255, 255, 255, 255}}};
    if (ahead)
        for (const std::string& name : names) out.push_back(cache.get(name));
    const float side = float(kTargetSide);
    rig.renderer().beginFrame(target, kTargetSide, kTargetSide, engine::Size(side, side));
    for (size_t i = 0; i < names.size(); ++i) {
        const engine::Texture* t = ahead ? out[i] : cache.get(names[i]);
        if (!ahead) out.push_back(t);
        rig.renderer().drawQuad(t, engine::BlendFunc::premultiplied(), quad);
    }
    rig.renderer().endFrame();
    rig.renderer().finish();
}

// Where the renderer keeps each image it was told of: the texture bound and
// the quad's corner uvs, as the device gets them.
struct Placement : engine::GlRenderer::DrawObserver {
    struct Where {
        uint32_t texture = 0;
        engine::Vec2 first, last;
    };
    std::map<const engine::Texture*, Where> of;
    void deviceDraw(const engine::GlRenderer::DeviceDraw& draw) override {
        of[draw.image] = {draw.texture, draw.vertices.front().uv, draw.vertices.back().uv};
    }
};

void engineRelease(GameRig& rig) {
    rig.context().textures().clear();
    rig.renderer().releaseUnusedTextures(0);
}

void textureLoad(benchmark::State& state, bool ahead) {
    GameRig rig(false);
    if (!rig.ok()) return state.SkipWithError(("no headless GLES2: " + rig.error()).c_str());
    rig.renderer().setOptions({.prefetch = ahead, .skipEmptyRegions = true});
    engine::GlFramebuffer target(kTargetSide, kTargetSide);
    const std::vector<std::string> names = packImages();
    std::vector<const engine::Texture*> loaded;
    Plain plain;
    engineLoad(rig, target.framebuffer(), names, ahead, loaded);
    plainLoad(names, plain);
    if (loaded.size() != plain.textures.size()) return state.SkipWithError("the two loaded other files");
    // Where the renderer keeps each image: its quad's corner uvs, as the device
    // gets them (under a blend that never cuts a quad to its content).
    const int page = rig.renderer().atlasPageSize();
    const engine::Vertex corner[4] = {{{0, 0}, {0, 0}, {255, 255, 255, 255}},
                                      {{1, 0}, {1, 0}, {255, 255, 255, 255}},
                                      {{0, 1}, {0, 1}, {255, 255, 255, 255}},
                                      {{1, 1}, {1, 1}, {255, 255, 255, 255}}};
    Placement placement;
    rig.renderer().setOptions({.prefetch = ahead, .skipEmptyRegions = true, .observer = &placement});
    drawEach(rig, target.framebuffer(), loaded, {engine::gl_factor::kOne, engine::gl_factor::kZero}, corner);
    rig.renderer().setOptions({.prefetch = ahead, .skipEmptyRegions = true});
    for (size_t i = 0; i < loaded.size(); ++i) {
        const auto it = placement.of.find(loaded[i]);
        if (it == placement.of.end()) return state.SkipWithError(("no texture for " + names[i]).c_str());
        const Placement::Where& where = it->second;
        const int w = plain.widths[i], h = plain.heights[i];
        const bool own = where.last.x == 1.f && where.last.y == 1.f;
        const int x = own ? 0 : int(std::lround(where.first.x * page));
        const int y = own ? 0 : int(std::lround(where.first.y * page));
        if (tw_bench::differingPixels(texels(where.texture, x, y, w, h),
                                      texels(plain.textures[i], 0, 0, w, h)) != 0)
            return state.SkipWithError(("texels differ for " + names[i]).c_str());
    }
    engineRelease(rig);
    plainRelease(plain);
    tw_bench::interleave(
        state,
        [&] {
            engineLoad(rig, target.framebuffer(), names, ahead, loaded);
            engineRelease(rig);
        },
        [&] {
            plainLoad(names, plain);
            plainRelease(plain);
        });
    state.counters["images"] = static_cast<double>(names.size());
}

}  // namespace

BENCHMARK_CAPTURE(textureLoad, serial, false)
    ->Name("BM_TextureLoad/serial")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(12);
BENCHMARK_CAPTURE(textureLoad, ahead, true)
    ->Name("BM_TextureLoad/ahead")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(12);
BENCHMARK_MAIN();
