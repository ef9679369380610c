#pragma once
// A colour texture with a framebuffer object around it: the pixels of a render
// target, and the "window" of the headless host. Move-only GPU object.
#include <cstdint>

namespace engine {

class GlFramebuffer {
public:
    // Needs a current GLES2 context. valid() is false when the driver refuses.
    GlFramebuffer(int pixelWidth, int pixelHeight);
    ~GlFramebuffer();
    GlFramebuffer(GlFramebuffer&& other) noexcept;
    GlFramebuffer& operator=(GlFramebuffer&& other) noexcept;
    GlFramebuffer(const GlFramebuffer&) = delete;
    GlFramebuffer& operator=(const GlFramebuffer&) = delete;

    bool valid() const { return fbo_ != 0; }
    uint32_t framebuffer() const { return fbo_; }
    uint32_t texture() const { return texture_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    void release();
    uint32_t fbo_ = 0;
    uint32_t texture_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace engine
