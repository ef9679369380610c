#pragma once
// The baseline of a frame: the draws a scene emits, captured once, then drawn
// again with plain GL calls and nothing else. Each draw keeps its image, its
// vertices, its blend function and its clip, in the scene's order; all
// vertices sit in one static buffer, so a replayed frame costs one set of
// state changes and one glDrawElements per draw: no batching, blending never
// turned off, nothing looked up.
//
// Taken as a renderer sends them to the device, draws sample their image
// where that renderer keeps it (an atlas page) with the very vertices it
// uploads (uvs mapped into the page, quads cut to the image's content), so
// the replay's pixels are the renderer's exactly. Taken as the scene emits
// them, each image is uploaded to a texture of its own and the quads are
// drawn whole; the texture coordinates then round differently, by one level
// in a few pixels.
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/base/geometry.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/render_sink.hpp"

namespace engine {
class Texture;
}

namespace tw_bench {

struct CapturedDraw {
    const engine::Texture* texture;
    uint32_t resolvedTexture;  // the device's; 0 when taken as the scene emits them
    engine::BlendFunc blend;
    bool clipped;
    int clip[4];  // x, y, w, h in pixels
    uint32_t firstIndex;
    uint32_t indexCount;
};

// Records draws: as the scene emits them (drawn into as a RenderSink), or as
// a renderer sends them to the device (its observer: GameRig::drawObserved).
// `pixelsPerPoint` converts the scene's clips the way the renderer does for
// the window.
class CaptureSink : public engine::RenderSink, public engine::GlRenderer::DrawObserver {
public:
    explicit CaptureSink(float pixelsPerPoint = 1.f) : scale_(pixelsPerPoint) {}
    void drawTriangles(const engine::Texture* texture, engine::BlendFunc blend,
                       std::span<const engine::Vertex> vertices, std::span<const uint16_t> indices) override;
    void pushScissor(const engine::Rect& worldRect) override;
    void popScissor() override;
    void deviceDraw(const engine::GlRenderer::DeviceDraw& draw) override;
    // Ready for another frame's draws.
    void clear() { draws.clear(), vertices.clear(), indices.clear(), clips_.clear(); }

    std::vector<CapturedDraw> draws;
    std::vector<engine::Vertex> vertices;
    std::vector<uint32_t> indices;

private:
    void add(CapturedDraw d, std::span<const engine::Vertex> v, std::span<const uint16_t> i);
    float scale_;
    std::vector<std::array<int, 4>> clips_;
};

class GlReplay {
public:
    // Needs the GL context current; uploads what the capture's draws sample.
    GlReplay(const CaptureSink& capture, engine::Size points);
    ~GlReplay();
    GlReplay(const GlReplay&) = delete;
    GlReplay& operator=(const GlReplay&) = delete;

    bool ok() const { return program_ != 0; }
    // Takes another frame's draws, their vertices uploaded anew (`usage`: a GL
    // buffer usage; a frame that changes is GL_STREAM_DRAW).
    void load(const CaptureSink& capture, uint32_t usage);
    // Clears `framebuffer` (w x h pixels) to black and draws every captured draw.
    void draw(uint32_t framebuffer, int w, int h);
    size_t drawCount() const { return draws_.size(); }

private:
    uint32_t textureFor(const engine::Texture* texture);

    std::vector<CapturedDraw> draws_;
    std::vector<uint32_t> names_;  // per draw
    std::map<const engine::Texture*, uint32_t> own_;
    engine::Size points_;
    uint32_t program_ = 0, vbo_ = 0, ibo_ = 0, white_ = 0;
    int uProjection_ = -1, uTexture_ = -1;
};

}  // namespace tw_bench
