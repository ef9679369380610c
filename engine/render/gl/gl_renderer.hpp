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
#include "engine/render/gl/pixel_image.hpp"
#include "engine/render/gl/texture_atlas.hpp"
#include "engine/render/image_codec.hpp"
#include "engine/render/render_device.hpp"
#include "engine/render/render_sink.hpp"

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

    // Draws one tiny quad with every blend state the game uses into
    // `framebuffer` (and into an offscreen target), so the driver's first-use
    // compile happens at start-up and not in the middle of a scene.
    void warmUp(uint32_t framebuffer, int pixelWidth, int pixelHeight);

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

    // Pixels of `framebuffer`, top row first (flushes first).
    PixelImage readPixels(uint32_t framebuffer, int pixelWidth, int pixelHeight);

    // Frees the GPU copy of cached textures not drawn in the last
    // `unusedFrames` frames (they upload again when drawn), and of textures the
    // cache no longer holds. Returns how many were freed.
    size_t releaseUnusedTextures(uint64_t unusedFrames);
    size_t uploadedTextureCount() const { return uploaded_.size(); }
    size_t atlasPageCount() const { return atlas_ ? atlas_->pageCount() : 0; }

    // RenderSink
    void drawTriangles(const Texture* texture, BlendFunc blend, std::span<const Vertex> vertices,
                       std::span<const uint16_t> indices) override;
    void pushScissor(const Rect& worldRect) override;
    void popScissor() override;

    // RenderDevice
    std::unique_ptr<RenderTarget> createRenderTarget(int width, int height) override;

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
    };

    // The GL name to bind; `placement` is set for images in an atlas page.
    uint32_t textureHandle(const Texture* texture, const TextureAtlas::Placement*& placement);
    void upload(Texture& texture);
    void releaseHandle(uint32_t handle);
    static UvBox contentBox(const PixelImage& image);
    static bool trimToContent(const UvBox& content, std::span<const Vertex> in, Vertex (&out)[4]);
    void bindTarget(const TargetState& t);
    ScissorBox currentClip() const { return current_.clips.empty() ? ScissorBox{} : current_.clips.back(); }

    uint32_t program_ = 0;
    int uProjection_ = -1;
    int uTexture_ = -1;
    uint32_t vbo_ = 0, ibo_ = 0;
    uint32_t white_ = 0;

    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
    std::vector<Batch> batches_;

    TargetState current_;
    std::vector<TargetState> targetStack_;

    std::map<uint32_t, UvBox> contentBoxes_;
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
