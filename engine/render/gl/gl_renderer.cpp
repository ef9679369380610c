#include "engine/render/gl/gl_renderer.hpp"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/core/context.hpp"
#include "engine/render/gl/gl_render_target.hpp"
#include "engine/render/gl/gl_sampling.hpp"
#include "engine/render/image_codec.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/texture_cache.hpp"

namespace engine {

static_assert(sizeof(Vertex) == 20, "vertices are uploaded as they are");
static_assert(offsetof(Vertex, uv) == 8 && offsetof(Vertex, color) == 16);

namespace {

// Both the image and the vertex colour are premultiplied, so their product is too.
constexpr const char* kVertexShader = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform vec4 u_projection;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    gl_Position = vec4(a_pos * u_projection.xy + u_projection.zw, 0.0, 1.0);
    v_uv = a_uv;
    v_color = a_color;
}
)";

constexpr const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_texture, v_uv) * v_color;
}
)";

constexpr GLuint kPosAttrib = 0, kUvAttrib = 1, kColorAttrib = 2;
constexpr size_t kMaxVertices = 65535;

GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint okFlag = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &okFlag);
    if (!okFlag) {
        char info[512] = {};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        log("renderer: shader does not compile: %s", info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

bool isBlendFactor(uint32_t f) {
    switch (f) {
        case GL_ZERO:
        case GL_ONE:
        case GL_SRC_COLOR:
        case GL_ONE_MINUS_SRC_COLOR:
        case GL_SRC_ALPHA:
        case GL_ONE_MINUS_SRC_ALPHA:
        case GL_DST_ALPHA:
        case GL_ONE_MINUS_DST_ALPHA:
        case GL_DST_COLOR:
        case GL_ONE_MINUS_DST_COLOR:
        case GL_SRC_ALPHA_SATURATE:
            return true;
        default:
            return false;
    }
}

// Where a blend leaves the destination as it is for a source of zero.
bool zeroSourceKeepsPixel(uint32_t dst) {
    return dst == GL_ONE || dst == GL_ONE_MINUS_SRC_ALPHA;
}

}  // namespace

GlRenderer::UvBox GlRenderer::contentBox(const PixelImage& image) {
    int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y)[3] != 0) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0) return {0, 0, 0, 0};
    // Linear filtering reaches half a texel past the last non-empty one; one
    // full texel keeps rounding on the safe side.
    const float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
    return {std::max(0.f, (x0 - 1) / w), std::max(0.f, (y0 - 1) / h), std::min(1.f, (x1 + 2) / w),
            std::min(1.f, (y1 + 2) / h)};
}

bool GlRenderer::trimToContent(const UvBox& content, std::span<const Vertex> in, Vertex (&out)[4]) {
    if (in.size() != 4) return false;
    float umin = in[0].uv.x, umax = umin, vmin = in[0].uv.y, vmax = vmin;
    for (const Vertex& v : in) {
        if (!(v.color == in[0].color)) return false;
        umin = std::min(umin, v.uv.x), umax = std::max(umax, v.uv.x);
        vmin = std::min(vmin, v.uv.y), vmax = std::max(vmax, v.uv.y);
    }
    if (!(umax > umin) || !(vmax > vmin)) return false;
    // Corners by uv: the quad must be the affine image of its uv rectangle.
    const Vertex* corner[2][2] = {};
    for (const Vertex& v : in) {
        const bool atU0 = v.uv.x == umin, atU1 = v.uv.x == umax, atV0 = v.uv.y == vmin, atV1 = v.uv.y == vmax;
        if (!(atU0 || atU1) || !(atV0 || atV1)) return false;
        const Vertex*& slot = corner[atU1][atV1];
        if (slot) return false;
        slot = &v;
    }
    const Vec2 p00 = corner[0][0]->pos, p10 = corner[1][0]->pos, p01 = corner[0][1]->pos,
               p11 = corner[1][1]->pos;
    const Vec2 du{p10.x - p00.x, p10.y - p00.y}, dv{p01.x - p00.x, p01.y - p00.y};
    const float span = std::abs(du.x) + std::abs(du.y) + std::abs(dv.x) + std::abs(dv.y);
    if (std::abs(p11.x - p10.x - dv.x) + std::abs(p11.y - p10.y - dv.y) > 1e-4f * (1.f + span)) return false;
    const float a0 = std::max(umin, content.u0), a1 = std::min(umax, content.u1);
    const float b0 = std::max(vmin, content.v0), b1 = std::min(vmax, content.v1);
    if (a0 <= umin && a1 >= umax && b0 <= vmin && b1 >= vmax) return false;
    for (int i = 0; i < 4; ++i) {
        out[i] = in[i];
        const float u = in[i].uv.x == umin ? a0 : a1, v = in[i].uv.y == vmin ? b0 : b1;
        const float s = (u - umin) / (umax - umin), t = (v - vmin) / (vmax - vmin);
        out[i].uv = {u, v};
        out[i].pos = {p00.x + s * du.x + t * dv.x, p00.y + s * du.y + t * dv.y};
    }
    return true;
}

GlRenderer::GlRenderer() {
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    if (maxSide > 0) maxTextureSide_ = std::min(maxTextureSide_, static_cast<int>(maxSide));
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (vs && fs) {
        program_ = glCreateProgram();
        glAttachShader(program_, vs);
        glAttachShader(program_, fs);
        glBindAttribLocation(program_, kPosAttrib, "a_pos");
        glBindAttribLocation(program_, kUvAttrib, "a_uv");
        glBindAttribLocation(program_, kColorAttrib, "a_color");
        glLinkProgram(program_);
        GLint linked = 0;
        glGetProgramiv(program_, GL_LINK_STATUS, &linked);
        if (!linked) {
            char info[512] = {};
            glGetProgramInfoLog(program_, sizeof info, nullptr, info);
            log("renderer: shader does not link: %s", info);
            glDeleteProgram(program_);
            program_ = 0;
        }
    }
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!program_) return;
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

void GlRenderer::warmUp(uint32_t framebuffer, int pixelWidth, int pixelHeight) {
    if (!ok()) return;
    const BlendFunc pairs[] = {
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
    const int shapes[][2] = {{3, 1}, {1, 3}, {3, 3}};
    std::vector<std::unique_ptr<Texture>> shaped;
    const std::vector<uint8_t> whitePixels(3 * 3 * 4, 255);
    for (const auto& shape : shapes) {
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
        shaped.push_back(std::move(t));
    }
    std::vector<const Texture*> textures = {nullptr};
    for (const auto& t : shaped) textures.push_back(t.get());

    GlFramebuffer scratch(4, 4);
    const auto drawAll = [&](uint32_t fbo, int w, int h) {
        pushTarget(fbo, w, h, Size(static_cast<float>(w), static_cast<float>(h)));
        const Vertex quad[4] = {{{0, 0}, {0, 0}, {255, 255, 255, 255}},
                                {{1, 0}, {1, 0}, {255, 255, 255, 255}},
                                {{0, 1}, {0, 1}, {255, 255, 255, 255}},
                                {{1, 1}, {1, 1}, {255, 255, 255, 255}}};
        Vertex translucent[4];
        std::copy(std::begin(quad), std::end(quad), translucent);
        for (auto& v : translucent) v.color = {128, 128, 128, 128};
        // Opaque path (blending off), then every pair, each in its own batch.
        for (const Texture* t : textures) {
            drawQuad(t, BlendFunc::premultiplied(), quad);
            for (const auto& pair : pairs) drawQuad(t, pair, translucent);
        }
        popTarget();
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, w, h);
        glClearColor(0.f, 0.f, 0.f, fbo == scratch.framebuffer() ? 0.f : 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    if (scratch.valid()) drawAll(scratch.framebuffer(), scratch.width(), scratch.height());
    drawAll(framebuffer, pixelWidth, pixelHeight);
    glFinish();
    for (const auto& t : shaped) {
        uploaded_.erase(t->deviceHandle);
        glDeleteTextures(1, &t->deviceHandle);
    }
    bindTarget(current_);
}

void GlRenderer::beginFrame(uint32_t framebuffer, int pixelWidth, int pixelHeight, Size points) {
    beginFrame(framebuffer, points, PixelBox{0, 0, pixelWidth, pixelHeight});
}

void GlRenderer::beginFrame(uint32_t framebuffer, Size points, PixelBox viewport) {
    flush();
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
    if (vertices_.size() + vertices.size() > kMaxVertices) flush();

    const TextureAtlas::Placement* placement = nullptr;
    const uint32_t handle = textureHandle(texture, placement);
    BlendState state{true, blend.src, blend.dst};
    if (!isBlendFactor(blend.src) || !isBlendFactor(blend.dst))
        state = {true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    const bool imageOpaque = texture == nullptr || (texture->opaque && !texture->flippedV);
    if (imageOpaque && blend == BlendFunc::premultiplied() &&
        std::all_of(vertices.begin(), vertices.end(), [](const Vertex& v) { return v.color.a == 255; })) {
        state = {false, GL_ONE, GL_ZERO};
    }
    const ScissorBox clip = currentClip();

    Vertex trimmed[4];
    if (state.on && zeroSourceKeepsPixel(state.dst) && texture) {
        auto box = contentBoxes_.find(texture->deviceHandle);
        if (box != contentBoxes_.end()) {
            if (box->second.u1 <= box->second.u0) return;  // fully transparent: nothing to draw
            if (trimToContent(box->second, vertices, trimmed)) vertices = trimmed;
        }
    }

    const auto base = static_cast<uint16_t>(vertices_.size());
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    if (placement) {
        const float du = placement->u1 - placement->u0, dv = placement->v1 - placement->v0;
        for (auto it = vertices_.begin() + base; it != vertices_.end(); ++it)
            it->uv = {placement->u0 + it->uv.x * du, placement->v0 + it->uv.y * dv};
    }
    const auto firstIndex = static_cast<uint32_t>(indices_.size());
    for (uint16_t i : indices) {
        if (i >= vertices.size()) i = 0;  // a bad index must not read past this draw
        indices_.push_back(static_cast<uint16_t>(base + i));
    }
    if (!batches_.empty()) {
        Batch& last = batches_.back();
        if (last.texture == handle && last.blend == state && last.scissor == clip) {
            last.indexCount += static_cast<uint32_t>(indices.size());
            return;
        }
    }
    batches_.push_back(Batch{handle, state, clip, firstIndex, static_cast<uint32_t>(indices.size())});
}

void GlRenderer::flush() {
    if (batches_.empty()) {
        vertices_.clear();
        indices_.clear();
        return;
    }
    glUseProgram(program_);
    glUniform4f(uProjection_, 2.f / current_.points.width, 2.f / current_.points.height, -1.f, -1.f);
    glUniform1i(uTexture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint16_t)),
                 indices_.data(), GL_STREAM_DRAW);
    glEnableVertexAttribArray(kPosAttrib);
    glEnableVertexAttribArray(kUvAttrib);
    glEnableVertexAttribArray(kColorAttrib);
    glVertexAttribPointer(kPosAttrib, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, pos)));
    glVertexAttribPointer(kUvAttrib, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    glVertexAttribPointer(kColorAttrib, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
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
    vertices_.clear();
    indices_.clear();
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
}

void GlRenderer::popScissor() {
    if (current_.clips.empty()) {
        log("renderer: popScissor without a clip, ignored");
        return;
    }
    current_.clips.pop_back();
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

void GlRenderer::upload(Texture& texture) {
    PixelImage image;
    std::string error;
    bool decoded = !texture.isPlaceholder() && decodeImageFile(texture.path(), image, error, maxTextureSide_);
    if (!decoded) {
        if (!texture.isPlaceholder() && reportedFailures_.insert(texture.name()).second)
            log("renderer: cannot decode image %s (%s: %s), drawing a placeholder", texture.name().c_str(),
                texture.path().c_str(), error.c_str());
        // Small whatever the file declared; the quad stretches it.
        image = checkerImage(TextureCache::kPlaceholderSize, TextureCache::kPlaceholderSize);
    } else {
        premultiplyAlpha(image);
    }
    texture.opaque = isFullyOpaque(image) && decoded;
    const UvBox content = contentBox(image);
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

PixelImage GlRenderer::readPixels(uint32_t framebuffer, int pixelWidth, int pixelHeight) {
    flush();
    PixelImage image;
    image.width = std::max(pixelWidth, 1);
    image.height = std::max(pixelHeight, 1);
    image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    bindTarget(current_);
    // GL rows run bottom-up.
    const size_t row = static_cast<size_t>(image.width) * 4;
    for (int y = 0; y < image.height / 2; ++y)
        std::swap_ranges(image.rgba.begin() + y * row, image.rgba.begin() + (y + 1) * row,
                         image.rgba.begin() + (image.height - 1 - y) * row);
    return image;
}

size_t GlRenderer::releaseUnusedTextures(uint64_t unusedFrames) {
    flush();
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
        glDeleteTextures(1, &it->first);
        it = uploaded_.erase(it);
        ++freed;
    }
    return freed;
}

void GlRenderer::releaseHandle(uint32_t handle) {
    if (atlas_) atlas_->remove(handle);
    contentBoxes_.erase(handle);
    glDeleteTextures(1, &handle);
    uploaded_.erase(handle);
}

std::unique_ptr<RenderTarget> GlRenderer::createRenderTarget(int width, int height) {
    return std::make_unique<GlRenderTarget>(*this, width, height);
}

}  // namespace engine
