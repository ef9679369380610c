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

private:
    std::string name_;
    std::string path_;
    int width_;
    int height_;
    bool placeholder_;
    LiveCounted<LiveKind::Texture> live_;
};

}  // namespace engine
