#pragma once
// The GLES2 renderer: the RenderSink the scene draws into and the RenderDevice
// that makes render targets. Needs a current GLES2 context for its whole life.
//
// Batching: consecutive triangles with the same texture, blend state and clip
// share one draw call; vertices and indices are uploaded once per flush. A
// flush happens at the end of a frame, when the target changes, when pixels are
// read, or when 16-bit indices would run out. The clip is part of a batch's
// key, so no draw ever moves across a change of clip.
//
// Decoded images small enough share atlas pages (TextureAtlas): the batch key
// is the page, and each draw's uvs are mapped into its image's rectangle, so
// alternating small images still go out in one call. Render targets, large
// images and placeholders keep textures of their own.
//
// A blended quad over an image with empty margins is cut down to the part
// that can change a pixel (the non-transparent texels plus one of filter
// reach): the same pixels, fewer blended fragments.
//
// Opaque images (Texture::opaque) drawn with the default blend and vertex alpha
// 255 draw with blending off: on a software rasteriser a blended pixel costs
// about four opaque ones. The blend state stays part of the batch key, so an
// opaque and a translucent image of one page draw in separate calls and every
// pixel is what it was with one texture per image.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/geometry.hpp"
#include "engine/image/image_codec.hpp"
#include "engine/image/pixel_image.hpp"
#include "engine/render/gl/gl_framebuffer.hpp"
#include "engine/render/gl/texture_atlas.hpp"
#include "engine/render/render_device.hpp"
#include "engine/render/render_sink.hpp"
#include "engine/render/texture.hpp"

namespace engine {

class GlRenderTarget;

class GlRenderer : public RenderSink, public RenderDevice {
public:
    GlRenderer();
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // False when the shader did not build (the error is logged).
    bool ok() const { return program_ != 0; }
    // "OpenGL ES 3.2 Mesa ... (llvmpipe ...)", for the log.
    std::string deviceName() const;

    // Queues one tiny quad with every blend state the game uses, into
    // `framebuffer` and into an offscreen target, so the driver's first-use
    // compile of each happens early and not in the middle of a scene. The
    // first frame draws only what it needs itself (its own compile is all it
    // waits for); from the second frame on, kWarmUpPerFrame of them go out
    // before each frame's clear, so none shows: all 56 within the splash's
    // first second.
    void warmUp(uint32_t framebuffer, int pixelWidth, int pixelHeight);
    bool warmingUp() const { return warm_ != nullptr; }
    static constexpr size_t kWarmUpPerFrame = 1;

    // A frame into `framebuffer` (0 = the window) of the given pixel size,
    // showing the design frame `points` stretched to it (exact fit). Clears to
    // black.
    void beginFrame(uint32_t framebuffer, int pixelWidth, int pixelHeight, Size points);
    // The same, with the design frame shown in `viewport` only (pixels, GL's
    // origin at the bottom left): the rest of the framebuffer stays black, as
    // the bars around a letterboxed picture.
    struct PixelBox {
        int x = 0, y = 0, width = 0, height = 0;
    };
    void beginFrame(uint32_t framebuffer, Size points, PixelBox viewport);
    void endFrame();
    uint64_t frameNumber() const { return frame_; }
    // Draw calls issued between the last beginFrame and endFrame.
    int drawCallsLastFrame() const { return lastFrameDrawCalls_; }
    uint64_t totalDrawCalls() const { return drawCalls_; }

    // Waits until the device has drawn everything issued so far.
    void finish();

    // What the next flush uploads: the frame's vertices so far, as the device
    // gets them (benchmarks compare it with their baselines).
    std::span<const Vertex> pendingVertices() const { return {vertices_.data(), vertexCount_}; }
    std::span<const uint16_t> pendingIndices() const { return {indices_.data(), indexCount_}; }

    // Pixels of `framebuffer` as the device gives them: rows from the bottom
    // (flushes first).
    std::vector<uint8_t> readPixelRows(uint32_t framebuffer, int pixelWidth, int pixelHeight);
    // The same into `rows` (resized to fit).
    void readPixelRows(uint32_t framebuffer, int pixelWidth, int pixelHeight, std::vector<uint8_t>& rows);
    // Pixels of `framebuffer`, top row first (flushes first).
    PixelImage readPixels(uint32_t framebuffer, int pixelWidth, int pixelHeight);

    // Frees the GPU copy of cached textures not drawn in the last
    // `unusedFrames` frames (they upload again when drawn), and of textures the
    // cache no longer holds. Returns how many were freed.
    size_t releaseUnusedTextures(uint64_t unusedFrames);
    size_t uploadedTextureCount() const { return uploaded_.size(); }
    size_t atlasPageCount() const { return atlas_ ? atlas_->pageCount() : 0; }
    int atlasPageSize() const { return atlas_ ? atlas_->pageSize() : 0; }

    // Large images with wide transparent parts draw once per part that can
    // change a pixel, each clipped to it (on by default; benchmarks compare).
    void setSkipEmptyRegions(bool on) { skipEmptyRegions_ = on; }

    // How a draw reaches the device, for baselines that replay draws with
    // plain GL: the texture bound (an atlas page, or the image's own), and
    // the vertices as uploaded (uvs inside the page, a quad cut to its
    // image's content). False when it draws nothing (a fully transparent
    // image). Uploads the image if needed.
    struct DeviceDraw {
        uint32_t texture = 0;
        // Drawn with blending off (an opaque image at full opacity).
        bool blendOff = false;
        std::vector<Vertex> vertices;
    };
    bool resolveDraw(const Texture* texture, BlendFunc blend, std::span<const Vertex> vertices,
                     DeviceDraw& out);

    // RenderSink
    void drawTriangles(const Texture* texture, BlendFunc blend, std::span<const Vertex> vertices,
                       std::span<const uint16_t> indices) override;
    void drawQuad(const Texture* texture, BlendFunc blend, const Vertex (&v)[4]) override;
    // A kept quad whose memo is this renderer's, made from the texture's
    // current view, goes out as the memo has it: no look-up, no cut, no uv
    // mapping. Sparse images (parts clipped on the current target) and solid
    // quads are worked out every time.
    void drawKeptQuad(const Texture* texture, BlendFunc blend, const Vertex (&v)[4], QuadMemo& memo) override;
    void pushScissor(const Rect& worldRect) override;
    void popScissor() override;

    // RenderDevice
    std::unique_ptr<RenderTarget> createRenderTarget(int width, int height) override;
    // Starts decoding the image on a worker thread (the context's
    // BackgroundWork), so its first draw finds it ready: a new scene's images
    // are asked for when it is built, before it is drawn. At most
    // kPrefetchBytes wait decoded at a time; what is not drawn within
    // kPreparedFrames is dropped when unused textures are.
    void prefetch(const Texture& texture) override;
    // On by default (benchmarks compare).
    void setPrefetch(bool on) { prefetching_ = on; }
    static constexpr size_t kPrefetchBytes = size_t(24) << 20;
    static constexpr uint64_t kPreparedFrames = 120;

    // Used by render targets.
    void flush();
    void pushTarget(uint32_t framebuffer, int pixelWidth, int pixelHeight, Size points);
    void popTarget();
    void registerTargetTexture(uint32_t handle);
    void forgetTargetTexture(uint32_t handle);
    bool isCurrentFramebuffer(uint32_t framebuffer) const { return current_.framebuffer == framebuffer; }

private:
    struct ScissorBox {
        bool on = false;
        int x = 0, y = 0, w = 0, h = 0;
        bool operator==(const ScissorBox&) const = default;
    };
    struct BlendState {
        bool on = true;
        uint32_t src = 0, dst = 0;
        bool operator==(const BlendState&) const = default;
    };
    struct Batch {
        uint32_t texture;
        BlendState blend;
        ScissorBox scissor;
        uint64_t clipSerial;
        uint32_t firstIndex;
        uint32_t indexCount;
    };
    // Uv rectangle (u0, v0, u1, v1) outside which an image is fully
    // transparent, for images with wide empty margins.
    struct UvBox {
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    };
    struct TargetState {
        uint32_t framebuffer = 0;
        // The viewport: where the points are drawn in the framebuffer.
        int pixelWidth = 1, pixelHeight = 1;
        int originX = 0, originY = 0;
        Size points{1, 1};
        std::vector<ScissorBox> clips;
        // The innermost clip (off when none) and a number for it that changes
        // whenever it may: draws under one number share a batch without
        // comparing boxes.
        ScissorBox clip{};
        uint64_t clipSerial = 0;
    };

    // The GL name to bind; `placement` is set for images in an atlas page.
    uint32_t textureHandle(const Texture* texture, const TextureAtlas::Placement*& placement);
    void upload(Texture& texture);
    void releaseHandle(uint32_t handle);
    static UvBox contentBox(const ImageFacts& facts, int width, int height);
    // For a large image with wide empty parts: the parts (image uv) that can
    // change a pixel; empty when drawing it whole is as good.
    static std::vector<UvBox> sparseRegions(const ImageFacts& facts, int width, int height);
    static constexpr int kSparseArea = 256 * 256;
    static constexpr int kTile = 32;
    static constexpr size_t kMaxRegions = 12;
    // The texture's device view, uploading it first when needed.
    const Texture::DeviceView& viewOf(const Texture& texture) {
        // The texture cache owns the texture; the device fields are ours to fill.
        auto& tex = const_cast<Texture&>(texture);
        tex.lastUsedFrame = frame_;
        if (tex.device.owner == id_ && tex.device.generation == tex.generation && tex.deviceHandle != 0)
            return tex.device;
        return refreshView(tex);
    }
    const Texture::DeviceView& refreshView(Texture& texture);
    // The device form of a draw into `out` (room for in.size()); false when
    // it draws nothing.
    // How a draw goes out: `in` may be cut (into `trimmed`). False when it
    // draws nothing.
    struct Decision {
        const Texture::DeviceView* view = nullptr;
        uint32_t handle = 0;
        BlendState state;
        // Set when it goes out once per part of a sparse image, clipped to each.
        const std::vector<ScissorBox>* parts = nullptr;
    };
    bool decide(const Texture* texture, BlendFunc blend, std::span<const Vertex>& in, Decision& out);
    // `in` into `out` with its uvs mapped into the view's atlas page.
    static void copyMapped(const Texture::DeviceView* view, std::span<const Vertex> in, Vertex* out);
    // A sparse image's parts, and the pixels of each under the quad it was
    // last drawn with.
    struct SparseImage {
        std::vector<UvBox> regions;
        bool known = false;
        Vertex quad[4];
        ScissorBox clip{};
        int originX = 0, originY = 0, pixelWidth = 0, pixelHeight = 0;
        Size points;
        std::vector<ScissorBox> parts;
    };
    // The clip of each part under `quad` (image uvs) on the current target;
    // null when the quad is not axis-aligned (it is then drawn whole).
    const std::vector<ScissorBox>* partsUnder(SparseImage& image, std::span<const Vertex> quad);
    void regionScissors(const std::vector<UvBox>& regions, std::span<const Vertex> quad,
                        const ScissorBox& clip, std::vector<ScissorBox>& out) const;
    // indices null: the quad's {0, 1, 2, 2, 1, 3}.
    void append(const Texture* texture, BlendFunc blend, std::span<const Vertex> in, const uint16_t* indices,
                size_t indexCount);
    void appendDecided(const Decision& d, std::span<const Vertex> in, const uint16_t* indices,
                       size_t indexCount);
    // A quad in device form (uvs in the page, cut) with its {0, 1, 2, 2, 1, 3}.
    void appendDeviceQuad(uint32_t texture, const BlendState& state, const Vertex* device);
    // `indexCount` indices from `firstIndex` into the last batch when it has
    // the same key, else into a new one.
    void addToBatch(uint32_t texture, const BlendState& state, uint32_t firstIndex, uint32_t indexCount);
    [[gnu::noinline]] void newBatch(uint32_t texture, const BlendState& state, uint32_t firstIndex,
                                    uint32_t indexCount);
    // Flushes when the draw would pass the 16-bit indices, and grows the
    // storage to hold it.
    [[gnu::noinline]] void makeRoom(size_t vertices, size_t indices);
    void bindTarget(const TargetState& t);
    const ScissorBox& currentClip() const { return current_.clip; }
    uint64_t clipSerial_ = 0;

    struct WarmUp;
    std::unique_ptr<WarmUp> warm_;
    // Images decoding, or decoded, ahead of their first draw, by path.
    struct Prepared;
    std::map<std::string, std::shared_ptr<Prepared>> prepared_;
    size_t preparedBytes_ = 0;
    bool prefetching_ = true;
    void dropPrepared(uint64_t olderThanFrames);
    void warmUpSome(size_t count);
    // Tells this renderer's texture views from another's.
    uint64_t id_;
    uint32_t program_ = 0;
    int uProjection_ = -1;
    int uTexture_ = -1;
    uint32_t vbo_ = 0, ibo_ = 0;
    uint32_t white_ = 0;

    // The frame's vertices and indices so far: the first vertexCount_ and
    // indexCount_ of storage that grows and is never given back.
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
    size_t vertexCount_ = 0, indexCount_ = 0;
    std::vector<Batch> batches_;
    // Where a cut quad goes for the draw being made.
    Vertex trimmed_[4];
    bool skipEmptyRegions_ = true;

    TargetState current_;
    std::vector<TargetState> targetStack_;

    std::map<uint32_t, UvBox> contentBoxes_;
    std::map<uint32_t, SparseImage> regions_;
    std::unique_ptr<TextureAtlas> atlas_;
    // GL texture name -> generation of the pixels uploaded. Images in the
    // atlas keep a name too (reserved, without storage): it is their key.
    std::map<uint32_t, uint64_t> uploaded_;
    std::set<uint32_t> targetTextures_;
    std::set<std::string> reportedFailures_;
    bool reportedLargeDraw_ = false;
    // Images wider or taller than this (the device's limit, at most
    // kMaxImageSide) are refused before they are decoded.
    int maxTextureSide_ = kMaxImageSide;

    uint64_t frame_ = 0;
    uint64_t drawCalls_ = 0;
    uint64_t drawCallsAtFrameStart_ = 0;
    int lastFrameDrawCalls_ = 0;
    bool inFrame_ = false;
};

}  // namespace engine
