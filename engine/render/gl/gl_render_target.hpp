#pragma once
// A render target as a framebuffer object. Its texture is bottom-up
// (flippedV). Points and pixels are the same: a target of w x h points has
// w x h pixels.
#include <string>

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
    const Texture* texture() const override { return &texture_; }
    int pixelWidth() const override { return framebuffer_.width(); }
    int pixelHeight() const override { return framebuffer_.height(); }

private:
    GlRenderer& renderer_;
    GlFramebuffer framebuffer_;
    Texture texture_;
    NullRenderSink discard_;
    int open_ = 0;
};

}  // namespace engine
