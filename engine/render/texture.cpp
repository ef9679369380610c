#include "engine/render/texture.hpp"

#include <atomic>

namespace engine {

uint64_t Texture::freshSerial() {
    // Images are made on workers too.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace engine
