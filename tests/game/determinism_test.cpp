// A scripted fixed-step run must replay exactly: the same seed and the same
// input give the same state of every node at every checkpoint; another seed
// gives another game. A hash of the scene tree stands for the state.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/render/texture.hpp"
#include "engine/scene/sprite.hpp"
#include "game/activities/hidden_object/minigame.hpp"
#include "tests/game/game_harness.hpp"

namespace {

// FNV-1a over the fields a player could see change.
struct Hash {
    uint64_t h = 1469598103934665603ull;
    void add(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void add(T v) {
        add(&v, sizeof v);
    }
};

void hashTree(const engine::Node& n, Hash& h) {
    h.add(n.getPositionX());
    h.add(n.getPositionY());
    h.add(n.getScaleX());
    h.add(n.getScaleY());
    h.add(n.getRotation());
    h.add(n.getOpacity());
    h.add(n.isVisible());
    h.add(n.getTag());
    if (const auto* s = dynamic_cast<const engine::Sprite*>(&n); s && s->getTexture())
        h.add(s->getTexture()->name().data(), s->getTexture()->name().size());
    for (const engine::Node* c : n.getChildren()) hashTree(*c, h);
}

// Launch, Play, level 1, then drag the pointer about the boxes through a turn.
std::vector<uint64_t> playScript(unsigned seed) {
    GameHarness::Options o;
    o.seed = seed;
    GameHarness g(o);
    std::vector<uint64_t> checkpoints;
    auto checkpoint = [&] {
        Hash h;
        hashTree(*g.scene(), h);
        checkpoints.push_back(h.h);
    };
    g.advance(3.0);
    checkpoint();
    g.tap(g.view(684, 338));  // Play (the title layer is squeezed about its centre)
    g.advance(2.0);
    checkpoint();
    g.tap(g.view(300, 488));  // the level 1 picture
    g.advance(8.0);
    EXPECT_NE(g.layer<Minigame>(), nullptr) << "the script should have reached the memory game";
    checkpoint();
    g.drag(g.view(130, 610), g.view(420, 320), 40, 1);
    g.drag(g.view(130, 610), g.view(200, 320), 40, 1);
    g.advance(3.0);
    checkpoint();
    return checkpoints;
}

TEST(Determinism, TheSameSeedAndInputReplayToTheSameStates) {
    const auto first = playScript(7);
    EXPECT_EQ(first, playScript(7));
}

TEST(Determinism, AnotherSeedPlaysAnotherGame) {
    EXPECT_NE(playScript(7).back(), playScript(8).back());
}

}  // namespace
