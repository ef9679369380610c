// The particle-file reader, as the game uses it: parse the text, make a system
// of the definition, run a few frames and draw them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/log.hpp"
#include "engine/core/context.hpp"
#include "engine/render/render_sink.hpp"
#include "engine/render/texture_cache.hpp"
#include "engine/scene/particle_system.hpp"

namespace {

// Keeps every vertex it is sent, so nothing of the drawing is skipped.
class CountingSink : public engine::NullRenderSink {
public:
    void drawTriangles(const engine::Texture*, engine::BlendFunc, std::span<const engine::Vertex> v,
                       std::span<const uint16_t> i) override {
        for (const engine::Vertex& x : v) sum += x.pos.x + x.pos.y;
        indices += i.size();
    }
    float sum = 0;
    size_t indices = 0;
};

engine::Context& fuzzContext() {
    static engine::Context context;
    static engine::ContextScope scope(context);
    context.log().setEcho(false);
    return context;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Context& context = fuzzContext();
    engine::ParticleDefinition def;
    std::string error;
    if (!engine::parseParticleDefinition(std::string(reinterpret_cast<const char*>(data), size), def, error))
        return 0;
    {
        auto ps = engine::ParticleSystem::createWithDefinition(def);
        CountingSink sink;
        for (int frame = 0; frame < 4; ++frame) {
            ps->update(1.f / 60.f);
            ps->draw(sink, engine::AffineTransform::identity());
        }
    }
    context.textures().clear();
    context.log().clear();
    return 0;
}
