#pragma once
// Shared GL pages that hold many small images, so that draws of different
// images can go out in one call. Images are packed on shelves; each keeps a
// border of its own edge pixels, so linear filtering at its edge reads what
// clamp-to-edge would have read, never a neighbour. A page is freed when its
// last image leaves. Needs a current GLES2 context for its whole life.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/image/pixel_image.hpp"

namespace engine {

class TextureAtlas {
public:
    static constexpr int kPadding = 2;

    // Where an image sits: the page's GL name and its 0..1 uv rectangle.
    struct Placement {
        uint32_t page = 0;
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    };

    // `pageSize` is capped by what the device allows. A page costs its full
    // size in memory however little of it is used: 1024 (4 MB) keeps what a
    // half-empty page wastes small, and images too big for it share nothing
    // anyway.
    explicit TextureAtlas(int pageSize = 1024);
    ~TextureAtlas();
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;

    // Larger images keep a texture of their own: a page holds at least four.
    bool accepts(int width, int height) const;
    // Uploads `image` for `key`, in its old place when the size is unchanged.
    // False when it is not accepted or no page can be made.
    bool place(uint32_t key, const PixelImage& image);
    const Placement* find(uint32_t key) const;
    void remove(uint32_t key);
    size_t pageCount() const { return pages_.size(); }
    int pageSize() const { return pageSize_; }

private:
    struct Box {
        int x = 0, y = 0, w = 0, h = 0;
    };
    struct Shelf {
        int y = 0, height = 0, nextX = 0;
    };
    struct Page {
        uint32_t texture = 0;
        std::vector<Shelf> shelves;
        std::vector<Box> freeBoxes;  // left by images that went
        int nextShelfY = 0;
        int images = 0;
    };
    struct Slot {
        Page* page = nullptr;
        Box box;  // padding included
        int width = 0, height = 0;
        Placement placement;
    };

    bool allocate(Page& page, int w, int h, Box& out);
    Page* newPage();
    void clearPage(uint32_t texture);
    void upload(const Slot& slot, const PixelImage& image);

    int pageSize_;
    std::vector<std::unique_ptr<Page>> pages_;
    std::map<uint32_t, Slot> slots_;
};

}  // namespace engine
