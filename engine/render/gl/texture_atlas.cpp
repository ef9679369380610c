/*
 * Packs small images into shared texture pages, so that many sprites can be drawn from one
 * texture. place looks for room in the existing pages through allocate, opens a new page if none
 * has any, uploads the pixels with a border of repeated edge texels and records a slot under the
 * key; find then gives the texture and its coordinates. remove returns the box to its page and
 * drops a page with its last image. Construction, changes and destruction all issue GL calls, so
 * they need the owning context current.
 */
#include "engine/render/gl/texture_atlas.hpp"

#include <GLES2/gl2.h>

#include <algorithm>

#include "engine/base/log.hpp"
#include "engine/render/gl/gl_sampling.hpp"

namespace engine {

TextureAtlas::TextureAtlas(int pageSize) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    pageSize_ = maxSize > 0 ? std::min(pageSize, static_cast<int>(maxSize)) : pageSize;
}

TextureAtlas::~TextureAtlas() {
    for (const auto& page : pages_) glDeleteTextures(1, &page->texture);
}

// Keeps the padded box within half a page each way. With a page of 1024 and a padding of 1 the
// limit would be 510 texels, 512 with both borders.
bool TextureAtlas::accepts(int width, int height) const {
    const int limit = pageSize_ / 2 - 2 * kPadding;
    return width > 0 && height > 0 && width <= limit && height <= limit;
}

// The pointer leads into the slot itself, so it must not be kept across a remove of that key, or
// across a place that changes the image's size.
const TextureAtlas::Placement* TextureAtlas::find(uint32_t key) const {
    auto it = slots_.find(key);
    return it == slots_.end() ? nullptr : &it->second.placement;
}

bool TextureAtlas::place(uint32_t key, const PixelImage& image) {
    if (!accepts(image.width, image.height)) {
        remove(key);
        return false;
    }
    auto it = slots_.find(key);
    // An image of the same size overwrites its old texels in place, so the texture and coordinates
    // already handed out stay right.
    if (it != slots_.end() && it->second.width == image.width && it->second.height == image.height) {
        upload(it->second, image);
        return true;
    }
    // Freed before the search, so the new image can reuse the old one's space. If no room is found
    // afterwards, the key is left without a slot.
    remove(key);
    const int w = image.width + 2 * kPadding, h = image.height + 2 * kPadding;
    Slot slot;
    for (const auto& page : pages_) {
        if (allocate(*page, w, h, slot.box)) {
            slot.page = page.get();
            break;
        }
    }
    if (!slot.page) {
        Page* page = newPage();
        if (!page || !allocate(*page, w, h, slot.box)) return false;
        slot.page = page;
    }
    slot.width = image.width;
    slot.height = image.height;
    const float s = static_cast<float>(pageSize_);
    // The coordinates cover the image without its padding: for a box at x = 100, a padding of 1, a
    // width of 64 and a page of 1024, they run from 101/1024 to 165/1024.
    slot.placement = {slot.page->texture, static_cast<float>(slot.box.x + kPadding) / s,
                      static_cast<float>(slot.box.y + kPadding) / s,
                      static_cast<float>(slot.box.x + kPadding + image.width) / s,
                      static_cast<float>(slot.box.y + kPadding + image.height) / s};
    ++slot.page->images;
    upload(slot, image);
    slots_[key] = slot;
    return true;
}

void TextureAtlas::remove(uint32_t key) {
    auto it = slots_.find(key);
    if (it == slots_.end()) return;
    Page* page = it->second.page;
    // The box must be copied out before the slot is erased. Once the count reaches zero the whole
    // page goes, and its holes and shelves with it.
    page->freeBoxes.push_back(it->second.box);
    slots_.erase(it);
    if (--page->images > 0) return;
    glDeleteTextures(1, &page->texture);
    std::erase_if(pages_, [page](const std::unique_ptr<Page>& p) { return p.get() == page; });
}

bool TextureAtlas::allocate(Page& page, int w, int h, Box& out) {
    // A hole left by an image that went, the tightest one first.
    auto best = page.freeBoxes.end();
    for (auto it = page.freeBoxes.begin(); it != page.freeBoxes.end(); ++it)
        if (it->w >= w && it->h >= h && (best == page.freeBoxes.end() || it->w * it->h < best->w * best->h))
            best = it;
    if (best != page.freeBoxes.end()) {
        // Copied because the erase and the push_backs below invalidate the iterator. The rest of
        // the hole is split in two: taking 60 x 20 from 100 x 50 leaves 40 x 20 to the right and
        // 100 x 30 below.
        const Box hole = *best;
        page.freeBoxes.erase(best);
        out = {hole.x, hole.y, w, h};
        if (hole.w > w) page.freeBoxes.push_back({hole.x + w, hole.y, hole.w - w, h});
        if (hole.h > h) page.freeBoxes.push_back({hole.x, hole.y + h, hole.w, hole.h - h});
        return true;
    }
    // The lowest shelf it fits on, so tall shelves stay for tall images.
    Shelf* shelf = nullptr;
    for (Shelf& s : page.shelves)
        if (s.height >= h && s.nextX + w <= pageSize_ && (!shelf || s.height < shelf->height)) shelf = &s;
    if (!shelf) {
        // A new shelf is exactly as high as the image that opens it, and later images on it can be
        // no taller.
        if (page.nextShelfY + h > pageSize_ || w > pageSize_) return false;
        page.shelves.push_back({page.nextShelfY, h, 0});
        page.nextShelfY += h;
        shelf = &page.shelves.back();
    }
    out = {shelf->nextX, shelf->y, w, h};
    shelf->nextX += w;
    return true;
}

TextureAtlas::Page* TextureAtlas::newPage() {
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) {
        log("renderer: cannot make an atlas page");
        return nullptr;
    }
    glBindTexture(GL_TEXTURE_2D, name);
    setTextureSampling();
    // Drains errors left by earlier calls, so that the check below speaks for glTexImage2D alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pageSize_, pageSize_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    if (glGetError() != GL_NO_ERROR) {
        log("renderer: cannot make an atlas page of %dx%d", pageSize_, pageSize_);
        glDeleteTextures(1, &name);
        return nullptr;
    }
    clearPage(name);
    auto page = std::make_unique<Page>();
    page->texture = name;
    pages_.push_back(std::move(page));
    return pages_.back().get();
}

void TextureAtlas::clearPage(uint32_t texture) {
    // Cleared, so unused space reads the same on every driver: drawn clear
    // through a framebuffer, with no page-sized buffer of zeros in memory.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool drawable = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (drawable) {
        GLint viewport[4] = {};
        GLfloat colour[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
        // An enabled scissor box would limit glClear to part of the page. Scissor, viewport, clear
        // colour and framebuffer binding are put back afterwards, as the renderer may be in the
        // middle of a frame.
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, pageSize_, pageSize_);
        glClearColor(0.f, 0.f, 0.f, 0.f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(colour[0], colour[1], colour[2], colour[3]);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        if (scissor) glEnable(GL_SCISSOR_TEST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &fbo);
    // The page has to be bound here for the row uploads below.
    glBindTexture(GL_TEXTURE_2D, texture);
    if (drawable) return;
    // A device that cannot draw into it gets the zeros row by row.
    const std::vector<uint8_t> row(static_cast<size_t>(pageSize_) * 4, 0);
    for (int y = 0; y < pageSize_; ++y)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, pageSize_, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
}

void TextureAtlas::upload(const Slot& slot, const PixelImage& image) {
    // The image as it is, then its edge rows and columns repeated into the
    // padding (corners included): the same texels as one padded copy, with no
    // copy of the image.
    const int w = image.width, h = image.height, p = kPadding;
    const int x = slot.box.x, y = slot.box.y;
    glBindTexture(GL_TEXTURE_2D, slot.page->texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x + p, y + p, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // One buffer serves both passes: the sides need h * p texels, the top and bottom (w + 2p) * p.
    // For w = 10, h = 30 and p = 2 that is 30 * 2 * 4 = 240 bytes.
    std::vector<uint8_t> strip(static_cast<size_t>(std::max(w + 2 * p, h)) * p * 4);
    // Left and right: p columns repeating the first and the last one.
    for (const int side : {0, 1}) {
        const int sx = side == 0 ? 0 : w - 1;
        for (int row = 0; row < h; ++row)
            for (int k = 0; k < p; ++k)
                std::copy_n(image.at(sx, row), 4, &strip[(static_cast<size_t>(row) * p + k) * 4]);
        glTexSubImage2D(GL_TEXTURE_2D, 0, side == 0 ? x : x + p + w, y + p, p, h, GL_RGBA, GL_UNSIGNED_BYTE,
                        strip.data());
    }
    // Top and bottom: p rows repeating the first and the last, corners included.
    for (const int side : {0, 1}) {
        const int sy = side == 0 ? 0 : h - 1;
        for (int k = 0; k < p; ++k)
            for (int col = 0; col < w + 2 * p; ++col)
                std::copy_n(image.at(std::clamp(col - p, 0, w - 1), sy), 4,
                            &strip[(static_cast<size_t>(k) * (w + 2 * p) + col) * 4]);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, side == 0 ? y : y + p + h, w + 2 * p, p, GL_RGBA,
                        GL_UNSIGNED_BYTE, strip.data());
    }
}

}  // namespace engine
