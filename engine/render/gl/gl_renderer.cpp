#include "engine/render/gl/gl_renderer.hpp"

#include <GLES2/gl2.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/assets/file_utils.hpp"
#include "engine/base/log.hpp"
#include "engine/core/background_work.hpp"
#include "engine/core/context.hpp"
#include "engine/image/image_codec.hpp"
#include "engine/render/gl/gl_render_target.hpp"
#include "engine/render/gl/gl_sampling.hpp"
#include "engine/render/gl/sprite_program.hpp"
#include "engine/render/picture_writer.hpp"
#include "engine/render/quad_trim.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/texture_cache.hpp"

namespace engine {

namespace {
std::atomic<uint64_t> nextRendererId{1};
std::atomic<uint64_t> nextViewStamp{1};
}  // namespace

static_assert(sizeof(Vertex) == 20, "vertices are uploaded as they are");
static_assert(offsetof(Vertex, uv) == 8 && offsetof(Vertex, color) == 16);

namespace {

constexpr size_t kMaxVertices = 65535;

}  // namespace

struct GlRenderer::WarmUp {
    uint32_t framebuffer = 0;
    int width = 1, height = 1;
    size_t next = 0;
    std::vector<std::unique_ptr<Texture>> shaped;
    std::unique_ptr<GlFramebuffer> scratch;
};

GlRenderer::UvBox GlRenderer::contentBox(const ImageFacts& facts, int width, int height) {
    if (!facts.visible) return {0, 0, 0, 0};
    // Linear filtering reaches half a texel past the last non-empty one; one
    // full texel keeps rounding on the safe side.
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    return {std::max(0.f, (facts.x0 - 1) / w), std::max(0.f, (facts.y0 - 1) / h),
            std::min(1.f, (facts.x1 + 2) / w), std::min(1.f, (facts.y1 + 2) / h)};
}

std::vector<GlRenderer::UvBox> GlRenderer::sparseRegions(const ImageFacts& facts, int width, int height) {
    // Tiles of kTile texels that hold a visible texel within two texels of
    // them (the filter's reach, with room for rounding): the 4 x 4 blocks are
    // widened by one block, then looked at tile by tile. Runs of such tiles
    // along a row, and runs equal from row to row, become rectangles; a
    // coarser grid is tried while there are too many of them.
    std::vector<UvBox> regions;
    if (facts.blocks.empty() || !facts.visible) return regions;
    const int bw = facts.blocksWide, bh = facts.blocksHigh;
    // Widened along rows, then down columns: the same as each block marking
    // its eight neighbours.
    std::vector<uint8_t> across(facts.blocks.size()), wide(facts.blocks.size());
    for (int by = 0; by < bh; ++by) {
        const uint8_t* in = &facts.blocks[static_cast<size_t>(by) * bw];
        uint8_t* out = &across[static_cast<size_t>(by) * bw];
        for (int bx = 0; bx < bw; ++bx)
            out[bx] = in[bx] | (bx > 0 ? in[bx - 1] : 0) | (bx + 1 < bw ? in[bx + 1] : 0);
    }
    for (int by = 0; by < bh; ++by) {
        const uint8_t* mid = &across[static_cast<size_t>(by) * bw];
        const uint8_t* up = by > 0 ? mid - bw : mid;
        const uint8_t* down = by + 1 < bh ? mid + bw : mid;
        uint8_t* out = &wide[static_cast<size_t>(by) * bw];
        for (int bx = 0; bx < bw; ++bx) out[bx] = mid[bx] | up[bx] | down[bx];
    }
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    struct Run {
        int x0, x1, y0, y1;  // tiles, exclusive ends
    };
    std::vector<Run> open, done, row, next;
    std::vector<uint8_t> tiles;
    for (int tile = kTile; tile <= 4 * kTile; tile *= 2) {
        const int per = tile / 4;  // blocks per tile side
        const int tw = (bw + per - 1) / per, th = (bh + per - 1) / per;
        // Which tiles hold a widened block, in one pass over the blocks.
        tiles.assign(static_cast<size_t>(tw) * th, 0);
        for (int by = 0; by < bh; ++by) {
            const uint8_t* in = &wide[static_cast<size_t>(by) * bw];
            uint8_t* out = &tiles[static_cast<size_t>(by / per) * tw];
            for (int bx = 0; bx < bw; ++bx) out[bx / per] |= in[bx];
        }
        open.clear(), done.clear();
        long needed = 0;
        for (int ty = 0; ty < th; ++ty) {
            row.clear();
            for (int tx = 0; tx < tw; ++tx) {
                if (!tiles[static_cast<size_t>(ty) * tw + tx]) continue;
                ++needed;
                if (!row.empty() && row.back().x1 == tx)
                    ++row.back().x1;
                else
                    row.push_back({tx, tx + 1, ty, ty + 1});
            }
            next.clear();
            for (Run r : row) {
                auto same = std::find_if(open.begin(), open.end(),
                                         [&](const Run& o) { return o.x0 == r.x0 && o.x1 == r.x1; });
                if (same != open.end()) {
                    r.y0 = same->y0;
                    open.erase(same);
                }
                next.push_back(r);
            }
            done.insert(done.end(), open.begin(), open.end());
            std::swap(open, next);
        }
        done.insert(done.end(), open.begin(), open.end());
        // Worth it only when a good part is left out.
        if (needed * 10 > static_cast<long>(tw) * th * 8) return {};
        if (done.size() > kMaxRegions) continue;
        for (const Run& r : done)
            regions.push_back({std::min(1.f, r.x0 * tile / w), std::min(1.f, r.y0 * tile / h),
                               std::min(1.f, r.x1 * tile / w), std::min(1.f, r.y1 * tile / h)});
        return regions;
    }
    return {};
}

GlRenderer::GlRenderer() : id_(nextRendererId++) {
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    if (maxSide > 0) maxTextureSide_ = std::min(maxTextureSide_, static_cast<int>(maxSide));
    std::string error;
    program_ = buildSpriteProgram(error);
    if (!program_) {
        log("renderer: %s", error.c_str());
        return;
    }
    uProjection_ = glGetUniformLocation(program_, "u_projection");
    uTexture_ = glGetUniformLocation(program_, "u_texture");
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);

    // Untextured draws (the fade's black, solid quads) sample one white texel,
    // with the sampler state of every other texture: a software rasteriser
    // builds one shader variant per state, and the warm-up then covers images too.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    setTextureSampling();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    atlas_ = std::make_unique<TextureAtlas>();
}

GlRenderer::~GlRenderer() {
    // Pictures still being drawn over frames are drawn while we can.
    context().pictures().finishDrawing();
    if (warm_)
        for (const auto& t : warm_->shaped) glDeleteTextures(1, &t->deviceHandle);
    warm_.reset();
    atlas_.reset();
    for (const auto& [handle, generation] : uploaded_) {
        (void)generation;
        if (!targetTextures_.count(handle)) glDeleteTextures(1, &handle);
    }
    // Textures in the cache may outlive us: they must not keep stale names.
    for (const auto& [name, tex] : context().textures().all()) {
        (void)name;
        if (!targetTextures_.count(tex->deviceHandle)) tex->deviceHandle = 0;
    }
    if (white_) glDeleteTextures(1, &white_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (program_) glDeleteProgram(program_);
}

std::string GlRenderer::deviceName() const {
    const auto text = [](GLenum what) {
        const auto* s = reinterpret_cast<const char*>(glGetString(what));
        return std::string(s ? s : "?");
    };
    return text(GL_VERSION) + " (" + text(GL_RENDERER) + ")";
}

namespace {

const BlendFunc kWarmPairs[] = {
    BlendFunc::premultiplied(),
    BlendFunc::erase(),
    BlendFunc::additive(),
    {gl_factor::kSrcAlpha, gl_factor::kOneMinusSrcAlpha},
    {gl_factor::kOne, gl_factor::kOne},
    {gl_factor::kDstColor, gl_factor::kOneMinusSrcAlpha},
};
// Whether a texture's sides are powers of two is part of a software
// rasteriser's shader variant too (most images are not): one small white
// texture of each shape besides the 1x1 white.
constexpr int kWarmShapes[][2] = {{3, 1}, {1, 3}, {3, 3}};
constexpr size_t kWarmTextures = 1 + std::size(kWarmShapes);
// Per target and texture: the opaque path (blending off), then every pair.
constexpr size_t kWarmPerTexture = 1 + std::size(kWarmPairs);
constexpr size_t kWarmItems = 2 * kWarmTextures * kWarmPerTexture;

}  // namespace

void GlRenderer::warmUp(uint32_t framebuffer, int pixelWidth, int pixelHeight) {
    if (!ok()) return;
    warm_ = std::make_unique<WarmUp>();
    warm_->framebuffer = framebuffer;
    warm_->width = std::max(pixelWidth, 1);
    warm_->height = std::max(pixelHeight, 1);
}

void GlRenderer::warmUpSome(size_t count) {
    WarmUp& w = *warm_;
    if (w.next == 0) {
        const std::vector<uint8_t> whitePixels(3 * 3 * 4, 255);
        for (const auto& shape : kWarmShapes) {
            auto t = std::make_unique<Texture>("warm-up", shape[0], shape[1], false);
            GLuint name = 0;
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            setTextureSampling();
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, shape[0], shape[1], 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         whitePixels.data());
            t->deviceHandle = name;
            t->opaque = true;
            uploaded_[name] = t->generation;
            w.shaped.push_back(std::move(t));
        }
        w.scratch = std::make_unique<GlFramebuffer>(4, 4);
    }
    const Vertex quad[4] = {{{0, 0}, {0, 0}, {255, 255, 255, 255}},
                            {{1, 0}, {1, 0}, {255, 255, 255, 255}},
                            {{0, 1}, {0, 1}, {255, 255, 255, 255}},
                            {{1, 1}, {1, 1}, {255, 255, 255, 255}}};
    Vertex translucent[4];
    std::copy(std::begin(quad), std::end(quad), translucent);
    for (auto& v : translucent) v.color = {128, 128, 128, 128};
    // Not the game's draws: they count in no figure.
    const uint64_t calls = drawCalls_;
    for (; count > 0 && w.next < kWarmItems; --count, ++w.next) {
        const bool scratch = w.next < kWarmItems / 2;
        if (scratch && !w.scratch->valid()) continue;
        const size_t k = w.next % (kWarmItems / 2);
        const size_t textureIndex = k / kWarmPerTexture, pair = k % kWarmPerTexture;
        const Texture* t = textureIndex == 0 ? nullptr : w.shaped[textureIndex - 1].get();
        const uint32_t fbo = scratch ? w.scratch->framebuffer() : w.framebuffer;
        const int pw = scratch ? w.scratch->width() : w.width, ph = scratch ? w.scratch->height() : w.height;
        pushTarget(fbo, pw, ph, Size(static_cast<float>(pw), static_cast<float>(ph)));
        if (pair == 0)
            drawQuad(t, BlendFunc::premultiplied(), quad);
        else
            drawQuad(t, kWarmPairs[pair - 1], translucent);
        popTarget();
    }
    drawCalls_ = calls;
    if (w.next < kWarmItems) return;
    for (const auto& t : w.shaped) {
        uploaded_.erase(t->deviceHandle);
        glDeleteTextures(1, &t->deviceHandle);
    }
    warm_.reset();
}

void GlRenderer::beginFrame(uint32_t framebuffer, int pixelWidth, int pixelHeight, Size points) {
    beginFrame(framebuffer, points, PixelBox{0, 0, pixelWidth, pixelHeight});
}

void GlRenderer::beginFrame(uint32_t framebuffer, Size points, PixelBox viewport) {
    flush();
    // From the second frame on, a little of the warm-up before each frame's
    // clear: the first frame compiles only what it draws itself.
    if (warm_ && frame_ > 0) warmUpSome(kWarmUpPerFrame);
    targetStack_.clear();
    current_ = TargetState{framebuffer,
                           std::max(viewport.width, 1),
                           std::max(viewport.height, 1),
                           viewport.x,
                           viewport.y,
                           points,
                           {}};
    bindTarget(current_);
    // The clear ignores the viewport: the whole framebuffer goes black.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    ++frame_;
    drawCallsAtFrameStart_ = drawCalls_;
    inFrame_ = true;
}

void GlRenderer::endFrame() {
    flush();
    if (!targetStack_.empty()) {
        log("renderer: a render target was still open at the end of the frame");
        targetStack_.clear();
    }
    if (!current_.clips.empty()) {
        log("renderer: %zu clip(s) still pushed at the end of the frame", current_.clips.size());
        current_.clips.clear();
        current_.clip = {};
        current_.clipSerial = ++clipSerial_;
    }
    lastFrameDrawCalls_ = static_cast<int>(drawCalls_ - drawCallsAtFrameStart_);
    inFrame_ = false;
}

void GlRenderer::bindTarget(const TargetState& t) {
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glViewport(t.originX, t.originY, t.pixelWidth, t.pixelHeight);
}

void GlRenderer::pushTarget(uint32_t framebuffer, int pixelWidth, int pixelHeight, Size points) {
    flush();
    targetStack_.push_back(current_);
    current_ = TargetState{framebuffer, std::max(pixelWidth, 1), std::max(pixelHeight, 1), 0, 0, points, {}};
    bindTarget(current_);
}

void GlRenderer::popTarget() {
    flush();
    if (targetStack_.empty()) return;
    current_ = std::move(targetStack_.back());
    targetStack_.pop_back();
    bindTarget(current_);
}

void GlRenderer::registerTargetTexture(uint32_t handle) {
    targetTextures_.insert(handle);
    uploaded_[handle] = 0;
}

void GlRenderer::forgetTargetTexture(uint32_t handle) {
    // Pending draws may sample it: they go out before the name is freed.
    flush();
    targetTextures_.erase(handle);
    uploaded_.erase(handle);
}

const Texture::DeviceView& GlRenderer::refreshView(Texture& tex) {
    const TextureAtlas::Placement* placement = nullptr;
    textureHandle(&tex, placement);
    Texture::DeviceView view;
    view.stamp = nextViewStamp++;
    view.owner = id_;
    view.generation = tex.generation;
    view.name = placement ? placement->page : tex.deviceHandle;
    if (placement) {
        view.mapped = true;
        view.u0 = placement->u0;
        view.v0 = placement->v0;
        view.du = placement->u1 - placement->u0;
        view.dv = placement->v1 - placement->v0;
    }
    view.sparse = regions_.count(tex.deviceHandle) != 0;
    if (auto box = contentBoxes_.find(tex.deviceHandle); box != contentBoxes_.end()) {
        const UvBox& b = box->second;
        view.empty = b.u1 <= b.u0;
        view.trimmed = !view.empty;
        view.cu0 = b.u0, view.cv0 = b.v0, view.cu1 = b.u1, view.cv1 = b.v1;
    }
    tex.device = view;
    return tex.device;
}

bool GlRenderer::decide(const Texture* texture, BlendFunc blend, std::span<const Vertex>& in, Decision& out) {
    out.view = texture ? &viewOf(*texture) : nullptr;
    out.handle = out.view ? out.view->name : white_;
    const BlendFunc effective = blend.effective();
    out.state = {true, effective.src, effective.dst};
    const bool imageOpaque = texture == nullptr || (texture->opaque && !texture->flippedV);
    if (imageOpaque && blend == BlendFunc::premultiplied() &&
        std::all_of(in.begin(), in.end(), [](const Vertex& v) { return v.color.a == 255; }))
        out.state = {false, GL_ONE, GL_ZERO};
    out.parts = nullptr;
    if (out.view && out.state.on && effective.clearSourceKeepsPixel()) {
        if (out.view->empty) return false;  // fully transparent: nothing to draw
        if (out.view->trimmed && !quadWithinContent(*out.view, in) &&
            trimQuadToContent(*out.view, in, trimmed_))
            in = trimmed_;
        if (out.view->sparse && skipEmptyRegions_ && in.size() == 4)
            out.parts = partsUnder(regions_[texture->deviceHandle], in);
    }
    return true;
}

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

const std::vector<GlRenderer::ScissorBox>* GlRenderer::partsUnder(SparseImage& image,
                                                                  std::span<const Vertex> quad) {
    // The same quad on the same target as last time (the common case: a
    // still picture): the same parts.
    const ScissorBox clip = currentClip();
    if (image.known && std::memcmp(image.quad, quad.data(), sizeof image.quad) == 0 && image.clip == clip &&
        image.originX == current_.originX && image.originY == current_.originY &&
        image.pixelWidth == current_.pixelWidth && image.pixelHeight == current_.pixelHeight &&
        image.points == current_.points)
        return image.parts.empty() ? nullptr : &image.parts;
    image.known = true;
    std::memcpy(image.quad, quad.data(), sizeof image.quad);
    image.clip = clip;
    image.originX = current_.originX, image.originY = current_.originY;
    image.pixelWidth = current_.pixelWidth, image.pixelHeight = current_.pixelHeight;
    image.points = current_.points;
    image.parts.clear();
    regionScissors(image.regions, quad, clip, image.parts);
    return image.parts.empty() ? nullptr : &image.parts;
}

void GlRenderer::regionScissors(const std::vector<UvBox>& regions, std::span<const Vertex> quad,
                                const ScissorBox& clip, std::vector<ScissorBox>& out) const {
    // An axis-aligned quad only: there each part is a rectangle on screen, and
    // parts that share an edge round it to the same pixel.
    float umin = quad[0].uv.x, umax = umin, vmin = quad[0].uv.y, vmax = vmin;
    for (const Vertex& v : quad) {
        umin = std::min(umin, v.uv.x), umax = std::max(umax, v.uv.x);
        vmin = std::min(vmin, v.uv.y), vmax = std::max(vmax, v.uv.y);
    }
    if (!(umax > umin) || !(vmax > vmin)) return;
    const Vertex* corner[2][2] = {};
    for (const Vertex& v : quad) {
        const bool atU1 = v.uv.x == umax, atV1 = v.uv.y == vmax;
        if (!(atU1 || v.uv.x == umin) || !(atV1 || v.uv.y == vmin) || corner[atU1][atV1]) return;
        corner[atU1][atV1] = &v;
    }
    const Vec2 p00 = corner[0][0]->pos, p10 = corner[1][0]->pos, p01 = corner[0][1]->pos,
               p11 = corner[1][1]->pos;
    if (p10.y != p00.y || p01.x != p00.x || p11.x != p10.x || p11.y != p01.y) return;
    // Framebuffer pixels, as pushScissor makes them (the viewport's corner added).
    const float sx = current_.pixelWidth / current_.points.width;
    const float sy = current_.pixelHeight / current_.points.height;
    const float ox = static_cast<float>(current_.originX), oy = static_cast<float>(current_.originY);
    // Half away from zero, as lround; what matters is that a shared edge rounds alike.
    const auto px = [](float v) { return static_cast<int>(v + (v < 0.f ? -0.5f : 0.5f)); };
    const auto xAt = [&](float u) {
        return px(ox + (p00.x + (u - umin) / (umax - umin) * (p10.x - p00.x)) * sx);
    };
    const auto yAt = [&](float v) {
        return px(oy + (p00.y + (v - vmin) / (vmax - vmin) * (p01.y - p00.y)) * sy);
    };
    for (const UvBox& r : regions) {
        const float u0 = std::max(r.u0, umin), u1 = std::min(r.u1, umax);
        const float v0 = std::max(r.v0, vmin), v1 = std::min(r.v1, vmax);
        if (!(u1 > u0) || !(v1 > v0)) continue;
        int x0 = xAt(u0), x1 = xAt(u1), y0 = yAt(v0), y1 = yAt(v1);
        if (x1 < x0) std::swap(x0, x1);
        if (y1 < y0) std::swap(y0, y1);
        if (clip.on) {
            x0 = std::max(x0, clip.x), y0 = std::max(y0, clip.y);
            x1 = std::min(x1, clip.x + clip.w), y1 = std::min(y1, clip.y + clip.h);
        }
        x0 = std::max(x0, current_.originX), y0 = std::max(y0, current_.originY);
        x1 = std::min(x1, current_.originX + current_.pixelWidth);
        y1 = std::min(y1, current_.originY + current_.pixelHeight);
        if (x1 > x0 && y1 > y0) out.push_back(ScissorBox{true, x0, y0, x1 - x0, y1 - y0});
    }
    // Nothing of it on screen: one empty clip keeps the draw from landing anywhere.
    if (out.empty()) out.push_back(ScissorBox{true, 0, 0, 0, 0});
}

bool GlRenderer::resolveDraw(const Texture* texture, BlendFunc blend, std::span<const Vertex> vertices,
                             DeviceDraw& out) {
    if (!ok() || vertices.empty()) return false;
    Decision d;
    if (!decide(texture, blend, vertices, d)) return false;
    out.vertices.resize(vertices.size());
    copyMapped(d.view, vertices, out.vertices.data());
    out.texture = d.handle;
    out.blendOff = !d.state.on;
    return true;
}

void GlRenderer::drawTriangles(const Texture* texture, BlendFunc blend, std::span<const Vertex> vertices,
                               std::span<const uint16_t> indices) {
    if (!ok() || vertices.empty() || indices.empty()) return;
    if (vertices.size() > kMaxVertices) {
        // Once: a node that sends such draws sends them every frame.
        if (!reportedLargeDraw_)
            log("renderer: a draw of %zu vertices is too large, skipped", vertices.size());
        reportedLargeDraw_ = true;
        return;
    }
    append(texture, blend, vertices, indices.data(), indices.size());
}

void GlRenderer::makeRoom(size_t vertices, size_t indices) {
    if (vertexCount_ + vertices > kMaxVertices) flush();
    if (vertices_.size() < vertexCount_ + vertices)
        vertices_.resize(std::max(vertexCount_ + vertices, 2 * vertices_.size()));
    if (indices_.size() < indexCount_ + indices)
        indices_.resize(std::max(indexCount_ + indices, 2 * indices_.size()));
}

inline void GlRenderer::appendDeviceQuad(uint32_t texture, const BlendState& state, const Vertex* device) {
    // The rare cases (a flush, more room) out of line: the rest is a copy.
    if (vertexCount_ + 4 > std::min(kMaxVertices, vertices_.size()) || indexCount_ + 6 > indices_.size())
        makeRoom(4, 6);
    const size_t base = vertexCount_;
    std::memcpy(vertices_.data() + base, device, 4 * sizeof(Vertex));
    vertexCount_ += 4;
    const auto firstIndex = static_cast<uint32_t>(indexCount_);
    uint16_t* out = indices_.data() + firstIndex;
    indexCount_ += 6;
    const auto b = static_cast<uint16_t>(base);
    out[0] = b, out[1] = static_cast<uint16_t>(b + 1), out[2] = static_cast<uint16_t>(b + 2);
    out[3] = static_cast<uint16_t>(b + 2), out[4] = static_cast<uint16_t>(b + 1);
    out[5] = static_cast<uint16_t>(b + 3);
    addToBatch(texture, state, firstIndex, 6);
}

inline void GlRenderer::addToBatch(uint32_t texture, const BlendState& state, uint32_t firstIndex,
                                   uint32_t indexCount) {
    if (!batches_.empty()) {
        Batch& last = batches_.back();
        if (last.texture == texture && last.blend == state &&
            (last.clipSerial == current_.clipSerial || last.scissor == current_.clip)) {
            last.indexCount += indexCount;
            return;
        }
    }
    newBatch(texture, state, firstIndex, indexCount);
}

void GlRenderer::newBatch(uint32_t texture, const BlendState& state, uint32_t firstIndex,
                          uint32_t indexCount) {
    batches_.push_back(Batch{texture, state, current_.clip, current_.clipSerial, firstIndex, indexCount});
}

void GlRenderer::drawQuad(const Texture* texture, BlendFunc blend, const Vertex (&v)[4]) {
    if (!ok()) return;
    append(texture, blend, v, nullptr, 6);
}

void GlRenderer::drawKeptQuad(const Texture* texture, BlendFunc blend, const Vertex (&v)[4], QuadMemo& memo) {
    if (!ok()) return;
    if (texture) {
        // The texture cache owns the texture; the device fields are ours to fill.
        auto& tex = const_cast<Texture&>(*texture);
        const Texture::DeviceView& view = tex.device;
        if (memo.sink == id_ && memo.stamp == view.stamp && view.owner == id_ &&
            view.generation == tex.generation && tex.deviceHandle != 0 && memo.opaque == tex.opaque) {
            tex.lastUsedFrame = frame_;
            if (memo.nothing) return;
            const BlendState state{memo.blendOn, memo.blendSrc, memo.blendDst};
            if (!memo.sparse) return appendDeviceQuad(memo.texture, state, memo.vertices);
            // A sparse image's parts depend on the target and its clip.
            makeRoom(4, 6);
            Decision d{nullptr, memo.texture, state, nullptr};
            if (skipEmptyRegions_)
                if (auto it = regions_.find(tex.deviceHandle); it != regions_.end())
                    d.parts = partsUnder(it->second, v);
            return appendDecided(d, memo.vertices, nullptr, 6);
        }
    }
    memo.clear();
    makeRoom(4, 6);
    std::span<const Vertex> in(v);
    Decision d;
    const bool draws = decide(texture, blend, in, d);
    // A sparse image's parts are looked up again under the caller's quad:
    // kept only when it went out uncut.
    if (!d.view || (d.view->sparse && in.data() != v)) {
        if (draws) appendDecided(d, in, nullptr, 6);
        return;
    }
    memo.sink = id_;
    memo.stamp = d.view->stamp;
    memo.opaque = texture->opaque;
    memo.nothing = !draws;
    memo.sparse = d.view->sparse;
    if (!draws) return;
    memo.texture = d.handle;
    memo.blendOn = d.state.on, memo.blendSrc = d.state.src, memo.blendDst = d.state.dst;
    copyMapped(d.view, in, memo.vertices);
    if (!memo.sparse) return appendDeviceQuad(d.handle, d.state, memo.vertices);
    appendDecided(d, in, nullptr, 6);
}

void GlRenderer::append(const Texture* texture, BlendFunc blend, std::span<const Vertex> in,
                        const uint16_t* indices, size_t indexCount) {
    if (vertexCount_ + in.size() > kMaxVertices) flush();
    Decision d;
    if (!decide(texture, blend, in, d)) return;
    appendDecided(d, in, indices, indexCount);
}

void GlRenderer::appendDecided(const Decision& d, std::span<const Vertex> in, const uint16_t* indices,
                               size_t indexCount) {
    // Written in place into storage that only grows: a frame allocates nothing.
    const size_t base = vertexCount_;
    if (vertices_.size() < base + in.size())
        vertices_.resize(std::max(base + in.size(), 2 * vertices_.size()));
    if (indices_.size() < indexCount_ + indexCount)
        indices_.resize(std::max(indexCount_ + indexCount, 2 * indices_.size()));
    copyMapped(d.view, in, vertices_.data() + base);
    vertexCount_ += in.size();
    const auto firstIndex = static_cast<uint32_t>(indexCount_);
    uint16_t* out = indices_.data() + firstIndex;
    indexCount_ += indexCount;
    const auto b = static_cast<uint16_t>(base);
    if (!indices) {
        out[0] = b, out[1] = static_cast<uint16_t>(b + 1), out[2] = static_cast<uint16_t>(b + 2);
        out[3] = static_cast<uint16_t>(b + 2), out[4] = static_cast<uint16_t>(b + 1);
        out[5] = static_cast<uint16_t>(b + 3);
    } else {
        // A bad index must not read past this draw: checked once for the lot
        // (a plain loop, which the compiler does several at a time).
        uint16_t top = 0;
        for (size_t i = 0; i < indexCount; ++i) top = indices[i] > top ? indices[i] : top;
        if (top < in.size()) {
            for (size_t i = 0; i < indexCount; ++i) out[i] = static_cast<uint16_t>(b + indices[i]);
        } else {
            for (size_t i = 0; i < indexCount; ++i)
                out[i] = static_cast<uint16_t>(b + (indices[i] < in.size() ? indices[i] : 0));
        }
    }
    if (d.parts) {
        // The whole quad once per part that can change a pixel, each clipped
        // to its part: the same pixels, the empty parts left out.
        for (const ScissorBox& part : *d.parts)
            batches_.push_back(
                Batch{d.handle, d.state, part, ++clipSerial_, firstIndex, static_cast<uint32_t>(indexCount)});
        return;
    }
    addToBatch(d.handle, d.state, firstIndex, static_cast<uint32_t>(indexCount));
}

void GlRenderer::flush() {
    if (batches_.empty()) {
        vertexCount_ = indexCount_ = 0;
        return;
    }
    glUseProgram(program_);
    glUniform4f(uProjection_, 2.f / current_.points.width, 2.f / current_.points.height, -1.f, -1.f);
    glUniform1i(uTexture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount_ * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount_ * sizeof(uint16_t)),
                 indices_.data(), GL_STREAM_DRAW);
    glEnableVertexAttribArray(kSpritePosAttrib);
    glEnableVertexAttribArray(kSpriteUvAttrib);
    glEnableVertexAttribArray(kSpriteColorAttrib);
    glVertexAttribPointer(kSpritePosAttrib, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, pos)));
    glVertexAttribPointer(kSpriteUvAttrib, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    glVertexAttribPointer(kSpriteColorAttrib, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));

    // GL state is set for every flush: hosts and targets may have changed it.
    bool first = true;
    BlendState blend{};
    ScissorBox scissor{};
    uint32_t texture = 0;
    for (const Batch& b : batches_) {
        if (first || !(b.blend == blend)) {
            if (b.blend.on) {
                glEnable(GL_BLEND);
                glBlendFunc(b.blend.src, b.blend.dst);
            } else {
                glDisable(GL_BLEND);
            }
            blend = b.blend;
        }
        if (first || !(b.scissor == scissor)) {
            if (b.scissor.on) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(b.scissor.x, b.scissor.y, b.scissor.w, b.scissor.h);
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            scissor = b.scissor;
        }
        if (first || b.texture != texture) {
            glBindTexture(GL_TEXTURE_2D, b.texture);
            texture = b.texture;
        }
        first = false;
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_SHORT,
            reinterpret_cast<const void*>(static_cast<uintptr_t>(b.firstIndex) * sizeof(uint16_t)));
        ++drawCalls_;
    }
    glDisable(GL_SCISSOR_TEST);
    batches_.clear();
    vertexCount_ = indexCount_ = 0;
}

void GlRenderer::pushScissor(const Rect& worldRect) {
    const float sx = current_.pixelWidth / current_.points.width;
    const float sy = current_.pixelHeight / current_.points.height;
    const auto px = [](float v) { return static_cast<int>(std::lround(v)); };
    // Scissor boxes are framebuffer pixels: the viewport's corner is added.
    const float ox = static_cast<float>(current_.originX), oy = static_cast<float>(current_.originY);
    int x0 = px(ox + worldRect.getMinX() * sx), x1 = px(ox + worldRect.getMaxX() * sx);
    int y0 = px(oy + worldRect.getMinY() * sy), y1 = px(oy + worldRect.getMaxY() * sy);
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    if (!current_.clips.empty()) {
        const ScissorBox& outer = current_.clips.back();
        x0 = std::max(x0, outer.x);
        y0 = std::max(y0, outer.y);
        x1 = std::min(x1, outer.x + outer.w);
        y1 = std::min(y1, outer.y + outer.h);
    }
    current_.clips.push_back(ScissorBox{true, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
    current_.clip = current_.clips.back();
    current_.clipSerial = ++clipSerial_;
}

void GlRenderer::popScissor() {
    if (current_.clips.empty()) {
        log("renderer: popScissor without a clip, ignored");
        return;
    }
    current_.clips.pop_back();
    current_.clip = current_.clips.empty() ? ScissorBox{} : current_.clips.back();
    current_.clipSerial = ++clipSerial_;
}

uint32_t GlRenderer::textureHandle(const Texture* texture, const TextureAtlas::Placement*& placement) {
    placement = nullptr;
    if (!texture) return white_;
    // The texture cache owns the texture; the device fields are ours to fill.
    auto* tex = const_cast<Texture*>(texture);
    tex->lastUsedFrame = frame_;
    if (tex->deviceHandle != 0) {
        auto it = uploaded_.find(tex->deviceHandle);
        if (it != uploaded_.end() &&
            (targetTextures_.count(tex->deviceHandle) || it->second == tex->generation)) {
            placement = atlas_ ? atlas_->find(tex->deviceHandle) : nullptr;
            return placement ? placement->page : tex->deviceHandle;
        }
    }
    upload(*tex);
    placement = atlas_ ? atlas_->find(tex->deviceHandle) : nullptr;
    return placement ? placement->page : tex->deviceHandle;
}

struct GlRenderer::Prepared {
    // 0: waiting; 1: taken by whoever decodes it (a worker, or the first draw
    // that cannot wait); done once the fields below are filled.
    std::atomic<int> state{0};
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    bool decoded = false;
    PixelImage image;
    ImageFacts facts;
    std::string error;
    size_t bytes = 0;
    uint64_t frame = 0;

    // Decodes if nobody has yet; either way returns once it is done.
    void settle(const FileReader& reader, const std::string& path, int maxSide) {
        if (state.exchange(1) == 0) {
            PixelImage decodedImage;
            std::string why;
            ImageFacts found;
            const bool ok = decodeAndInspect(reader, path, decodedImage, found, why, maxSide, kSparseArea);
            std::lock_guard<std::mutex> lock(mutex);
            decoded = ok, image = std::move(decodedImage), facts = std::move(found), error = std::move(why);
            done = true;
            ready.notify_all();
            return;
        }
        std::unique_lock<std::mutex> lock(mutex);
        ready.wait(lock, [this] { return done; });
    }
};

void GlRenderer::prefetch(const Texture& texture) {
    if (!ok() || !prefetching_ || texture.isPlaceholder() || texture.path().empty()) return;
    if (texture.deviceHandle != 0 && uploaded_.count(texture.deviceHandle)) return;
    const std::string& path = texture.path();
    if (prepared_.count(path)) return;
    // Held until drawn: a bound on what waits keeps a large scene from
    // doubling its images in memory; the rest decode when first drawn.
    const size_t bytes = static_cast<size_t>(texture.width()) * texture.height() * 4;
    if (preparedBytes_ + bytes > kPrefetchBytes) return;
    auto slot = std::make_shared<Prepared>();
    slot->bytes = bytes;
    slot->frame = frame_;
    prepared_[path] = slot;
    preparedBytes_ += bytes;
    context().background().post([slot, path, reader = context().files().reader(), maxSide = maxTextureSide_] {
        slot->settle(*reader, path, maxSide);
    });
}

void GlRenderer::dropPrepared(uint64_t olderThanFrames) {
    for (auto it = prepared_.begin(); it != prepared_.end();) {
        if (frame_ - it->second->frame < olderThanFrames) {
            ++it;
            continue;
        }
        preparedBytes_ -= it->second->bytes;
        it = prepared_.erase(it);
    }
}

void GlRenderer::upload(Texture& texture) {
    PixelImage image;
    std::string error;
    bool decoded = false;
    ImageFacts facts;
    auto prepared = texture.isPlaceholder() ? prepared_.end() : prepared_.find(texture.path());
    if (prepared != prepared_.end()) {
        // Started ahead: taken as it is, or decoded here if no worker got to it.
        std::shared_ptr<Prepared> slot = prepared->second;
        prepared_.erase(prepared);
        preparedBytes_ -= slot->bytes;
        slot->settle(*context().files().reader(), texture.path(), maxTextureSide_);
        decoded = slot->decoded;
        image = std::move(slot->image);
        facts = std::move(slot->facts);
        error = std::move(slot->error);
    } else if (!texture.isPlaceholder()) {
        decoded = decodeAndInspect(*context().files().reader(), texture.path(), image, facts, error,
                                   maxTextureSide_, kSparseArea);
    }
    if (!decoded) {
        if (!texture.isPlaceholder() && reportedFailures_.insert(texture.name()).second)
            log("renderer: cannot decode image %s (%s: %s), drawing a placeholder", texture.name().c_str(),
                texture.path().c_str(), error.c_str());
        // Small whatever the file declared; the quad stretches it.
        image = checkerImage(TextureCache::kPlaceholderSize, TextureCache::kPlaceholderSize);
        facts.visible = true;
        facts.x0 = facts.y0 = 0, facts.x1 = image.width - 1, facts.y1 = image.height - 1;
    }
    texture.opaque = decoded && facts.opaque;
    const UvBox content = contentBox(facts, image.width, image.height);
    // Hosts may have left another texture bound; a pending batch keeps its own name.
    const bool known = texture.deviceHandle != 0 && uploaded_.count(texture.deviceHandle);
    const bool wasInAtlas = known && atlas_ && atlas_->find(texture.deviceHandle);
    const bool intoAtlas = decoded && atlas_ && atlas_->accepts(image.width, image.height);
    if (known && !wasInAtlas && intoAtlas) {
        // Its old storage goes; pending draws that sample it go out first.
        flush();
        releaseHandle(texture.deviceHandle);
        texture.deviceHandle = 0;
    }
    if (texture.deviceHandle == 0 || !uploaded_.count(texture.deviceHandle)) {
        GLuint name = 0;
        glGenTextures(1, &name);
        texture.deviceHandle = name;
    }
    if (content.u1 - content.u0 < 0.9f || content.v1 - content.v0 < 0.9f)
        contentBoxes_[texture.deviceHandle] = content;
    else
        contentBoxes_.erase(texture.deviceHandle);
    std::vector<UvBox> regions = sparseRegions(facts, image.width, image.height);
    regions_.erase(texture.deviceHandle);
    if (!regions.empty()) regions_[texture.deviceHandle].regions = std::move(regions);
    if (intoAtlas) {
        // A new size moves it, and may free the page pending draws sample.
        if (wasInAtlas) flush();
        if (atlas_->place(texture.deviceHandle, image)) {
            uploaded_[texture.deviceHandle] = texture.generation;
            return;
        }
    } else if (wasInAtlas) {
        // Pending draws may sample its place, or the page it frees.
        flush();
        atlas_->remove(texture.deviceHandle);
    }
    glBindTexture(GL_TEXTURE_2D, texture.deviceHandle);
    setTextureSampling();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    uploaded_[texture.deviceHandle] = texture.generation;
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
    flush();
    const int w = std::max(pixelWidth, 1), h = std::max(pixelHeight, 1);
    rows.resize(static_cast<size_t>(w) * h * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    bindTarget(current_);
}

PixelImage GlRenderer::readPixels(uint32_t framebuffer, int pixelWidth, int pixelHeight) {
    PixelImage image;
    image.width = std::max(pixelWidth, 1);
    image.height = std::max(pixelHeight, 1);
    image.rgba = readPixelRows(framebuffer, pixelWidth, pixelHeight);
    // GL rows run bottom-up.
    const size_t row = static_cast<size_t>(image.width) * 4;
    for (int y = 0; y < image.height / 2; ++y)
        std::swap_ranges(image.rgba.begin() + y * row, image.rgba.begin() + (y + 1) * row,
                         image.rgba.begin() + (image.height - 1 - y) * row);
    return image;
}

size_t GlRenderer::releaseUnusedTextures(uint64_t unusedFrames) {
    flush();
    // Decoded ahead for a draw that did not come.
    dropPrepared(std::max<uint64_t>(unusedFrames, kPreparedFrames));
    size_t freed = 0;
    std::set<uint32_t> inCache;
    for (const auto& [name, tex] : context().textures().all()) {
        (void)name;
        if (tex->deviceHandle == 0 || targetTextures_.count(tex->deviceHandle)) continue;
        if (!uploaded_.count(tex->deviceHandle)) continue;
        if (frame_ - tex->lastUsedFrame > unusedFrames) {
            releaseHandle(tex->deviceHandle);
            tex->deviceHandle = 0;
            ++freed;
        } else {
            inCache.insert(tex->deviceHandle);
        }
    }
    for (auto it = uploaded_.begin(); it != uploaded_.end();) {
        if (targetTextures_.count(it->first) || inCache.count(it->first)) {
            ++it;
            continue;
        }
        if (atlas_) atlas_->remove(it->first);
        contentBoxes_.erase(it->first);
        regions_.erase(it->first);
        glDeleteTextures(1, &it->first);
        it = uploaded_.erase(it);
        ++freed;
    }
    return freed;
}

void GlRenderer::releaseHandle(uint32_t handle) {
    if (atlas_) atlas_->remove(handle);
    contentBoxes_.erase(handle);
    regions_.erase(handle);
    glDeleteTextures(1, &handle);
    uploaded_.erase(handle);
}

std::unique_ptr<RenderTarget> GlRenderer::createRenderTarget(int width, int height) {
    return std::make_unique<GlRenderTarget>(*this, width, height);
}

}  // namespace engine
