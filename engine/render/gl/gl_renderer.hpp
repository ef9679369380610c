#pragma once
// The GLES2 renderer: the RenderSink the scene draws into and the RenderDevice
// that makes render targets. Needs a current GLES2 context for its whole life.
// Its jobs live beside it: batching (GlBatcher), the images' device copies
// (GlTextureStore, TextureAtlas), the sparse parts of large images
// (sparse_regions, no GL) and the warm-up (GlWarmUp); this class decides how
// each draw goes out and keeps the targets and clips.
//
// Batching: consecutive triangles with the same texture, blend state and clip
// share one draw call; vertices and indices are uploaded once per flush. A
// flush happens at the end of a frame, when the target changes, when pixels are
// read, or when 16-bit indices would run out.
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
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/base/geometry.hpp"
#include "engine/image/pixel_image.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/gl/gl_batcher.hpp"
#include "engine/render/gl/gl_texture_store.hpp"
#include "engine/render/render_device.hpp"
#include "engine/render/render_sink.hpp"
#include "engine/render/sparse_regions.hpp"
#include "engine/render/texture.hpp"

namespace engine {

class GlRenderTarget;
class GlWarmUp;

class GlRenderer : public RenderSink, public RenderDevice {
public:
    // A draw as the device gets it, for baselines that replay draws with
    // plain GL: the image and blend function asked for, the texture bound
    // (an atlas page, or the image's own), whether blending is off (an opaque
    // image at full opacity), the clip on the current target, and the
    // vertices as uploaded (uvs inside the page, a quad cut to its image's
    // content); no indices for a quad.
    struct DeviceDraw {
        const Texture* image = nullptr;
        BlendFunc blend;
        uint32_t texture = 0;
        bool blendOff = false;
        ScissorBox clip;
        std::span<const Vertex> vertices;
        std::span<const uint16_t> indices;
    };
    class DrawObserver {
    public:
        virtual ~DrawObserver() = default;
        virtual void deviceDraw(const DeviceDraw& draw) = 0;
    };
    // What benchmarks change to compare against; the game keeps the defaults.
    struct Options {
        // Images start decoding on a worker when asked for (prefetch below).
        bool prefetch = true;
        // Large images with wide transparent parts draw once per part that
        // can change a pixel, each clipped to it.
        bool skipEmptyRegions = true;
        // Told of every draw of a frame (not of the warm-up's) as the device
        // gets it; the drawing is the same. While one is set, kept quads are
        // worked out anew and their memos left as they were.
        DrawObserver* observer = nullptr;
    };
    GlRenderer() : GlRenderer(Options{}) {}
    explicit GlRenderer(Options options);
    // The same renderer the other way, for comparisons within one scene
    // (whose render targets belong to this renderer).
    void setOptions(const Options& options);
    const Options& options() const { return options_; }
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // False when the shader did not build (the error is logged).
    bool ok() const { return program_ != 0; }
    // "OpenGL ES 3.2 Mesa ... (llvmpipe ...)", for the log.
    std::string deviceName() const;

    // Queues the warm-up (GlWarmUp) into `framebuffer` and an offscreen
    // target. The first frame draws only what it needs itself (its own
    // compile is all it waits for); from the second frame on, kWarmUpPerFrame
    // quads go out before each frame's clear, so none shows: all 56 within
    // the splash's first second.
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
        bool operator==(const PixelBox&) const = default;
    };
    void beginFrame(uint32_t framebuffer, Size points, PixelBox viewport);
    // A frame drawn over the last one in `framebuffer` where only `area`
    // (design points, within the frame) changes: only it is cleared, and
    // every draw of the frame is clipped to it. The rest keeps its pixels.
    void beginFramePart(uint32_t framebuffer, Size points, PixelBox viewport, const Rect& area);
    void endFrame();
    uint64_t frameNumber() const { return frame_; }
    // Draw calls issued between the last beginFrame and endFrame.
    int drawCallsLastFrame() const { return lastFrameDrawCalls_; }
    uint64_t totalDrawCalls() const { return batcher_.drawCalls(); }

    // Waits until the device has drawn everything issued so far.
    void finish();

    // What the next flush uploads: the frame's vertices so far, as the device
    // gets them (benchmarks compare it with their baselines).
    std::span<const Vertex> pendingVertices() const { return batcher_.pendingVertices(); }
    std::span<const uint16_t> pendingIndices() const { return batcher_.pendingIndices(); }

    // Pixels of `framebuffer` as the device gives them: rows from the bottom
    // (flushes first).
    std::vector<uint8_t> readPixelRows(uint32_t framebuffer, int pixelWidth, int pixelHeight);
    // The same into `rows` (resized to fit).
    void readPixelRows(uint32_t framebuffer, int pixelWidth, int pixelHeight, std::vector<uint8_t>& rows);
    // Rows [y0, y1) of a framebuffer `pixelWidth` wide (counted from the
    // bottom) into `out`, which holds them: (y1 - y0) * pixelWidth * 4 bytes.
    void readPixelRowRange(uint32_t framebuffer, int pixelWidth, int y0, int y1, uint8_t* out);
    // Pixels of `framebuffer`, top row first (flushes first).
    PixelImage readPixels(uint32_t framebuffer, int pixelWidth, int pixelHeight);

    // Frees the GPU copy of cached textures not drawn in the last
    // `unusedFrames` frames (they upload again when drawn), and of textures the
    // cache no longer holds. Returns how many were freed.
    size_t releaseUnusedTextures(uint64_t unusedFrames);
    // The textures of a frame drawn in part count as drawn in it: they are
    // still on the screen, and must not be released as unused.
    void stillShown(const DrawList& frame);
    size_t uploadedTextureCount() const { return store_.uploadedCount(); }
    size_t atlasPageCount() const { return store_.atlasPageCount(); }
    int atlasPageSize() const { return store_.atlasPageSize(); }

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
    // Starts decoding the image on a worker thread (GlTextureStore::prefetch),
    // so its first draw finds it ready: a new scene's images are asked for
    // when it is built, before it is drawn.
    void prefetch(const Texture& texture) override;

    // Used by render targets.
    void flush();
    void pushTarget(uint32_t framebuffer, int pixelWidth, int pixelHeight, Size points);
    void popTarget();
    void registerTargetTexture(uint32_t handle) { store_.registerTarget(handle); }
    void forgetTargetTexture(uint32_t handle);
    bool isCurrentFramebuffer(uint32_t framebuffer) const { return current_.framebuffer == framebuffer; }

private:
    friend class GlWarmUp;
    struct TargetState {
        uint32_t framebuffer = 0;
        TargetView view;
        std::vector<ScissorBox> clips;
        // The innermost clip (off when none) and its serial.
        ClipKey clip;
        // Clips the frame itself holds (a part frame's area), under all
        // the draws' own: no draw's pop takes them off.
        size_t frameClips = 0;
    };
    // The texture's device view, uploading it first when needed.
    const Texture::DeviceView& viewOf(const Texture& texture) {
        // The texture cache owns the texture; the device fields are ours to fill.
        auto& tex = const_cast<Texture&>(texture);
        tex.lastUsedFrame = frame_;
        if (tex.device.owner == id_ && tex.device.generation == tex.generation && tex.deviceHandle != 0)
            return tex.device;
        return store_.refreshView(tex, id_, frame_);
    }
    // How a draw goes out: `in` may be cut (into `trimmed_`). False when it
    // draws nothing.
    struct Decision {
        const Texture::DeviceView* view = nullptr;
        uint32_t handle = 0;
        BlendState state;
        // Set when it goes out once per part of a sparse image, clipped to each.
        std::span<const ScissorBox> parts;
    };
    // drawKeptQuad's other ways: a sparse image's kept quad (its parts
    // placed), and a quad whose memo does not hold (worked out, and kept).
    [[gnu::noinline]] void drawKeptParts(const Texture& tex, const Vertex (&v)[4], const QuadMemo& memo);
    [[gnu::noinline]] void drawQuadAnew(const Texture* texture, BlendFunc blend, const Vertex (&v)[4],
                                        QuadMemo& memo);
    bool decide(const Texture* texture, BlendFunc blend, std::span<const Vertex>& in, Decision& out);
    // `in` into `out` with its uvs mapped into the view's atlas page.
    static void copyMapped(const Texture::DeviceView* view, std::span<const Vertex> in, Vertex* out);
    // Tells the observer of a draw decided.
    void observe(const Texture* texture, BlendFunc blend, const Decision& d, std::span<const Vertex> in,
                 const uint16_t* indices, size_t indexCount);
    // indices null: the quad's {0, 1, 2, 2, 1, 3}.
    void append(const Texture* texture, BlendFunc blend, std::span<const Vertex> in, const uint16_t* indices,
                size_t indexCount);
    void appendDecided(const Decision& d, std::span<const Vertex> in, const uint16_t* indices,
                       size_t indexCount);
    // A quad in device form, making room first when needed (out of line:
    // the rest is a copy).
    void appendDeviceQuad(uint32_t texture, BlendState state, const Vertex* device) {
        if (!batcher_.hasRoom(4, 6)) makeRoom(4, 6);
        batcher_.appendQuad(texture, state, current_.clip, device);
    }
    // Flushes when the draw would pass the 16-bit indices, and grows the
    // storage to hold it.
    [[gnu::noinline]] void makeRoom(size_t vertices, size_t indices);
    void bindTarget(const TargetState& t);
    // A frame's target made current and cleared: the whole framebuffer, or
    // only `area` (design points), which then clips the frame.
    void openFrame(uint32_t framebuffer, Size points, PixelBox viewport, const Rect* area);

    Options options_;
    // Tells this renderer's texture views from another's.
    uint64_t id_;
    // The sink a kept quad's memo must name to be sent as it is: id_, or
    // none while an observer is told of every draw.
    uint64_t memoOwner_;
    std::vector<Vertex> observed_;
    uint32_t program_ = 0;
    int uProjection_ = -1;
    int uTexture_ = -1;
    GlBatcher batcher_;
    GlTextureStore store_;
    std::unique_ptr<GlWarmUp> warm_;
    uint64_t clipSerial_ = 0;
    // Where a cut quad goes for the draw being made.
    Vertex trimmed_[4];

    TargetState current_;
    std::vector<TargetState> targetStack_;
    bool reportedLargeDraw_ = false;

    uint64_t frame_ = 0;
    uint64_t drawCallsAtFrameStart_ = 0;
    int lastFrameDrawCalls_ = 0;
    bool inFrame_ = false;
};

}  // namespace engine
