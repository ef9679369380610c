#pragma once
// A particle emitter loaded from a particle definition plist (format documented
// in docs/particle_format.md). Particles live in the system's own node space,
// emitted at its origin; the node's transform (position, scale) carries them.
// It ages particles in its per-frame update while its scene runs. Duration -1
// emits forever; otherwise emission stops after the duration and the system
// stays (empty) in its parent.
//
// Particles draw their randomness from a generator of their own, so that
// bubbles and bursts never shift the game's engine::random() sequence.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/base/color.hpp"
#include "engine/render/blend_func.hpp"
#include "engine/render/render_sink.hpp"
#include "engine/scene/node.hpp"

namespace engine {

class Texture;

struct ParticleDefinition {
    std::string textureFileName;
    float duration = -1.f;  // seconds; -1 forever
    int maxParticles = 100;
    float emissionRate = 10.f;  // particles per second
    float lifespan = 1.f, lifespanVariance = 0.f;
    float angle = 90.f, angleVariance = 0.f;  // degrees, 0 = +x, 90 = up
    float speed = 50.f, speedVariance = 0.f;  // points per second
    Vec2 gravity;                             // points per second squared
    Vec2 positionVariance;                    // emission box half-size
    float startSize = 16.f, startSizeVariance = 0.f;
    float endSize = -1.f, endSizeVariance = 0.f;  // -1: same as start
    float startSpin = 0.f, startSpinVariance = 0.f, endSpin = 0.f, endSpinVariance = 0.f;
    Color4F startColor{1, 1, 1, 1}, startColorVariance{0, 0, 0, 0};
    Color4F endColor{1, 1, 1, 0}, endColorVariance{0, 0, 0, 0};
    BlendFunc blend = BlendFunc::premultiplied();
};

struct Particle {
    Vec2 pos, velocity;
    float age = 0.f, life = 1.f;
    float size = 0.f, sizeDelta = 0.f;
    float rotation = 0.f, rotationDelta = 0.f;
    Color4F color, colorDelta;
};

class ParticleSystem : public Node {
public:
    // Most particles a definition may ask for (the game's effects use under
    // a hundred).
    static constexpr int kMaxParticles = 20000;
    // Most area one system may cover in a frame, in screens of the 1024x768
    // design frame: its particles' squares added up. A file whose particles
    // could cover more is refused; a system scaled up past it draws its
    // particles up to it and leaves the rest out (logged once).
    static constexpr double kMaxAreaScreens = 16.0;
    static constexpr double kMaxArea = kMaxAreaScreens * 1024.0 * 768.0;
    // Most quads sent in one draw call (65532 vertices, under the 16-bit index limit).
    static constexpr size_t kQuadsPerDraw = 16383;

    ParticleSystem();
    // A missing or malformed file is logged once by name; the system then emits
    // nothing but is still a valid node.
    static std::unique_ptr<ParticleSystem> create(const std::string& plistName);
    static std::unique_ptr<ParticleSystem> createWithDefinition(const ParticleDefinition& def);

    const ParticleDefinition& definition() const { return def_; }
    const std::vector<Particle>& particles() const { return particles_; }
    bool isEmitting() const { return emitting_; }
    bool loaded() const { return loaded_; }
    void stopSystem() { emitting_ = false; }
    void resetSystem();

    void onEnter() override;
    void update(float dt) override;
    void draw(RenderSink& sink, const AffineTransform& world) override;

private:
    ParticleDefinition def_;
    const Texture* texture_ = nullptr;
    std::vector<Particle> particles_;
    float elapsed_ = 0.f;
    float emitCounter_ = 0.f;
    bool emitting_ = true;
    bool loaded_ = false;
    bool updateScheduled_ = false;
    bool overAreaLogged_ = false;
    std::string name_;
    std::minstd_rand rng_;
    // Kept between frames: drawing allocates nothing.
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
    float rand01();
    float randMinus1To1();
    void emitOne();
};

// Parses the plist XML text; false (with `error` set) when malformed.
bool parseParticleDefinition(const std::string& xml, ParticleDefinition& out, std::string& error);

}  // namespace engine
