#include "engine/audio/audio_engine.hpp"
#include "engine/core/context.hpp"
#include "engine/scene/particle_system.hpp"
#include "game/kit/layer_kit.hpp"

// The system is left in the layer after it has burnt out; the scene change
// releases it.
void completionBurst(engine::Node& layer, engine::Vec2 p, float sx, float sy) {
    engine::context().audio().playEffect("Particle.mp3", false);
    auto* burst = layer.addChild(engine::ParticleSystem::create("Tool_Cmplt_Particle.plist"), 100);
    burst->setPosition(p);
    burst->setScaleX(sx);
    burst->setScaleY(sy);
}
