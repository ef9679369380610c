#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "engine/core/director.hpp"
#include "game/activities/hidden_object/minigame.hpp"
#include "game/app/globals.hpp"
#include "tests/game/game_harness.hpp"

namespace {

TEST(MinigameOrder, EveryToolIsAskedForOnceForBothLevelsAndManySeeds) {
    for (int level : {1, 2}) {
        for (unsigned seed = 1; seed <= 40; ++seed) {
            GameHarness::Options o;
            o.seed = seed;
            GameHarness g(o);
            LevelNo = level;
            auto game = Minigame::create();
            ASSERT_NE(game, nullptr);
            const int n = level == 1 ? 7 : 4;
            ASSERT_EQ(game->turnCount, n);
            std::vector<int> asked(game->targetOrder.begin(), game->targetOrder.begin() + n);
            std::sort(asked.begin(), asked.end());
            std::vector<int> all(n);
            std::iota(all.begin(), all.end(), 1);
            EXPECT_EQ(asked, all) << "level " << level << " seed " << seed;
        }
    }
}

// The bound of the pass loop is drawn afresh before every pass; the shuffle
// itself draws count - 1 numbers per pass.
TEST(MinigameOrder, PassesFollowTheRedrawnBounds) {
    struct Case {
        int count;
        int minPasses;
        std::vector<uint32_t> bounds;  // one per bound draw, the last one stops
        int passes;
    };
    const Case cases[] = {
        {7, 5, {0, 0, 0, 0, 0, 0}, 5},     // bound 5 every time: never fewer than five
        {7, 5, {0, 0, 0, 0, 0, 9, 0}, 6},  // a later large bound lets a sixth pass run
        {4, 5, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}, 14},
        {4, 2, {0, 1, 1, 0}, 3},  // the box order's bound (r mod 10) + 2
        {7, 2, {10, 20, 30}, 2},  // only r mod 10 counts: 10, 20, 30 all give bound 2
    };
    for (const Case& c : cases) {
        GameHarness g;
        std::vector<uint32_t> script;
        for (size_t i = 0; i < c.bounds.size(); ++i) {
            script.push_back(c.bounds[i]);
            if (i + 1 < c.bounds.size()) script.insert(script.end(), size_t(c.count - 1), 0u);
        }
        engine::Random unscripted = g.random();
        for (uint32_t v : script) g.random().scriptOne(v);
        std::array<int, 20> order{};
        std::iota(order.begin(), order.begin() + c.count, 1);
        EXPECT_EQ(Minigame::shuffleRepeatedly(order, c.count, c.minPasses), c.passes);
        // The script drawn to its end, and nothing beyond it: the generator
        // is where it was.
        EXPECT_EQ(g.random().scriptedLeft(), 0u);
        EXPECT_EQ(engine::Random(g.random()).next(), unscripted.next());
        std::vector<int> sorted(order.begin(), order.begin() + c.count);
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < c.count; ++i) EXPECT_EQ(sorted[size_t(i)], i + 1);
    }
}

}  // namespace
