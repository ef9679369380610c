#include "engine/render/image_codec.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace engine {

namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

}  // namespace

bool encodeImage(const std::string& path, const uint8_t* rgba, int width, int height, ImageFormat format,
                 bool premultiplied, int jpegQuality) {
    if (!rgba || width <= 0 || height <= 0) return false;
    std::vector<uint8_t> copy(rgba, rgba + size_t(width) * size_t(height) * 4);
    if (premultiplied) {
        for (size_t i = 0; i < copy.size(); i += 4) {
            const unsigned a = copy[i + 3];
            if (a == 0 || a == 255) continue;
            for (int c = 0; c < 3; ++c)
                copy[i + c] = uint8_t(std::min(255u, (copy[i + c] * 255u + a / 2) / a));
        }
    }
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(copy.data(), width, height, 32, width * 4,
                                                          SDL_PIXELFORMAT_RGBA32));
    if (!surface) return false;
    // Loads the codec libraries on first use; harmless when already loaded.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    const int rc = format == ImageFormat::Png ? IMG_SavePNG(surface.get(), path.c_str())
                                              : IMG_SaveJPG(surface.get(), path.c_str(), jpegQuality);
    return rc == 0;
}

bool decodeImage(const std::string& path, RgbaImage& out) {
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    SurfacePtr loaded(IMG_Load(path.c_str()));
    if (!loaded) return false;
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) return false;
    out.width = rgba->w;
    out.height = rgba->h;
    out.pixels.resize(size_t(out.width) * size_t(out.height) * 4);
    if (SDL_LockSurface(rgba.get()) != 0) return false;
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.pixels.data() + size_t(y) * size_t(out.width) * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                    size_t(out.width) * 4);
    SDL_UnlockSurface(rgba.get());
    return true;
}

}  // namespace engine
