#pragma once
// A render target as a framebuffer object. Its texture is bottom-up
// (flippedV). Points and pixels are the same: a target of w x h points has
// w x h pixels.
#include <string>

#include "engine/image/pixel_image.hpp"
#include "engine/render/gl/gl_framebuffer.hpp"
#include "engine/render/render_device.hpp"
#include "engine/render/texture.hpp"

namespace engine {

class GlRenderer;

class GlRenderTarget : public RenderTarget {
public:
    GlRenderTarget(GlRenderer& renderer, int width, int height);
    ~GlRenderTarget() override;

    void begin() override;
    void end() override;
    RenderSink& sink() override;
    void clear(Color4F color) override;
    bool save(const std::string& path, ImageFormat format, std::string& error) override;
    // Reads the pixels back now (rows as the device gives them, bottom
    // first) and hands them to the context's PictureWriter.
    void saveLater(const std::string& path, ImageFormat format,
                   std::function<void(bool ok, const std::string& error)> done) override;
    void readRows(int y0, int y1, std::vector<uint8_t>& rows) override;
    void saveRowsLater(const std::string& path, ImageFormat format, std::vector<uint8_t> rows,
                       std::function<void(bool ok, const std::string& error)> done) override;
    std::optional<Rect> drawnArea() const override { return tracker_.area(); }
    // The device rasterises a frame's draws when the frame is finished: a
    // picture drawn in halves over two frames costs each about half.
    bool spreadsOverFrames() const override { return framebuffer_.valid(); }
    // Its pixels, premultiplied, top row first (empty without a framebuffer).
    PixelImage readPixels();
    // The framebuffer object (0 without one), for baselines that read it with plain GL.
    uint32_t framebuffer() const { return framebuffer_.framebuffer(); }
    const Texture* texture() const override { return &texture_; }
    int pixelWidth() const override { return framebuffer_.width(); }
    int pixelHeight() const override { return framebuffer_.height(); }

private:
    // Hands draws on to the renderer and keeps the box around their vertices.
    class Tracker : public RenderSink {
    public:
        explicit Tracker(RenderSink& next) : next_(next) {}
        void drawTriangles(const Texture* texture, BlendFunc blend, std::span<const Vertex> vertices,
                           std::span<const uint16_t> indices) override;
        void drawQuad(const Texture* texture, BlendFunc blend, const Vertex (&v)[4]) override;
        void pushScissor(const Rect& worldRect) override { next_.pushScissor(worldRect); }
        void popScissor() override { next_.popScissor(); }
        std::optional<Rect> area() const;
        void reset(bool whole, float w, float h);

    private:
        void take(std::span<const Vertex> vertices);
        RenderSink& next_;
        bool any_ = false;
        float x0_ = 0.f, y0_ = 0.f, x1_ = 0.f, y1_ = 0.f;
    };

    GlRenderer& renderer_;
    GlFramebuffer framebuffer_;
    Texture texture_;
    NullRenderSink discard_;
    Tracker tracker_;
    int open_ = 0;
};

}  // namespace engine
