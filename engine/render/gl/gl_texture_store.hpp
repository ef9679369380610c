#pragma once
// The device's copies of the cache's images: decoded (ahead, on a worker,
// where asked), premultiplied and looked at in one pass, then uploaded into an
// atlas page (TextureAtlas) when small enough or into a texture of their own;
// with what drawing needs of each (its content box, its sparse parts), and
// freed when long unused. Render targets' textures are registered here too,
// so that every name the renderer binds is known.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/image/image_header.hpp"
#include "engine/render/gl/texture_atlas.hpp"
#include "engine/render/sparse_regions.hpp"
#include "engine/render/texture.hpp"

namespace engine {

class GlTextureStore {
public:
    // `flushPending` sends the draws made so far: storage they may sample is
    // about to change. `prefetch` off: images decode when first drawn.
    GlTextureStore(std::function<void()> flushPending, bool prefetch);
    ~GlTextureStore();
    GlTextureStore(const GlTextureStore&) = delete;
    GlTextureStore& operator=(const GlTextureStore&) = delete;

    // The one white texel untextured draws sample.
    uint32_t white() const { return white_; }
    // Fills the texture's device view (the name to bind, its place in an
    // atlas page, its content box), uploading it first when needed.
    const Texture::DeviceView& refreshView(Texture& texture, uint64_t rendererId, uint64_t frame);
    // The parts of a sparse image (its view says so), by its device handle.
    SparseImage& sparse(uint32_t handle) { return regions_[handle]; }
    SparseImage* findSparse(uint32_t handle) {
        auto it = regions_.find(handle);
        return it == regions_.end() ? nullptr : &it->second;
    }

    // Starts decoding on a worker thread (the context's BackgroundWork). At
    // most kPrefetchBytes wait decoded at a time; what is not drawn within
    // kPreparedFrames is dropped when unused textures are.
    void prefetch(const Texture& texture, uint64_t frame);
    void setPrefetch(bool on) { prefetching_ = on; }
    static constexpr size_t kPrefetchBytes = size_t(24) << 20;
    static constexpr uint64_t kPreparedFrames = 120;

    // Frees the copies of cached textures not drawn in the last
    // `unusedFrames` frames before `frame`, and of textures the cache no
    // longer holds. Returns how many were freed.
    size_t releaseUnused(uint64_t frame, uint64_t unusedFrames);
    size_t uploadedCount() const { return uploaded_.size(); }
    size_t atlasPageCount() const { return atlas_ ? atlas_->pageCount() : 0; }
    int atlasPageSize() const { return atlas_ ? atlas_->pageSize() : 0; }

    void registerTarget(uint32_t handle);
    void forgetTarget(uint32_t handle);
    // A texture made outside the cache (the warm-up's), known until dropped.
    void adopt(uint32_t handle, uint64_t generation) { uploaded_[handle] = generation; }
    void drop(uint32_t handle) { uploaded_.erase(handle); }

private:
    uint32_t handleFor(Texture& texture, uint64_t frame, const TextureAtlas::Placement*& placement);
    void upload(Texture& texture);
    void releaseHandle(uint32_t handle);
    void dropPrepared(uint64_t frame, uint64_t olderThanFrames);

    std::function<void()> flushPending_;
    bool prefetching_;
    uint32_t white_ = 0;
    // Images wider or taller than this (the device's limit, at most
    // kMaxImageSide) are refused before they are decoded.
    int maxTextureSide_ = kMaxImageSide;
    std::unique_ptr<TextureAtlas> atlas_;
    // GL texture name -> generation of the pixels uploaded. Images in the
    // atlas keep a name too (reserved, without storage): it is their key.
    std::map<uint32_t, uint64_t> uploaded_;
    std::set<uint32_t> targetTextures_;
    std::map<uint32_t, UvBox> contentBoxes_;
    std::map<uint32_t, SparseImage> regions_;
    std::set<std::string> reportedFailures_;
    // Images decoding, or decoded, ahead of their first draw, by path.
    struct Prepared;
    std::map<std::string, std::shared_ptr<Prepared>> prepared_;
    size_t preparedBytes_ = 0;
};

}  // namespace engine
