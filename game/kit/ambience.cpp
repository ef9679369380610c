#include <cstdio>

#include "engine/actions/actions.hpp"
#include "engine/base/random.hpp"
#include "engine/scene/particle_system.hpp"
#include "game/app/layout.hpp"
#include "game/kit/layer_kit.hpp"

namespace {

engine::WavesParams wavesOf(float seconds) {
    engine::WavesParams p;
    p.duration = seconds;
    p.gridX = 5;
    p.gridY = 5;
    p.waves = 3;
    p.amplitude = 3.f;
    p.horizontal = true;
    p.vertical = false;
    return p;
}

}  // namespace

const std::array<FishRow, 5>& standardFishTable() {
    // Fish 1 starts its line at x = 1200, beyond the right edge: every loop
    // begins and ends off screen.
    static const std::array<FishRow, 5> kTable = {{
        {{-100.f, 537.616211f}, 2.f, {1200.f, 537.616211f}, {-150.f, 537.616211f}, 10, 20, false, false},
        {{-100.f, 537.616211f}, 3.f, {-150.f, 700.f}, {1250.f, 700.f}, 26, 0, false, false},
        {{-100.f, 513.702332f}, 5.f, {1200.f, 806.3453f}, {-150.f, 806.3453f}, 10, 20, false, false},
        {{-100.f, 203.227356f}, 2.f, {1200.f, 203.227356f}, {-150.f, 203.227356f}, 20, 10, true, false},
        {{-100.f, 116.407852f}, 3.f, {-150.f, 120.f}, {1250.f, 120.f}, 10, 10, false, true},
    }};
    return kTable;
}

void runBackgroundWaves(engine::Node& background) {
    background.runAction(engine::act::repeatForever(engine::act::waves(wavesOf(7.f))));
}

engine::Node* addBubbles(engine::Node& parent, float sx, float sy, int z) {
    auto* bubbles = parent.addChild(engine::ParticleSystem::create("BackGround_BBl_Particle.plist"), z);
    // In the parent's points: not multiplied by the layout factors.
    bubbles->setPosition(512.f, -100.f);
    bubbles->setScaleX(sx);
    bubbles->setScaleY(sy);
    return bubbles;
}

std::array<engine::Sprite*, 5> addFishes(engine::Node& layer, const std::array<FishRow, 5>& table, float sx,
                                         float sy) {
    using namespace engine::act;
    std::array<engine::Sprite*, 5> fishes{};
    for (size_t i = 0; i < fishes.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "fish_%zu.png", i + 1);
        fishes[i] = layer.addChild(engine::Sprite::create(name), 0);
        fishes[i]->setScaleX(sx);
        fishes[i]->setScaleY(sy);
    }
    for (size_t i = 0; i < fishes.size(); ++i)
        if (table[i].flipped) fishes[i]->setFlippedX(true);

    for (size_t i = 0; i < fishes.size(); ++i) {
        fishes[i]->setPosition(designPoint(table[i].startDesign.x, table[i].startDesign.y));
        fishes[i]->runAction(repeatForever(waves(wavesOf(table[i].wavesSeconds))));
    }
    // One draw per row that has a random part, in table order, so each fish
    // keeps its speed for the life of the scene.
    for (size_t i = 0; i < fishes.size(); ++i) {
        const FishRow& row = table[i];
        if (row.pulse)
            fishes[i]->runAction(repeatForever(sequence(scaleTo(2.5f, 0.95f), scaleTo(2.5f, 1.f))));
        int seconds = row.swimBase;
        if (row.swimMod > 0)
            seconds += static_cast<int>(engine::random() % static_cast<uint32_t>(row.swimMod));
        // The 0.001 s leg is the jump back to the line's start.
        fishes[i]->runAction(repeatForever(
            sequence(moveTo(0.001f, row.lineFrom), moveTo(static_cast<float>(seconds), row.lineTo))));
    }
    return fishes;
}
