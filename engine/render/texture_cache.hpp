#pragma once
// Textures by bare image name, loaded once. The cache owns them. Game logic
// needs only sizes, read from the PNG header; decoding and upload are the render
// device's. A missing or broken image is logged once by name and stands as a
// placeholder of kPlaceholderSize.
#include <map>
#include <memory>
#include <string>

#include "engine/render/texture.hpp"

namespace engine {

class TextureCache {
public:
    static constexpr int kPlaceholderSize = 64;

    // Never null.
    const Texture* get(const std::string& name);
    Texture* getMutable(const std::string& name);
    bool has(const std::string& name) const { return textures_.count(name) != 0; }
    // Textures handed out so far, by name.
    const std::map<std::string, std::unique_ptr<Texture>>& all() const { return textures_; }
    void remove(const std::string& name);
    void clear() { textures_.clear(); }

private:
    std::map<std::string, std::unique_ptr<Texture>> textures_;
};

}  // namespace engine
