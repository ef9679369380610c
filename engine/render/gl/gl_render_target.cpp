/*
 * Draws into an offscreen framebuffer by pushing it onto the renderer's target stack, and watches
 * the draws on their way to keep the box they cover. begin() and end() nest and are counted in
 * open_, so the destructor can close what is left open. Reading back goes through the renderer,
 * which sends pending draws out first; the pixels are then encoded at once or handed to the
 * context's picture writer. Without a framebuffer, draws are discarded, and saves fail with an
 * error.
 */
#include "engine/render/gl/gl_render_target.hpp"

#include <GLES2/gl2.h>

#include <algorithm>

#include "engine/base/log.hpp"
#include "engine/core/context.hpp"
#include "engine/image/pixel_image.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/picture_writer.hpp"

namespace engine {

GlRenderTarget::GlRenderTarget(GlRenderer& renderer, int width, int height)
    : renderer_(renderer),
      framebuffer_(width, height),
      texture_("render target", width, height, false),
      tracker_(renderer) {
    if (!framebuffer_.valid())
        log("renderer: no framebuffer of %dx%d, the canvas stays empty", width, height);
    texture_.flippedV = true;
    texture_.deviceHandle = framebuffer_.texture();
    // Paired with forgetTargetTexture in the destructor. A refused framebuffer has handle 0 and is
    // neither registered nor forgotten.
    if (texture_.deviceHandle) renderer_.registerTargetTexture(texture_.deviceHandle);
}

// A picture still being drawn over frames may draw from any target: it is
// finished before a target's pixels change or go.
static void beforeTargetChanges() {
    context().pictures().finishDrawing();
}

// The order matters: unfinished pictures may still read this target, each open begin() must give
// the renderer its former target back, and forgetting the texture flushes draws that sample it.
// Only after this body does framebuffer_ delete the GL names.
GlRenderTarget::~GlRenderTarget() {
    beforeTargetChanges();
    while (open_ > 0) end();
    if (texture_.deviceHandle) renderer_.forgetTargetTexture(texture_.deviceHandle);
}

void GlRenderTarget::begin() {
    if (!framebuffer_.valid()) return;
    beforeTargetChanges();
    texture_.pixelsChange();
    // Counted only once the framebuffer is known to be valid, so end() after a refused begin()
    // finds zero and pops nothing.
    ++open_;
    renderer_.pushTarget(
        framebuffer_.framebuffer(), framebuffer_.width(), framebuffer_.height(),
        Size(static_cast<float>(framebuffer_.width()), static_cast<float>(framebuffer_.height())));
}

void GlRenderTarget::end() {
    // An end() too many must not reach popTarget(), which would take away a target that someone
    // else pushed.
    if (open_ == 0) return;
    --open_;
    renderer_.popTarget();
}

RenderSink& GlRenderTarget::sink() {
    // Without a framebuffer, strokes meant for the canvas must not land on the screen.
    if (!framebuffer_.valid()) return discard_;
    return tracker_;
}

void GlRenderTarget::clear(Color4F color) {
    if (!framebuffer_.valid()) return;
    beforeTargetChanges();
    texture_.pixelsChange();
    // Draws queued before the clear must land first.
    renderer_.flush();
    // When this target is the one being drawn into, its framebuffer and full-size viewport are
    // already what the next draws need, so nothing is put back below.
    const bool bound = open_ > 0 && renderer_.isCurrentFramebuffer(framebuffer_.framebuffer());
    GLint previous = 0;
    GLint viewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.framebuffer());
    // glClear keeps to the scissor box, so a leftover clip would leave part of the target
    // uncleared.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, framebuffer_.width(), framebuffer_.height());
    // The target holds premultiplied colour: red 1, green 0.5, alpha 0.5 is cleared to red 0.5,
    // green 0.25, alpha 0.5.
    glClearColor(color.r * color.a, color.g * color.a, color.b * color.a, color.a);
    glClear(GL_COLOR_BUFFER_BIT);
    // A clear with any alpha makes the whole target count as drawn; a fully transparent one
    // empties the area again.
    tracker_.reset(color.a > 0.f, static_cast<float>(framebuffer_.width()),
                   static_cast<float>(framebuffer_.height()));
    if (!bound) {
        // Whatever was being drawn into goes on at its own size.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
}

PixelImage GlRenderTarget::readPixels() {
    if (!framebuffer_.valid()) return {};
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    PixelImage image =
        renderer_.readPixels(framebuffer_.framebuffer(), framebuffer_.width(), framebuffer_.height());
    // The renderer ends a read by binding its own current target, which need not be what the
    // caller had bound.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return image;
}

void GlRenderTarget::saveLater(const std::string& path, ImageFormat format,
                               std::function<void(bool ok, const std::string& error)> done) {
    if (!framebuffer_.valid()) {
        // Here the callback runs before saveLater returns, so a caller must be ready for it at
        // once.
        if (done) done(false, "no framebuffer");
        return;
    }
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    PictureWriter& writer = context().pictures();
    // Four bytes a pixel: 100x50 asks for 20000. The size_t cast comes first so that the product
    // is not computed in int.
    std::vector<uint8_t> rows =
        writer.buffer(static_cast<size_t>(framebuffer_.width()) * framebuffer_.height() * 4);
    renderer_.readPixelRows(framebuffer_.framebuffer(), framebuffer_.width(), framebuffer_.height(), rows);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    writer.write(path, format, std::move(rows), framebuffer_.width(), framebuffer_.height(), true,
                 std::move(done));
}

// Reads rows y0 up to but not including y1, counted from the bottom, into their own place in a
// buffer for the whole image, so that a picture can be read in strips. With a width of 100, row 10
// starts at byte 4000. The range is cut to the target; an empty range or a buffer too small for
// the whole image reads nothing.
void GlRenderTarget::readRows(int y0, int y1, std::vector<uint8_t>& rows) {
    const int w = framebuffer_.width();
    y0 = std::max(y0, 0), y1 = std::min(y1, framebuffer_.height());
    if (!framebuffer_.valid() || y1 <= y0 || rows.size() < static_cast<size_t>(w) * framebuffer_.height() * 4)
        return;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    renderer_.readPixelRowRange(framebuffer_.framebuffer(), w, y0, y1,
                                rows.data() + static_cast<size_t>(y0) * w * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

// Reads nothing from the device: the rows are expected as readRows() lays them out, for the full
// size of the target.
void GlRenderTarget::saveRowsLater(const std::string& path, ImageFormat format, std::vector<uint8_t> rows,
                                   std::function<void(bool ok, const std::string& error)> done) {
    if (!framebuffer_.valid()) {
        if (done) done(false, "no framebuffer");
        return;
    }
    context().pictures().write(path, format, std::move(rows), framebuffer_.width(), framebuffer_.height(),
                               true, std::move(done));
}

// Reads, converts and encodes before returning, so the result is known to the caller at once,
// unlike with saveLater().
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

// The box grows around vertex positions alone: clips and transparency are not looked at, so it may
// be larger than the pixels changed and may reach outside the target. Vertices at (10, 20) and
// (30, 5) give x 10 to 30 and y 5 to 20, which area() returns as a 20x15 rectangle at (10, 5).
void GlRenderTarget::Tracker::take(std::span<const Vertex> vertices) {
    for (const Vertex& v : vertices) {
        if (!any_) {
            // The first vertex replaces the box outright; whatever reset() left there must not be
            // merged in.
            x0_ = x1_ = v.pos.x, y0_ = y1_ = v.pos.y;
            any_ = true;
        }
        x0_ = std::min(x0_, v.pos.x), x1_ = std::max(x1_, v.pos.x);
        y0_ = std::min(y0_, v.pos.y), y1_ = std::max(y1_, v.pos.y);
    }
}

void GlRenderTarget::Tracker::drawTriangles(const Texture* texture, BlendFunc blend,
                                            std::span<const Vertex> vertices,
                                            std::span<const uint16_t> indices) {
    take(vertices);
    next_.drawTriangles(texture, blend, vertices, indices);
}

void GlRenderTarget::Tracker::drawQuad(const Texture* texture, BlendFunc blend, const Vertex (&v)[4]) {
    take(v);
    next_.drawQuad(texture, blend, v);
}

std::optional<Rect> GlRenderTarget::Tracker::area() const {
    if (!any_) return std::nullopt;
    return Rect(x0_, y0_, x1_ - x0_, y1_ - y0_);
}

void GlRenderTarget::Tracker::reset(bool whole, float w, float h) {
    // When `whole` is false the box set below is ignored until take() overwrites it.
    any_ = whole;
    x0_ = 0.f, y0_ = 0.f, x1_ = w, y1_ = h;
}

}  // namespace engine
