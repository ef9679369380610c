/*
 * Turns sprite and triangle draws into batches for GL. A draw passes through decide(), which picks
 * its device texture, blend state and any cutting, and is then written into the batcher under the
 * current clip. current_ holds the bound target, its view and its clips; pushTarget() saves it
 * whole and popTarget() brings it back. Pending draws belong to that target and its point size, so
 * changing target, reading pixels and releasing textures flush first. A kept quad skips decide()
 * as long as its memo still matches the texture and this renderer. A frame runs from beginFrame()
 * or beginFramePart() to endFrame().
 */
#include "engine/render/gl/gl_renderer.hpp"

#include <GLES2/gl2.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/core/context.hpp"
#include "engine/render/gl/gl_render_target.hpp"
#include "engine/render/gl/gl_warm_up.hpp"
#include "engine/render/gl/sprite_program.hpp"
#include "engine/render/picture_writer.hpp"
#include "engine/render/quad_trim.hpp"
#include "engine/render/texture.hpp"

namespace engine {

namespace {
// Each renderer takes its own number, so a memo or texture view filled by one is not mistaken for
// another's.
std::atomic<uint64_t> nextRendererId{1};
// No renderer's id (ids count up from 1) and no empty memo's (0).
constexpr uint64_t kNoMemoOwner = UINT64_MAX;
}  // namespace

// With an observer set, memoOwner_ is a value that no memo carries: kept quads then fail the match
// in drawKeptQuad and go through append(), where the observer sees them.
GlRenderer::GlRenderer(Options options)
    : options_(options),
      id_(nextRendererId++),
      memoOwner_(options.observer ? kNoMemoOwner : id_),
      store_([this] { flush(); }, options.prefetch) {
    std::string error;
    program_ = buildSpriteProgram(error);
    if (!program_) {
        log("renderer: %s", error.c_str());
        return;
    }
    uProjection_ = glGetUniformLocation(program_, "u_projection");
    uTexture_ = glGetUniformLocation(program_, "u_texture");
    // Rows are packed without padding both ways. GL's default of 4 would pad rows whose byte count
    // is not a multiple of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

void GlRenderer::setOptions(const Options& options) {
    // Draws made under the old options go out before the new ones take hold.
    flush();
    options_ = options;
    // Memos are left alone while an observer is set, so once it is removed those that still match
    // are used again.
    memoOwner_ = options.observer ? kNoMemoOwner : id_;
    store_.setPrefetch(options.prefetch);
}

GlRenderer::~GlRenderer() {
    // Pictures still being drawn over frames are drawn while we can.
    context().pictures().finishDrawing();
    warm_.reset();
    if (program_) glDeleteProgram(program_);
}

std::string GlRenderer::deviceName() const {
    const auto text = [](GLenum what) {
        // glGetString gives null when it fails, for instance without a context, and a std::string
        // must not be built from null.
        const auto* s = reinterpret_cast<const char*>(glGetString(what));
        return std::string(s ? s : "?");
    };
    return text(GL_VERSION) + " (" + text(GL_RENDERER) + ")";
}

// Only sets the work up; beginFrame() does it in steps and drops warm_ when step() reports the
// end.
void GlRenderer::warmUp(uint32_t framebuffer, int pixelWidth, int pixelHeight) {
    if (!ok()) return;
    warm_ = std::make_unique<GlWarmUp>(framebuffer, pixelWidth, pixelHeight);
}

void GlRenderer::beginFrame(uint32_t framebuffer, int pixelWidth, int pixelHeight, Size points) {
    beginFrame(framebuffer, points, PixelBox{0, 0, pixelWidth, pixelHeight});
}

void GlRenderer::beginFrame(uint32_t framebuffer, Size points, PixelBox viewport) {
    // Leftover draws must go out while current_ still describes the target they were made for.
    flush();
    // From the second frame on, a little of the warm-up before each frame's
    // clear: the first frame compiles only what it draws itself.
    if (warm_ && frame_ > 0 && warm_->step(*this, store_, kWarmUpPerFrame)) warm_.reset();
    openFrame(framebuffer, points, viewport, nullptr);
}

void GlRenderer::beginFramePart(uint32_t framebuffer, Size points, PixelBox viewport, const Rect& area) {
    flush();
    // No warm-up step: it draws over the framebuffer, which a part frame
    // keeps (whole frames are drawn while it lasts).
    openFrame(framebuffer, points, viewport, &area);
}

void GlRenderer::openFrame(uint32_t framebuffer, Size points, PixelBox viewport, const Rect* area) {
    // Targets left open by a frame that never reached endFrame() are dropped.
    targetStack_.clear();
    // Sizes are at least 1, so a minimised window cannot give an empty viewport. The new state
    // starts without clips.
    current_ = TargetState{
        framebuffer,
        TargetView{std::max(viewport.width, 1), std::max(viewport.height, 1), viewport.x, viewport.y, points},
        {},
        {}};
    bindTarget(current_);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    // glClear obeys the scissor box but not the viewport, hence the two cases. pushScissor()
    // converts through current_.view, so it can only run after current_ is set.
    if (area) {
        // Only the area is cleared, and it clips every draw of the frame.
        pushScissor(*area);
        // Marks the area's clip as the frame's own: popScissor() will not remove it, and
        // endFrame() does not report it as forgotten.
        current_.frameClips = 1;
        const ScissorBox& box = current_.clips.back();
        glEnable(GL_SCISSOR_TEST);
        glScissor(box.x, box.y, box.w, box.h);
    } else {
        // The clear ignores the viewport: the whole framebuffer goes black.
        glDisable(GL_SCISSOR_TEST);
    }
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    ++frame_;
    // Taken after the flush and any warm-up step, so their draw calls are not part of this frame's
    // figure.
    drawCallsAtFrameStart_ = batcher_.drawCalls();
    inFrame_ = true;
}

// For a frame that stays on screen without being drawn again: its textures are marked as used now,
// so that they do not age as if they had gone out of sight.
void GlRenderer::stillShown(const DrawList& frame) {
    frame.forEachTexture([this](const Texture& t) { const_cast<Texture&>(t).lastUsedFrame = frame_; });
}

void GlRenderer::endFrame() {
    flush();
    if (!targetStack_.empty()) {
        log("renderer: a render target was still open at the end of the frame");
        targetStack_.clear();
    }
    // Only clips above the frame's own were forgotten by a caller.
    if (current_.clips.size() > current_.frameClips)
        log("renderer: %zu clip(s) still pushed at the end of the frame",
            current_.clips.size() - current_.frameClips);
    current_.frameClips = 0;
    if (!current_.clips.empty()) {
        current_.clips.clear();
        // A new serial goes with every change of clip, or a later draw could join a batch made
        // under the old box by number alone.
        current_.clip = {ScissorBox{}, ++clipSerial_};
    }
    // Counted after the flush above, which makes the frame's last draw calls.
    lastFrameDrawCalls_ = static_cast<int>(batcher_.drawCalls() - drawCallsAtFrameStart_);
    inFrame_ = false;
}

void GlRenderer::bindTarget(const TargetState& t) {
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glViewport(t.view.originX, t.view.originY, t.view.pixelWidth, t.view.pixelHeight);
}

// Draws go to whatever framebuffer is bound, so the pending ones must leave before the switch. The
// outer target's clips are saved with it and do not apply inside the new one.
void GlRenderer::pushTarget(uint32_t framebuffer, int pixelWidth, int pixelHeight, Size points) {
    flush();
    targetStack_.push_back(current_);
    current_ = TargetState{
        framebuffer, TargetView{std::max(pixelWidth, 1), std::max(pixelHeight, 1), 0, 0, points}, {}, {}};
    bindTarget(current_);
}

void GlRenderer::popTarget() {
    // flush() reads the point size from current_, so it has to come before the state is replaced.
    flush();
    if (targetStack_.empty()) return;
    // The clip returns with its former serial, which still stands for the same box.
    current_ = std::move(targetStack_.back());
    targetStack_.pop_back();
    bindTarget(current_);
}

// Works out how a draw goes to the device; false means that it would change no pixel. `in` may be
// redirected to the cut quad in trimmed_, which the next cut overwrites, so callers use it before
// deciding another draw.
bool GlRenderer::decide(const Texture* texture, BlendFunc blend, std::span<const Vertex>& in, Decision& out) {
    out.view = texture ? &viewOf(*texture) : nullptr;
    out.handle = out.view ? out.view->name : store_.white();
    const BlendFunc effective = blend.effective();
    out.state = {true, effective.src, effective.dst};
    // With premultiplied blending the result is source + destination * (1 - alpha). Where the
    // image is opaque and each vertex alpha is 255, that is the source alone, so blending can be
    // off. Fixed factors go with it, since BlendState compares them even when blending is off. A
    // flippedV texture, as render targets have, does not count as opaque.
    const bool imageOpaque = texture == nullptr || (texture->opaque && !texture->flippedV);
    if (imageOpaque && blend == BlendFunc::premultiplied() &&
        std::all_of(in.begin(), in.end(), [](const Vertex& v) { return v.color.a == 255; }))
        out.state = {false, GL_ONE, GL_ZERO};
    out.parts = {};
    // Leaving out transparent texels is right only where a clear source keeps the pixel as it was.
    // Under a blend that writes even then, the full quad is needed.
    if (out.view && out.state.on && effective.clearSourceKeepsPixel()) {
        if (out.view->empty) return false;  // fully transparent: nothing to draw
        if (out.view->trimmed && !quadWithinContent(*out.view, in) &&
            trimQuadToContent(*out.view, in, trimmed_))
            in = trimmed_;
        // Parts depend on the clip and view of the moment, so they are asked for with each draw
        // and not stored in a memo.
        if (out.view->sparse && options_.skipEmptyRegions && in.size() == 4)
            out.parts = store_.sparse(texture->deviceHandle).partsUnder(in, current_.clip.box, current_.view);
    }
    return true;
}

// Turns uvs of the image into uvs of the page it lies in; `out` needs room for in.size() vertices.
// With u0 = 0.25 and du = 0.5, u = 1 becomes 0.75. Untextured and unmapped draws are copied as
// they are.
void GlRenderer::copyMapped(const Texture::DeviceView* view, std::span<const Vertex> in, Vertex* out) {
    if (!view || !view->mapped) {
        std::memcpy(out, in.data(), in.size() * sizeof(Vertex));
        return;
    }
    const float u0 = view->u0, v0 = view->v0, du = view->du, dv = view->dv;
    for (size_t i = 0; i < in.size(); ++i) {
        out[i].pos = in[i].pos;
        out[i].uv = {u0 + in[i].uv.x * du, v0 + in[i].uv.y * dv};
        out[i].color = in[i].color;
    }
}

void GlRenderer::observe(const Texture* texture, BlendFunc blend, const Decision& d,
                         std::span<const Vertex> in, const uint16_t* indices, size_t indexCount) {
    // Scratch reused by the next observed draw, so the span handed out is good only during the
    // callback. A quad comes with no indices, its order being fixed.
    observed_.resize(in.size());
    copyMapped(d.view, in, observed_.data());
    options_.observer->deviceDraw(
        DeviceDraw{texture, blend, d.handle, !d.state.on, current_.clip.box, observed_,
                   indices ? std::span(indices, indexCount) : std::span<const uint16_t>()});
}

void GlRenderer::drawTriangles(const Texture* texture, BlendFunc blend, std::span<const Vertex> vertices,
                               std::span<const uint16_t> indices) {
    if (!ok() || vertices.empty() || indices.empty()) return;
    // One draw is never split over flushes, so it must fit the 16-bit indices by itself.
    if (vertices.size() > GlBatcher::kMaxVertices) {
        // Once: a node that sends such draws sends them every frame.
        if (!reportedLargeDraw_)
            log("renderer: a draw of %zu vertices is too large, skipped", vertices.size());
        reportedLargeDraw_ = true;
        return;
    }
    append(texture, blend, vertices, indices.data(), indices.size());
}

// The flush comes first because it empties the counts that hasRoom() adds to. With 65532 vertices
// pending, four more would make 65536, past the limit of 65535, so they start a new load.
void GlRenderer::makeRoom(size_t vertices, size_t indices) {
    if (batcher_.vertexCount() + vertices > GlBatcher::kMaxVertices) flush();
    if (!batcher_.hasRoom(vertices, indices)) batcher_.grow(vertices, indices);
}

void GlRenderer::drawQuad(const Texture* texture, BlendFunc blend, const Vertex (&v)[4]) {
    if (!ok()) return;
    // Null indices stand for the fixed six of a quad.
    append(texture, blend, v, nullptr, 6);
}

void GlRenderer::drawKeptQuad(const Texture* texture, BlendFunc blend, const Vertex (&v)[4], QuadMemo& memo) {
    // What a kept quad costs is what this path costs: the rest is out of
    // line, so that nothing here needs a frame of its own.
    if (texture && ok()) {
        // The texture cache owns the texture; the device fields are ours to fill.
        auto& tex = const_cast<Texture&>(*texture);
        const Texture::DeviceView& view = tex.device;
        // The memo holds only if this renderer made it, the texture still has the same view,
        // pixels and opacity, and a moved quad was stored uncut. The corners of a cut quad were
        // computed from the old positions, so a move means cutting again.
        if (memo.sink == memoOwner_ && memo.stamp == view.stamp && view.owner == id_ &&
            view.generation == tex.generation && tex.deviceHandle != 0 && memo.opaque == tex.opaque &&
            (!memo.moved || memo.positionsAsGiven)) {
            // viewOf() is not called on this path, so the mark of last use is written here.
            tex.lastUsedFrame = frame_;
            if (memo.moved) {
                // Only the positions change: what the texture, blend and uv
                // mapping made of the quad holds.
                memo.moved = false;
                for (int i = 0; i < 4; ++i) memo.vertices[i].pos = v[i].pos;
            }
            // An image found to be fully transparent is remembered too, and costs only the match
            // above.
            if (memo.nothing) return;
            if (memo.sparse) return drawKeptParts(tex, v, memo);
            const BlendState state{memo.blendOn, memo.blendSrc, memo.blendDst};
            // The room test again here, and the quad's store written out in
            // appendQuad: this way the kept quad is a tail call with no frame
            // (8 instructions a sprite fewer, by callgrind, than through
            // appendDeviceQuad and a shared store).
            if (batcher_.hasRoom(4, 6))
                return batcher_.appendQuad(memo.texture, state, current_.clip, memo.vertices);
            return appendDeviceQuad(memo.texture, state, memo.vertices);
        }
    }
    // Any mismatch ends here: the draw is decided again and the memo refilled where it can be.
    drawQuadAnew(texture, blend, v, memo);
}

// Takes the caller's quad as well as the memo because the parts are found from image uvs, while
// memo.vertices already carry page uvs.
void GlRenderer::drawKeptParts(const Texture& tex, const Vertex (&v)[4], const QuadMemo& memo) {
    const BlendState state{memo.blendOn, memo.blendSrc, memo.blendDst};
    // A sparse image's parts depend on the target and its clip.
    std::span<const ScissorBox> parts;
    if (options_.skipEmptyRegions)
        if (SparseImage* image = store_.findSparse(tex.deviceHandle))
            parts = image->partsUnder(v, current_.clip.box, current_.view);
    // No parts means no cutting, not nothing to draw: the whole quad goes out under the current
    // clip.
    if (parts.empty()) return appendDeviceQuad(memo.texture, state, memo.vertices);
    if (!batcher_.hasRoom(4, 6)) makeRoom(4, 6);
    batcher_.appendQuadParts(memo.texture, state, parts, clipSerial_, memo.vertices);
}

void GlRenderer::drawQuadAnew(const Texture* texture, BlendFunc blend, const Vertex (&v)[4], QuadMemo& memo) {
    if (!ok()) return;
    // The memo is neither read nor changed while an observer is set.
    if (options_.observer) return append(texture, blend, v, nullptr, 6);
    // Cleared before any early return, so a quad that is not kept cannot match by what an earlier
    // texture left there.
    memo.clear();
    makeRoom(4, 6);
    std::span<const Vertex> in(v);
    Decision d;
    const bool draws = decide(texture, blend, in, d);
    // A sparse image's parts are looked up again under the caller's quad:
    // kept only when it went out uncut.
    if (!d.view || (d.view->sparse && in.data() != v)) {
        // Drawn but not kept, so the next call decides again. Untextured quads take this way too,
        // having no view to check a memo against.
        if (draws) appendDecided(d, in, nullptr, 6);
        return;
    }
    memo.sink = id_;
    memo.stamp = d.view->stamp;
    memo.opaque = texture->opaque;
    memo.nothing = !draws;
    memo.sparse = d.view->sparse;
    // decide() points `in` elsewhere when it cuts the quad, so an unchanged pointer means the
    // corners are the caller's own.
    memo.positionsAsGiven = in.data() == v;
    if (!draws) return;
    memo.texture = d.handle;
    memo.blendOn = d.state.on, memo.blendSrc = d.state.src, memo.blendDst = d.state.dst;
    // Stored with page uvs, so that a later match can copy the four vertices straight into the
    // batcher.
    copyMapped(d.view, in, memo.vertices);
    if (!memo.sparse) return appendDeviceQuad(d.handle, d.state, memo.vertices);
    appendDecided(d, in, nullptr, 6);
}

void GlRenderer::append(const Texture* texture, BlendFunc blend, std::span<const Vertex> in,
                        const uint16_t* indices, size_t indexCount) {
    // Only the 16-bit limit matters here; take() grows the storage by itself.
    if (batcher_.vertexCount() + in.size() > GlBatcher::kMaxVertices) flush();
    Decision d;
    if (!decide(texture, blend, in, d)) return;
    // The observer is told after the decision, so it gets the cut quad, and hears nothing of draws
    // that decide() turned down.
    if (options_.observer) observe(texture, blend, d, in, indices, indexCount);
    appendDecided(d, in, indices, indexCount);
}

void GlRenderer::appendDecided(const Decision& d, std::span<const Vertex> in, const uint16_t* indices,
                               size_t indexCount) {
    const GlBatcher::Slot slot = batcher_.take(in.size(), indexCount);
    copyMapped(d.view, in, slot.vertices);
    uint16_t* out = slot.indices;
    const uint16_t b = slot.base;
    if (!indices) {
        GlBatcher::quadIndices(out, b);
    } else {
        // A bad index must not read past this draw: checked once for the lot
        // (a plain loop, which the compiler does several at a time).
        uint16_t top = 0;
        for (size_t i = 0; i < indexCount; ++i) top = indices[i] > top ? indices[i] : top;
        if (top < in.size()) {
            // Indices count from the draw's own first vertex and are moved to its place in the
            // batch: with b = 8, {0, 1, 2} becomes {8, 9, 10}.
            for (size_t i = 0; i < indexCount; ++i) out[i] = static_cast<uint16_t>(b + indices[i]);
        } else {
            // An index out of range falls back to the draw's first vertex: with four vertices, 9
            // is written as b + 0.
            for (size_t i = 0; i < indexCount; ++i)
                out[i] = static_cast<uint16_t>(b + (indices[i] < in.size() ? indices[i] : 0));
        }
    }
    if (!d.parts.empty()) {
        // The whole quad once per part that can change a pixel, each clipped
        // to its part: the same pixels, the empty parts left out.
        batcher_.addParts(d.handle, d.state, d.parts, clipSerial_, slot.firstIndex,
                          static_cast<uint32_t>(indexCount));
        return;
    }
    batcher_.addToBatch(d.handle, d.state, current_.clip, slot.firstIndex, static_cast<uint32_t>(indexCount));
}

void GlRenderer::flush() {
    batcher_.flush(program_, uProjection_, uTexture_, current_.view.points);
}

void GlRenderer::forgetTargetTexture(uint32_t handle) {
    // Pending draws may sample it: they go out before the name is freed.
    flush();
    store_.forgetTarget(handle);
}

void GlRenderer::prefetch(const Texture& texture) {
    if (ok()) store_.prefetch(texture, frame_);
}

size_t GlRenderer::releaseUnusedTextures(uint64_t unusedFrames) {
    // Pending batches hold texture names, which must be drawn before the store may free them.
    flush();
    return store_.releaseUnused(frame_, unusedFrames);
}

// Converts a rectangle in points to framebuffer pixels. With 200 pixels over 100 points and the
// viewport at x = 5, points 10 to 30 become pixels 25 to 65. Edges are rounded, not sizes, so
// neighbours that share an edge meet without gap or overlap.
void GlRenderer::pushScissor(const Rect& worldRect) {
    const float sx = current_.view.pixelWidth / current_.view.points.width;
    const float sy = current_.view.pixelHeight / current_.view.points.height;
    const auto px = [](float v) { return static_cast<int>(std::lround(v)); };
    // Scissor boxes are framebuffer pixels: the viewport's corner is added.
    const float ox = static_cast<float>(current_.view.originX),
                oy = static_cast<float>(current_.view.originY);
    int x0 = px(ox + worldRect.getMinX() * sx), x1 = px(ox + worldRect.getMaxX() * sx);
    int y0 = px(oy + worldRect.getMinY() * sy), y1 = px(oy + worldRect.getMaxY() * sy);
    // A rectangle of negative size still gives an ordered box.
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    // The outer box is already cut to those around it, so meeting the top one is enough to stay
    // inside them all.
    if (!current_.clips.empty()) {
        const ScissorBox& outer = current_.clips.back();
        x0 = std::max(x0, outer.x);
        y0 = std::max(y0, outer.y);
        x1 = std::min(x1, outer.x + outer.w);
        y1 = std::min(y1, outer.y + outer.h);
    }
    // A box that misses the outer one gets size zero: if the outer ends at 50 and this starts at
    // 60, the width is max(0, -10) = 0. glScissor rejects negative sizes.
    current_.clips.push_back(ScissorBox{true, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
    current_.clip = {current_.clips.back(), ++clipSerial_};
}

void GlRenderer::popScissor() {
    // Pops only down to the frame's own clip, so an extra pop cannot open up the rest of a part
    // frame.
    if (current_.clips.size() <= current_.frameClips) {
        log("renderer: popScissor without a clip, ignored");
        return;
    }
    current_.clips.pop_back();
    current_.clip = {current_.clips.empty() ? ScissorBox{} : current_.clips.back(), ++clipSerial_};
}

void GlRenderer::finish() {
    flush();
    glFinish();
}

std::vector<uint8_t> GlRenderer::readPixelRows(uint32_t framebuffer, int pixelWidth, int pixelHeight) {
    std::vector<uint8_t> rows;
    readPixelRows(framebuffer, pixelWidth, pixelHeight, rows);
    return rows;
}

void GlRenderer::readPixelRows(uint32_t framebuffer, int pixelWidth, int pixelHeight,
                               std::vector<uint8_t>& rows) {
    const int w = std::max(pixelWidth, 1), h = std::max(pixelHeight, 1);
    rows.resize(static_cast<size_t>(w) * h * 4);
    readPixelRowRange(framebuffer, w, 0, h, rows.data());
}

// Rows y0 up to but not including y1, bottom first; `out` must hold (y1 - y0) * pixelWidth * 4
// bytes.
void GlRenderer::readPixelRowRange(uint32_t framebuffer, int pixelWidth, int y0, int y1, uint8_t* out) {
    if (y1 <= y0 || pixelWidth <= 0) return;
    // Must come before the bind below, or the pending draws would land in the framebuffer being
    // read.
    flush();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glReadPixels(0, y0, pixelWidth, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, out);
    // Later draws expect the renderer's own target to be bound. Callers that had another one bound
    // restore it themselves.
    bindTarget(current_);
}

PixelImage GlRenderer::readPixels(uint32_t framebuffer, int pixelWidth, int pixelHeight) {
    PixelImage image;
    image.width = std::max(pixelWidth, 1);
    image.height = std::max(pixelHeight, 1);
    image.rgba = readPixelRows(framebuffer, pixelWidth, pixelHeight);
    // GL rows run bottom-up.
    const size_t row = static_cast<size_t>(image.width) * 4;
    // Swaps rows from the outside in; with a height of 5, rows 0 and 4 and rows 1 and 3 change
    // places and the middle row stays.
    for (int y = 0; y < image.height / 2; ++y)
        std::swap_ranges(image.rgba.begin() + y * row, image.rgba.begin() + (y + 1) * row,
                         image.rgba.begin() + (image.height - 1 - y) * row);
    return image;
}

std::unique_ptr<RenderTarget> GlRenderer::createRenderTarget(int width, int height) {
    // The target keeps a reference to this renderer and uses it in its destructor, so it must be
    // destroyed first.
    return std::make_unique<GlRenderTarget>(*this, width, height);
}

}  // namespace engine
