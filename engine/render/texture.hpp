#pragma once
// An image known by name. Without GL it knows only its size (from the PNG
// header); the render device attaches GPU data and pixel facts on first use.
#include <cstdint>
#include <string>

#include "engine/base/live_objects.hpp"

namespace engine {

class Texture {
public:
    Texture(std::string name, int width, int height, bool placeholder)
        : name_(std::move(name)), width_(width), height_(height), placeholder_(placeholder) {}

    // Different for every texture, and new whenever its pixels change after
    // it is made (only render targets do: drawn into or cleared; an image's
    // pixels are those of its file): a frame that draws the same textures
    // with the same serials shows the same pixels, even where a new texture
    // took the place of one gone.
    uint64_t contentSerial() const { return contentSerial_; }
    void pixelsChange() { contentSerial_ = freshSerial(); }

    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // True for the stand-in of a missing or broken image.
    bool isPlaceholder() const { return placeholder_; }
    // Full path of the file it came from ("" for placeholders and render targets).
    const std::string& path() const { return path_; }
    void setPath(std::string p) { path_ = std::move(p); }

    // Owned by the render device (GL texture id and whatever it needs); 0 until uploaded.
    uint32_t deviceHandle = 0;
    // Every pixel fully opaque (set when decoded); lets the renderer skip blending.
    bool opaque = false;
    // Bumped when the device's copy must be refreshed.
    uint64_t generation = 0;
    // Frame number of the last draw (the device releases long-unused textures).
    uint64_t lastUsedFrame = 0;
    // Set for textures whose pixels live on the device only (render targets):
    // their v axis runs bottom-up.
    bool flippedV = false;

    // What the render device keeps at hand for every draw of this texture, so a
    // draw looks nothing up. Valid while `owner` is that device's id and
    // `generation` the texture's own; the device refills it otherwise.
    struct DeviceView {
        uint64_t owner = 0;
        uint64_t generation = 0;
        // Different each time the view is filled (0: never): what was worked
        // out from it is still good while this stays the same.
        uint64_t stamp = 0;
        // The device texture to bind (an atlas page, or the image's own).
        uint32_t name = 0;
        // The image's uv rectangle inside `name` (the whole of it unless `mapped`).
        bool mapped = false;
        float u0 = 0.f, v0 = 0.f, du = 1.f, dv = 1.f;
        // Outside [cu0, cu1] x [cv0, cv1] (the image's uv) every texel is
        // transparent, and that leaves out enough to be worth cutting quads to.
        bool trimmed = false;
        float cu0 = 0.f, cv0 = 0.f, cu1 = 1.f, cv1 = 1.f;
        // No texel at all is visible.
        bool empty = false;
        // A large image with wide transparent parts (drawn part by part).
        bool sparse = false;
    };
    DeviceView device;

private:
    static uint64_t freshSerial();
    uint64_t contentSerial_ = freshSerial();
    std::string name_;
    std::string path_;
    int width_;
    int height_;
    bool placeholder_;
    LiveCounted<LiveKind::Texture> live_;
};

}  // namespace engine
