#include "engine/render/texture_cache.hpp"

#include "engine/assets/file_utils.hpp"
#include "engine/base/log.hpp"
#include "engine/core/context.hpp"
#include "engine/image/image_header.hpp"
#include "engine/render/render_device.hpp"

namespace engine {

Texture* TextureCache::getMutable(const std::string& name) {
    if (auto it = textures_.find(name); it != textures_.end()) return it->second.get();

    // Only the PNG header is read here: logic-only runs need sizes, and the
    // render device decodes the pixels when it first draws the texture.
    const std::string path = context().files().fullPathForFilename(name);
    int w = 0, h = 0;
    std::string why;
    std::unique_ptr<Texture> tex;
    if (!path.empty() && readPngSize(context().files(), path, w, h, &why)) {
        tex = std::make_unique<Texture>(name, w, h, false);
        tex->setPath(path);
    } else {
        // Cached like a real image, so the name is logged only the first time.
        if (path.empty())
            log("missing image: %s", name.c_str());
        else
            log("broken image: %s (%s)", name.c_str(), why.c_str());
        tex = std::make_unique<Texture>(name, kPlaceholderSize, kPlaceholderSize, true);
    }
    Texture* raw = tex.get();
    textures_.emplace(name, std::move(tex));
    // Asked for while a scene is built: it is drawn soon.
    if (RenderDevice* device = context().renderDevice(); device && !raw->isPlaceholder())
        device->prefetch(*raw);
    return raw;
}

const Texture* TextureCache::get(const std::string& name) {
    return getMutable(name);
}

void TextureCache::remove(const std::string& name) {
    textures_.erase(name);
}

}  // namespace engine
