/*
 * Loads particle effects from plist files, simulates them and draws them as textured quads. A file
 * is parsed and range-checked into a definition, which create stores before it resets the system;
 * from the first onEnter on, update emits, ages and moves the particles that draw sends out in
 * batches. A missing or broken file gives an idle system that emits nothing, not a null pointer.
 * Particle positions are relative to the node, and the world transform is applied only when
 * drawing.
 */
#include "engine/scene/particle_system.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "engine/assets/file_utils.hpp"
#include "engine/assets/plist.hpp"
#include "engine/base/log.hpp"
#include "engine/core/context.hpp"
#include "engine/render/render_sink.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/texture_cache.hpp"
#include "engine/scene/textured_quad.hpp"

namespace engine {

namespace {

// Seeds each system from its file name: runs replay exactly, and different
// effects still look different from one another.
uint32_t seedFor(const std::string& name) {
    // 32-bit FNV-1a, which relies on unsigned wrap-around. The remainder taken below is at most
    // 2147483645, so adding 1 keeps 0 out and stays within the range.
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h % 2147483646u + 1u;  // minstd_rand wants a seed in [1, 2^31 - 2]
}

// Every number of a particle file lies well within this; beyond it (and for
// NaN and infinities) the file is refused rather than cast into nonsense.
constexpr double kMaxMagnitude = 1e6;

// A missing key counts as success and leaves `out` alone, so the default the caller put there
// stands. On failure `out` is untouched too, and `error` names the key.
bool readNumber(const PlistDict& d, const char* key, double& out, std::string& error, double lo, double hi) {
    auto it = d.find(key);
    if (it == d.end()) return true;
    if (!it->second.isNumber()) {
        error = std::string(key) + ": expected a number";
        return false;
    }
    const double v = it->second.number();
    if (!(v >= lo && v <= hi)) {  // also false for NaN
        std::ostringstream msg;
        msg << key << ": " << v << " is out of range (" << lo << " .. " << hi << ")";
        error = msg.str();
        return false;
    }
    out = v;
    return true;
}

bool readNumber(const PlistDict& d, const char* key, float& out, std::string& error) {
    double v = out;
    if (!readNumber(d, key, v, error, -kMaxMagnitude, kMaxMagnitude)) return false;
    out = float(v);
    return true;
}

// A count or an enum: a whole number in [lo, hi].
bool readWhole(const PlistDict& d, const char* key, double& out, std::string& error, double lo, double hi) {
    // A fractional value has already reached `out` by the time it is refused, so callers pass a
    // local. The whole-number test also covers the default when the key is missing.
    if (!readNumber(d, key, out, error, lo, hi)) return false;
    if (out != std::floor(out)) {
        error = std::string(key) + ": expected a whole number";
        return false;
    }
    return true;
}

bool readColor(const PlistDict& d, const char* key, Color4F& out, std::string& error) {
    auto it = d.find(key);
    if (it == d.end()) return true;
    const PlistArray* a = it->second.array();
    if (!a || a->size() != 4 ||
        !std::all_of(a->begin(), a->end(), [](const PlistValue& v) { return v.isNumber(); })) {
        error = std::string(key) + ": expected an array of four numbers (r g b a)";
        return false;
    }
    if (!std::all_of(a->begin(), a->end(), [](const PlistValue& v) {
            return std::abs(v.number()) <= kMaxMagnitude;  // false for NaN
        })) {
        error = std::string(key) + ": a component is out of range";
        return false;
    }
    out = {float((*a)[0].number()), float((*a)[1].number()), float((*a)[2].number()),
           float((*a)[3].number())};
    return true;
}

}  // namespace

bool parseParticleDefinition(const std::string& xml, ParticleDefinition& out, std::string& error) {
    PlistDict d;
    if (!parsePlist(xml, d, error)) return false;
    // Filled aside and moved to `out` at the very end, so a refused file leaves the caller's
    // definition as it was.
    ParticleDefinition def;
    if (auto it = d.find("textureFileName"); it != d.end()) {
        if (!std::holds_alternative<std::string>(it->second.v)) {
            error = "textureFileName: expected a string";
            return false;
        }
        def.textureFileName = it->second.string();
    }
    double maxParticles = def.maxParticles, src = def.blend.src, dst = def.blend.dst;
    const bool ok = readNumber(d, "duration", def.duration, error) &&
                    readWhole(d, "maxParticles", maxParticles, error, 0, ParticleSystem::kMaxParticles) &&
                    readNumber(d, "emissionRate", def.emissionRate, error) &&
                    readNumber(d, "lifespan", def.lifespan, error) &&
                    readNumber(d, "lifespanVariance", def.lifespanVariance, error) &&
                    readNumber(d, "angle", def.angle, error) &&
                    readNumber(d, "angleVariance", def.angleVariance, error) &&
                    readNumber(d, "speed", def.speed, error) &&
                    readNumber(d, "speedVariance", def.speedVariance, error) &&
                    readNumber(d, "gravityX", def.gravity.x, error) &&
                    readNumber(d, "gravityY", def.gravity.y, error) &&
                    readNumber(d, "positionVarianceX", def.positionVariance.x, error) &&
                    readNumber(d, "positionVarianceY", def.positionVariance.y, error) &&
                    readNumber(d, "startSize", def.startSize, error) &&
                    readNumber(d, "startSizeVariance", def.startSizeVariance, error) &&
                    readNumber(d, "endSize", def.endSize, error) &&
                    readNumber(d, "endSizeVariance", def.endSizeVariance, error) &&
                    readNumber(d, "startSpin", def.startSpin, error) &&
                    readNumber(d, "startSpinVariance", def.startSpinVariance, error) &&
                    readNumber(d, "endSpin", def.endSpin, error) &&
                    readNumber(d, "endSpinVariance", def.endSpinVariance, error) &&
                    readColor(d, "startColor", def.startColor, error) &&
                    readColor(d, "startColorVariance", def.startColorVariance, error) &&
                    readColor(d, "endColor", def.endColor, error) &&
                    readColor(d, "endColorVariance", def.endColorVariance, error) &&
                    readWhole(d, "blendSource", src, error, 0, 0xFFFF) &&
                    readWhole(d, "blendDestination", dst, error, 0, 0xFFFF);
    if (!ok) return false;
    // Known before anything is emitted: the most the particles can cover at once.
    const double startSide = std::max(0.0, double(def.startSize) + std::abs(double(def.startSizeVariance)));
    const double endSide = def.endSize < 0.f
                               ? startSide
                               : std::max(0.0, double(def.endSize) + std::abs(double(def.endSizeVariance)));
    // Size runs linearly from start to end, so the larger of the two bounds it. With 500
    // particles, startSize 64, variance 16 and a smaller end size, the side is 80 and the area 500
    // * 6400 = 3,200,000, about 4.1 screens of 1024 x 768.
    const double side = std::max(startSide, endSide);
    if (maxParticles * side * side > ParticleSystem::kMaxArea) {
        std::ostringstream msg;
        msg << maxParticles << " particles of up to " << side << " points would cover "
            << maxParticles * side * side / (1024.0 * 768.0) << " screens, over the limit of "
            << ParticleSystem::kMaxAreaScreens;
        error = msg.str();
        return false;
    }
    def.maxParticles = int(maxParticles);
    def.blend = {uint32_t(src), uint32_t(dst)};
    out = std::move(def);
    return true;
}

ParticleSystem::ParticleSystem() : rng_(1u) {}

std::unique_ptr<ParticleSystem> ParticleSystem::create(const std::string& plistName) {
    auto ps = std::make_unique<ParticleSystem>();
    ps->name_ = plistName;
    ps->rng_.seed(seedFor(plistName));
    ps->emitting_ = false;
    FileUtils& files = context().files();
    const std::string path = files.fullPathForFilename(plistName);
    if (path.empty()) {
        files.warnOnce(plistName, "missing particle file: " + plistName);
        return ps;
    }
    std::vector<uint8_t> bytes;
    std::string why;
    if (!files.readFile(path, bytes, why, kMaxPlistBytes)) {
        // A prefix test, which depends on how readFile words its reason for an oversized file. The
        // shift by 20 turns bytes into megabytes.
        if (why.rfind("file is over", 0) == 0)
            why = "longer than " + std::to_string(kMaxPlistBytes >> 20) + " MB";
        files.warnOnce(plistName, "broken particle file: " + plistName + ": " + why);
        return ps;
    }
    const std::string text(bytes.begin(), bytes.end());
    ParticleDefinition def;
    std::string error;
    if (!parseParticleDefinition(text, def, error)) {
        files.warnOnce(plistName, "broken particle file: " + plistName + ": " + error);
        return ps;
    }
    ps->def_ = std::move(def);
    ps->loaded_ = true;
    // Must follow loaded_, because resetSystem copies that flag into emitting_.
    ps->resetSystem();
    if (!ps->def_.textureFileName.empty()) ps->texture_ = context().textures().get(ps->def_.textureFileName);
    return ps;
}

std::unique_ptr<ParticleSystem> ParticleSystem::createWithDefinition(const ParticleDefinition& def) {
    auto ps = std::make_unique<ParticleSystem>();
    ps->name_ = def.textureFileName;
    // The texture name takes the place of a file name here, so systems that share a texture draw
    // the same random sequence.
    ps->rng_.seed(seedFor(def.textureFileName));
    ps->def_ = def;
    ps->loaded_ = true;
    ps->resetSystem();
    if (!def.textureFileName.empty()) ps->texture_ = context().textures().get(def.textureFileName);
    return ps;
}

// Starts the effect over and drops the live particles. The generator is not reseeded, so a second
// run continues the random sequence instead of repeating the first.
void ParticleSystem::resetSystem() {
    particles_.clear();
    elapsed_ = 0.f;
    emitCounter_ = 0.f;
    emitting_ = loaded_;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    if (!updateScheduled_) {
        scheduleUpdate();
        updateScheduled_ = true;
    }
}

float ParticleSystem::rand01() {
    return float(rng_() - rng_.min()) / float(rng_.max() - rng_.min());
}

float ParticleSystem::randMinus1To1() {
    return rand01() * 2.f - 1.f;
}

// Most values are a base plus a variance times a random number from -1 to 1. The random calls run
// in a fixed order (braced lists evaluate left to right), so adding, removing or moving one
// changes what a replay draws after it.
void ParticleSystem::emitOne() {
    const ParticleDefinition& d = def_;
    Particle p;
    // The floor keeps life above zero, since the deltas below divide by it.
    p.life = std::max(0.001f, d.lifespan + d.lifespanVariance * randMinus1To1());
    p.pos = {d.positionVariance.x * randMinus1To1(), d.positionVariance.y * randMinus1To1()};
    const float angle = (d.angle + d.angleVariance * randMinus1To1()) * std::numbers::pi_v<float> / 180.f;
    const float speed = d.speed + d.speedVariance * randMinus1To1();
    // The direction is measured counter-clockwise from +x with y up: angle 90 and speed 100 give
    // about (0, 100).
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};

    p.size = std::max(0.f, d.startSize + d.startSizeVariance * randMinus1To1());
    const float endSize =
        d.endSize < 0.f ? p.size : std::max(0.f, d.endSize + d.endSizeVariance * randMinus1To1());
    // Change per second: going from size 32 to 8 over a life of 2 gives -12. A negative definition
    // endSize reuses the start size, so the delta is 0.
    p.sizeDelta = (endSize - p.size) / p.life;

    p.rotation = d.startSpin + d.startSpinVariance * randMinus1To1();
    const float endSpin = d.endSpin + d.endSpinVariance * randMinus1To1();
    p.rotationDelta = (endSpin - p.rotation) / p.life;

    auto vary = [this](const Color4F& base, const Color4F& var) {
        return Color4F{std::clamp(base.r + var.r * randMinus1To1(), 0.f, 1.f),
                       std::clamp(base.g + var.g * randMinus1To1(), 0.f, 1.f),
                       std::clamp(base.b + var.b * randMinus1To1(), 0.f, 1.f),
                       std::clamp(base.a + var.a * randMinus1To1(), 0.f, 1.f)};
    };
    p.color = vary(d.startColor, d.startColorVariance);
    const Color4F end = vary(d.endColor, d.endColorVariance);
    p.colorDelta = {(end.r - p.color.r) / p.life, (end.g - p.color.g) / p.life, (end.b - p.color.b) / p.life,
                    (end.a - p.color.a) / p.life};
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (emitting_ && def_.emissionRate > 0.f) {
        const float every = 1.f / def_.emissionRate;
        emitCounter_ += dt;
        // At a rate of 50 a particle is due every 0.02 seconds; a step of 0.05 emits two and
        // carries 0.01 over. New particles also go through the ageing loop below in this same
        // update.
        while (emitCounter_ >= every && int(particles_.size()) < def_.maxParticles) {
            emitOne();
            emitCounter_ -= every;
        }
        // A full system does not save up particles for later.
        emitCounter_ = std::min(emitCounter_, every);
    }
    elapsed_ += dt;
    // Checked after emitting, so a duration of 0 still gets one update of emission, while a
    // negative duration never ends. The small tolerance absorbs rounding in the summed steps. Live
    // particles play on after emission stops.
    if (emitting_ && def_.duration >= 0.f && elapsed_ >= def_.duration - 1e-6f) emitting_ = false;

    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.life) {
            // The last particle fills the gap, and i stays put so that it gets its own step now.
            // Removal takes constant time but changes the order of the list, and with it the draw
            // order.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        // Velocity first, then position with the new velocity: from rest, with gravity -100 and dt
        // 0.1, velocity becomes -10 and the particle moves by -1.
        p.velocity += def_.gravity * dt;
        p.pos += p.velocity * dt;
        p.size = std::max(0.f, p.size + p.sizeDelta * dt);
        p.rotation += p.rotationDelta * dt;
        p.color = {std::clamp(p.color.r + p.colorDelta.r * dt, 0.f, 1.f),
                   std::clamp(p.color.g + p.colorDelta.g * dt, 0.f, 1.f),
                   std::clamp(p.color.b + p.colorDelta.b * dt, 0.f, 1.f),
                   std::clamp(p.color.a + p.colorDelta.a * dt, 0.f, 1.f)};
        ++i;
    }
}

void ParticleSystem::draw(RenderSink& sink, const AffineTransform& world) {
    if (particles_.empty()) return;
    // Four vertices per particle, quads in the usual {bl, br, tl, tr} order.
    // uint16 indices (and the renderer) hold 65535 vertices a call, so a large
    // system goes out in several calls of at most kQuadsPerDraw quads. The
    // buffers stay from frame to frame; the indices never change.
    const size_t count = particles_.size();
    const size_t perDraw = std::min(count, kQuadsPerDraw);
    if (indices_.size() < perDraw * 6) {
        // Adds only the quads still lacking; quad 1 gives 4, 5, 6, 6, 5, 7. Vertex numbers restart
        // at 0 in every call, so all batches share these indices.
        for (size_t q = indices_.size() / 6; q < perDraw; ++q) {
            const auto base = uint16_t(q * 4);
            indices_.insert(indices_.end(), {base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 2),
                                             uint16_t(base + 1), uint16_t(base + 3)});
        }
    }
    // Holds one batch and is overwritten by the next, so the sink must be done with the span when
    // drawTriangles returns.
    vertices_.resize(perDraw * 4);
    const UvRect uv = uvFor(texture_, 0.f, 0.f, 1.f, 1.f);
    // A scale carries the file's area past what was checked at load.
    const double areaScale = std::abs(double(world.a) * world.d - double(world.b) * world.c);
    // The determinant above is the area factor, made positive for mirrored nodes. At scale 2 in
    // both directions it is 4, so a particle of size 50 counts as 10,000.
    double area = 0.0;
    size_t inDraw = 0;
    for (size_t i = 0; i < count; ++i) {
        area += double(particles_[i].size) * particles_[i].size * areaScale;
        // Tested before the quad is built, so the particle that crosses the limit is left out with
        // those after it, while the ones already gathered still go out below. resetSystem does not
        // clear the log flag, so restarting the effect does not repeat the message.
        if (area > kMaxArea) {
            if (!overAreaLogged_)
                log("particles: %s covers more than %g screens in a frame; the rest of its particles are "
                    "left "
                    "out",
                    name_.c_str(), kMaxAreaScreens);
            overAreaLogged_ = true;
            break;
        }
        // Sent when the next particle needs room, not when the batch fills, so a count that is an
        // exact multiple leaves its last batch to the call after the loop.
        if (inDraw == kQuadsPerDraw) {
            sink.drawTriangles(texture_, def_.blend, std::span<const Vertex>(vertices_.data(), inDraw * 4),
                               std::span<const uint16_t>(indices_.data(), inDraw * 6));
            inDraw = 0;
        }
        const Particle& p = particles_[i];
        const float half = p.size / 2;
        // Clockwise on screen, like node rotation.
        float c = 1.f, s = 0.f;
        if (p.rotation != 0.f) {
            // Negated because a positive angle turns counter-clockwise with y up. At rotation 90
            // the corner (half, half) moves to (half, -half).
            const float rad = -p.rotation * std::numbers::pi_v<float> / 180.f;
            c = std::cos(rad), s = std::sin(rad);
        }
        auto corner = [&](float x, float y) {
            return world.apply(Vec2{p.pos.x + x * c - y * s, p.pos.y + x * s + y * c});
        };
        const Color4B col = premultiplied(p.color);
        Vertex* v = &vertices_[inDraw * 4];
        // The corner order must match the index pattern above, whose two triangles are 0, 1, 2 and
        // 2, 1, 3.
        v[0] = {corner(-half, -half), {uv.uLeft, uv.vBottom}, col};
        v[1] = {corner(half, -half), {uv.uRight, uv.vBottom}, col};
        v[2] = {corner(-half, half), {uv.uLeft, uv.vTop}, col};
        v[3] = {corner(half, half), {uv.uRight, uv.vTop}, col};
        ++inDraw;
    }
    // Sends what is left over. Nothing has been gathered when the very first particle already
    // passes the area limit.
    if (inDraw > 0)
        sink.drawTriangles(texture_, def_.blend, std::span<const Vertex>(vertices_.data(), inDraw * 4),
                           std::span<const uint16_t>(indices_.data(), inDraw * 6));
}

}  // namespace engine
