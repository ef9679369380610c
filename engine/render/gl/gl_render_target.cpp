#include "engine/render/gl/gl_render_target.hpp"

#include <GLES2/gl2.h>

#include "engine/base/log.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/gl/pixel_image.hpp"

namespace engine {

GlRenderTarget::GlRenderTarget(GlRenderer& renderer, int width, int height)
    : renderer_(renderer), framebuffer_(width, height), texture_("render target", width, height, false) {
    if (!framebuffer_.valid())
        log("renderer: no framebuffer of %dx%d, the canvas stays empty", width, height);
    texture_.flippedV = true;
    texture_.deviceHandle = framebuffer_.texture();
    if (texture_.deviceHandle) renderer_.registerTargetTexture(texture_.deviceHandle);
}

GlRenderTarget::~GlRenderTarget() {
    while (open_ > 0) end();
    if (texture_.deviceHandle) renderer_.forgetTargetTexture(texture_.deviceHandle);
}

void GlRenderTarget::begin() {
    if (!framebuffer_.valid()) return;
    ++open_;
    renderer_.pushTarget(
        framebuffer_.framebuffer(), framebuffer_.width(), framebuffer_.height(),
        Size(static_cast<float>(framebuffer_.width()), static_cast<float>(framebuffer_.height())));
}

void GlRenderTarget::end() {
    if (open_ == 0) return;
    --open_;
    renderer_.popTarget();
}

RenderSink& GlRenderTarget::sink() {
    // Without a framebuffer, strokes meant for the canvas must not land on the screen.
    if (!framebuffer_.valid()) return discard_;
    return renderer_;
}

void GlRenderTarget::clear(Color4F color) {
    if (!framebuffer_.valid()) return;
    // Draws queued before the clear must land first.
    renderer_.flush();
    const bool bound = open_ > 0 && renderer_.isCurrentFramebuffer(framebuffer_.framebuffer());
    GLint previous = 0;
    GLint viewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.framebuffer());
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, framebuffer_.width(), framebuffer_.height());
    glClearColor(color.r * color.a, color.g * color.a, color.b * color.a, color.a);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!bound) {
        // Whatever was being drawn into goes on at its own size.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
}

bool GlRenderTarget::save(const std::string& path, ImageFormat format, std::string& error) {
    if (!framebuffer_.valid()) {
        error = "no framebuffer";
        return false;
    }
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    PixelImage image =
        renderer_.readPixels(framebuffer_.framebuffer(), framebuffer_.width(), framebuffer_.height());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // Stored premultiplied: over black for JPEG is the stored colour itself.
    if (format == ImageFormat::Png) unpremultiplyAlpha(image);
    return encodeImageFile(path, format, image, error);
}

}  // namespace engine
