#pragma once
// An offscreen canvas: begin, draw nodes into it, end; clear; save. With a render
// device it is a framebuffer object; without one (logic-only runs) a stand-in
// records what was drawn (quad centres) so tests can count stamps. The node
// shows the canvas's pixels, centred on its position (anchor the centre).
//
// drawNode(n) draws n with its own node-to-parent transform, as if its parent
// sat unscaled at the canvas origin: the canvas's pixels cover its points from
// the bottom-left corner.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/render_device.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/node.hpp"

namespace engine {

struct RecordedDraw {
    const Texture* texture;
    BlendFunc blend;
    Vec2 centre;    // centre of the quad, canvas points
    Color4B color;  // colour of its first vertex
};

// The stand-in used without a render device.
class RecordingRenderTarget : public RenderTarget, public RenderSink {
public:
    RecordingRenderTarget(int w, int h);
    void begin() override;
    void end() override;
    RenderSink& sink() override { return *this; }
    void clear(Color4F color) override;
    bool save(const std::string& path, ImageFormat format, std::string& error) override;
    const Texture* texture() const override { return &texture_; }
    int pixelWidth() const override { return w_; }
    int pixelHeight() const override { return h_; }

    void drawTriangles(const Texture* texture, BlendFunc blend, std::span<const Vertex> vertices,
                       std::span<const uint16_t> indices) override;
    void pushScissor(const Rect&) override {}
    void popScissor() override {}

    // Quads drawn since the last clear (bounded: the oldest are dropped past kKeep).
    const std::vector<RecordedDraw>& draws() const { return draws_; }
    uint64_t drawsSinceClear() const { return total_; }
    int beginCount() const { return begins_; }
    static constexpr size_t kKeep = 200000;

private:
    int w_, h_;
    Texture texture_;
    std::vector<RecordedDraw> draws_;
    uint64_t total_ = 0;
    int begins_ = 0;
    bool open_ = false;
};

class RenderTexture : public Node {
public:
    RenderTexture();
    // w x h points (cut to whole numbers by the caller), 32-bit RGBA, transparent.
    static std::unique_ptr<RenderTexture> create(int width, int height);

    void begin();
    void drawNode(Node& node);
    // Draws `node` as it is now, with the device's work spread over frames so
    // that none pays for all of it: what it draws is recorded now, the lowest
    // band of rows drawn at the next tick (a tap's own frame: touches come
    // before the tick), one more band at each tick after, the rest at once
    // when anything it draws from is about to change (see
    // PictureWriter::finishDrawing). A save asked for after it reads each
    // band back at the tick after the one that drew it (the device has drawn
    // it by then), and hands the pixels on at the tick after the last band:
    // kPictureTicks ticks from now. Without a render device that gains by
    // it, all of it at once.
    static constexpr int kPictureBands = 6;
    static constexpr int kPictureTicks = kPictureBands + 1;
    void drawNodeOverFrames(Node& node);
    void end();
    void clear(Color4F color);
    // Saves into the writable directory under `fileName`. Finished on return.
    // False (with one log line) when the file cannot be written.
    bool saveToFile(const std::string& fileName, ImageFormat format);
    // The same without waiting for the file: the pixels are taken now, and
    // `then(saved)` runs once the file is complete or could not be written
    // (one log line): at once without a render device, on a later frame's
    // tick with one (the encoding and writing go on a worker thread).
    void saveToFile(const std::string& fileName, ImageFormat format, std::function<void(bool saved)> then);

    RenderTarget& target() { return *target_; }
    // The stand-in, when there is no render device (tests); else null.
    RecordingRenderTarget* recording() { return recording_; }

    void draw(RenderSink& sink, const AffineTransform& world) override;
    // Shown only over the part drawn into it since its last clear (on by
    // default: the rest is transparent; benchmarks compare).
    void setClipToDrawn(bool on) { clipToDrawn_ = on; }

private:
    struct Spread;
    // Also held by a drawing still spread over frames: it may outlive the node.
    std::shared_ptr<RenderTarget> target_;
    std::shared_ptr<Spread> spread_;
    RecordingRenderTarget* recording_ = nullptr;
    bool drawing_ = false;
    bool clipToDrawn_ = true;
};

}  // namespace engine
