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

bool TextureAtlas::accepts(int width, int height) const {
    const int limit = pageSize_ / 2 - 2 * kPadding;
    return width > 0 && height > 0 && width <= limit && height <= limit;
}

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
    if (it != slots_.end() && it->second.width == image.width && it->second.height == image.height) {
        upload(it->second, image);
        return true;
    }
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
    while (glGetError() != GL_NO_ERROR) {
    }
    // Cleared, so unused space reads the same on every driver.
    const std::vector<uint8_t> clear(static_cast<size_t>(pageSize_) * pageSize_ * 4, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pageSize_, pageSize_, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear.data());
    if (glGetError() != GL_NO_ERROR) {
        log("renderer: cannot make an atlas page of %dx%d", pageSize_, pageSize_);
        glDeleteTextures(1, &name);
        return nullptr;
    }
    auto page = std::make_unique<Page>();
    page->texture = name;
    pages_.push_back(std::move(page));
    return pages_.back().get();
}

void TextureAtlas::upload(const Slot& slot, const PixelImage& image) {
    // The image with its edge rows and columns repeated into the padding.
    const int w = slot.box.w, h = slot.box.h;
    std::vector<uint8_t> padded(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const int sy = std::clamp(y - kPadding, 0, image.height - 1);
        for (int x = 0; x < w; ++x) {
            const int sx = std::clamp(x - kPadding, 0, image.width - 1);
            std::copy_n(image.at(sx, sy), 4, &padded[(static_cast<size_t>(y) * w + x) * 4]);
        }
    }
    glBindTexture(GL_TEXTURE_2D, slot.page->texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, slot.box.x, slot.box.y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, padded.data());
}

}  // namespace engine
