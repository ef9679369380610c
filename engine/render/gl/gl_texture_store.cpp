/*
 * Gives each texture a device copy the first time a draw needs it and keeps that copy until it
 * goes unused. A view refresh looks the handle up and, if it is missing or of an older generation,
 * runs the upload, which takes a decode started ahead or decodes on the spot, then fills an atlas
 * place or a texture of its own. The tables of uploads, content boxes and sparse regions are all
 * keyed by the same GL name, so they must be filled and cleared together. Workers only decode into
 * a shared slot; every GL call here stays on the calling thread.
 */
#include "engine/render/gl/gl_texture_store.hpp"

#include <GLES2/gl2.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "engine/assets/file_utils.hpp"
#include "engine/base/log.hpp"
#include "engine/core/background_work.hpp"
#include "engine/core/context.hpp"
#include "engine/image/pixel_image.hpp"
#include "engine/render/gl/gl_sampling.hpp"
#include "engine/render/texture_cache.hpp"

namespace engine {

namespace {
// Shared by all stores in the process, so two refreshed views never carry the same stamp,
// whichever renderer made them. Counting from 1 leaves 0 unused.
std::atomic<uint64_t> nextViewStamp{1};
}  // namespace

GlTextureStore::GlTextureStore(std::function<void()> flushPending, bool prefetch)
    : flushPending_(std::move(flushPending)), prefetching_(prefetch) {
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    // The device can only lower the limit; a query that leaves 0 keeps the default.
    if (maxSide > 0) maxTextureSide_ = std::min(maxTextureSide_, static_cast<int>(maxSide));
    // Untextured draws (the fade's black, solid quads) sample one white texel,
    // with the sampler state of every other texture: a software rasteriser
    // builds one shader variant per state, and the warm-up then covers images too.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    setTextureSampling();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    atlas_ = std::make_unique<TextureAtlas>();
}

GlTextureStore::~GlTextureStore() {
    atlas_.reset();
    for (const auto& [handle, generation] : uploaded_) {
        (void)generation;
        // Render targets are listed in the uploads too, but their textures are not this store's to
        // delete.
        if (!targetTextures_.count(handle)) glDeleteTextures(1, &handle);
    }
    // Textures in the cache may outlive us: they must not keep stale names.
    for (const auto& [name, tex] : context().textures().all()) {
        (void)name;
        if (!targetTextures_.count(tex->deviceHandle)) tex->deviceHandle = 0;
    }
    if (white_) glDeleteTextures(1, &white_);
}

void GlTextureStore::registerTarget(uint32_t handle) {
    targetTextures_.insert(handle);
    // The 0 is no real generation: handleFor accepts a registered target before it compares
    // generations, so a target is never decoded from a file.
    uploaded_[handle] = 0;
}

void GlTextureStore::forgetTarget(uint32_t handle) {
    // Bookkeeping only: the GL texture itself is not deleted here.
    targetTextures_.erase(handle);
    uploaded_.erase(handle);
}

const Texture::DeviceView& GlTextureStore::refreshView(Texture& tex, uint64_t rendererId, uint64_t frame) {
    const TextureAtlas::Placement* placement = nullptr;
    // Must come first: it may upload, which can give the texture a new handle and rewrites the
    // content box and regions looked up by that handle below.
    handleFor(tex, frame, placement);
    Texture::DeviceView view;
    view.stamp = nextViewStamp++;
    view.owner = rendererId;
    view.generation = tex.generation;
    view.name = placement ? placement->page : tex.deviceHandle;
    if (placement) {
        view.mapped = true;
        view.u0 = placement->u0;
        view.v0 = placement->v0;
        // Extents rather than end points, so mapping is one multiply and add: a place from 0.25 to
        // 0.5 gives du 0.25, and an image u of 0.5 lands at 0.25 + 0.5 * 0.25 = 0.375 on the page.
        view.du = placement->u1 - placement->u0;
        view.dv = placement->v1 - placement->v0;
    }
    view.sparse = regions_.count(tex.deviceHandle) != 0;
    if (auto box = contentBoxes_.find(tex.deviceHandle); box != contentBoxes_.end()) {
        const UvBox& b = box->second;
        // A box without width means no texel shows, so a view is either empty or trimmed, not
        // both. With no box stored neither flag is set here.
        view.empty = b.u1 <= b.u0;
        view.trimmed = !view.empty;
        view.cu0 = b.u0, view.cv0 = b.v0, view.cu1 = b.u1, view.cv1 = b.v1;
    }
    tex.device = view;
    return tex.device;
}

uint32_t GlTextureStore::handleFor(Texture& texture, uint64_t frame,
                                   const TextureAtlas::Placement*& placement) {
    placement = nullptr;
    Texture* tex = &texture;
    tex->lastUsedFrame = frame;
    if (tex->deviceHandle != 0) {
        auto it = uploaded_.find(tex->deviceHandle);
        // A copy counts only if it was made from the texture's present generation; a changed
        // generation falls through to the upload.
        if (it != uploaded_.end() &&
            (targetTextures_.count(tex->deviceHandle) || it->second == tex->generation)) {
            placement = atlas_ ? atlas_->find(tex->deviceHandle) : nullptr;
            return placement ? placement->page : tex->deviceHandle;
        }
    }
    upload(*tex);
    // Looked up again because the upload may have changed the handle or moved the image into or
    // out of the atlas.
    placement = atlas_ ? atlas_->find(tex->deviceHandle) : nullptr;
    return placement ? placement->page : tex->deviceHandle;
}

// One decode started ahead, shared by the store and the worker's job. Each holds a reference, so
// the store can drop its entry while the worker is still decoding.
struct GlTextureStore::Prepared {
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
    // The amount charged to preparedBytes_, kept so that exactly the same is given back whatever
    // size the decoded image has.
    size_t bytes = 0;
    uint64_t frame = 0;

    // Decodes if nobody has yet; either way returns once it is done.
    void settle(const FileReader& reader, const std::string& path, int maxSide) {
        // The exchange lets exactly one caller see 0 and decode; any other waits below. The decode
        // runs outside the lock, which is held only to publish the results.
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
        // The predicate covers a decode that finished before the wait began. Once done is set
        // nobody writes the fields again, so the caller may then move them out without the lock.
        ready.wait(lock, [this] { return done; });
    }
};

void GlTextureStore::prefetch(const Texture& texture, uint64_t frame) {
    if (!prefetching_ || texture.isPlaceholder() || texture.path().empty()) return;
    if (texture.deviceHandle != 0 && uploaded_.count(texture.deviceHandle)) return;
    const std::string& path = texture.path();
    if (prepared_.count(path)) return;
    // Held until drawn: a bound on what waits keeps a large scene from
    // doubling its images in memory; the rest decode when first drawn.
    const size_t bytes = static_cast<size_t>(texture.width()) * texture.height() * 4;
    // Charged from the declared size at four bytes a pixel: 1024 by 512 counts as 2,097,152 bytes.
    if (preparedBytes_ + bytes > kPrefetchBytes) return;
    auto slot = std::make_shared<Prepared>();
    slot->bytes = bytes;
    slot->frame = frame;
    prepared_[path] = slot;
    preparedBytes_ += bytes;
    // The job captures copies of the slot pointer, path and size limit, so it touches neither the
    // store nor the texture, which may change or go meanwhile.
    context().background().post([slot, path, reader = context().files().reader(), maxSide = maxTextureSide_] {
        slot->settle(*reader, path, maxSide);
    });
}

void GlTextureStore::dropPrepared(uint64_t frame, uint64_t olderThanFrames) {
    for (auto it = prepared_.begin(); it != prepared_.end();) {
        // An age equal to the limit is dropped: with 10, a slot asked for 9 frames ago stays and
        // one 10 frames ago goes.
        if (frame - it->second->frame < olderThanFrames) {
            ++it;
            continue;
        }
        preparedBytes_ -= it->second->bytes;
        it = prepared_.erase(it);
    }
}

void GlTextureStore::upload(Texture& texture) {
    PixelImage image;
    std::string error;
    bool decoded = false;
    ImageFacts facts;
    auto prepared = texture.isPlaceholder() ? prepared_.end() : prepared_.find(texture.path());
    if (prepared != prepared_.end()) {
        // Started ahead: taken as it is, or decoded here if no worker got to it.
        std::shared_ptr<Prepared> slot = prepared->second;
        // The local reference keeps the slot alive after its entry is erased.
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
        // The checker is marked visible to its last texel (the bounds are inclusive), so it is not
        // cut as if it had empty margins.
        facts.visible = true;
        facts.x0 = facts.y0 = 0, facts.x1 = image.width - 1, facts.y1 = image.height - 1;
    }
    texture.opaque = decoded && facts.opaque;
    const UvBox content = contentBox(facts, image.width, image.height);
    // Hosts may have left another texture bound; a pending batch keeps its own name.
    const bool known = texture.deviceHandle != 0 && uploaded_.count(texture.deviceHandle);
    const bool wasInAtlas = known && atlas_ && atlas_->find(texture.deviceHandle);
    const bool intoAtlas = decoded && atlas_ && atlas_->accepts(image.width, image.height);
    // An image that had its own texture now fits a page, as when a placeholder gives way to a
    // decoded small image. Zeroing the handle makes the next step generate a new name.
    if (known && !wasInAtlas && intoAtlas) {
        // Its old storage goes; pending draws that sample it go out first.
        flushPending_();
        releaseHandle(texture.deviceHandle);
        texture.deviceHandle = 0;
    }
    // Atlas images get a GL name as well: it serves as their key in every table, while draws bind
    // the page's name.
    if (texture.deviceHandle == 0 || !uploaded_.count(texture.deviceHandle)) {
        GLuint name = 0;
        glGenTextures(1, &name);
        texture.deviceHandle = name;
    }
    // One short side is enough to keep the box: 0.95 by 0.85 is stored, 0.95 by 0.95 is drawn
    // whole. An empty box has no extent, so it is stored too.
    if (content.u1 - content.u0 < 0.9f || content.v1 - content.v0 < 0.9f)
        contentBoxes_[texture.deviceHandle] = content;
    else
        contentBoxes_.erase(texture.deviceHandle);
    std::vector<UvBox> regions = sparseRegions(facts, image.width, image.height);
    regions_.erase(texture.deviceHandle);
    if (!regions.empty()) regions_[texture.deviceHandle].regions = std::move(regions);
    if (intoAtlas) {
        // A new size moves it, and may free the page pending draws sample.
        if (wasInAtlas) flushPending_();
        // When the atlas finds no place, the image goes on to a texture of its own below.
        if (atlas_->place(texture.deviceHandle, image)) {
            uploaded_[texture.deviceHandle] = texture.generation;
            return;
        }
    } else if (wasInAtlas) {
        // Pending draws may sample its place, or the page it frees.
        flushPending_();
        atlas_->remove(texture.deviceHandle);
    }
    glBindTexture(GL_TEXTURE_2D, texture.deviceHandle);
    setTextureSampling();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    // Recorded for the checker as well, so a file that fails to decode is not tried again on each
    // draw, only when the generation changes.
    uploaded_[texture.deviceHandle] = texture.generation;
}

size_t GlTextureStore::releaseUnused(uint64_t frame, uint64_t unusedFrames) {
    // Decoded ahead for a draw that did not come.
    dropPrepared(frame, std::max<uint64_t>(unusedFrames, kPreparedFrames));
    size_t freed = 0;
    std::set<uint32_t> inCache;
    for (const auto& [name, tex] : context().textures().all()) {
        (void)name;
        if (tex->deviceHandle == 0 || targetTextures_.count(tex->deviceHandle)) continue;
        if (!uploaded_.count(tex->deviceHandle)) continue;
        // Strictly more: with 60, a texture last used 60 frames ago stays and one 61 frames ago is
        // freed.
        if (frame - tex->lastUsedFrame > unusedFrames) {
            releaseHandle(tex->deviceHandle);
            tex->deviceHandle = 0;
            ++freed;
        } else {
            inCache.insert(tex->deviceHandle);
        }
    }
    // What remains is uploads that no cached texture claims any more. The steps of releaseHandle
    // are repeated here because it would erase the entry this loop stands on.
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

// Clears every table along with the name, since GL may hand a deleted name out again and the new
// image would inherit the old box or regions. The texture's own deviceHandle is left for the
// caller to zero.
void GlTextureStore::releaseHandle(uint32_t handle) {
    if (atlas_) atlas_->remove(handle);
    contentBoxes_.erase(handle);
    regions_.erase(handle);
    glDeleteTextures(1, &handle);
    uploaded_.erase(handle);
}

}  // namespace engine
