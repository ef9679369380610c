// The engine's random source: seeded and scripted draws through engine::random().
#include "engine/base/random.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

#include "engine/core/context.hpp"

namespace engine {
namespace {

TEST(Random, DrawsComeFromTheCurrentContext) {
    Context a, b;
    a.random().seed(7);
    b.random().seed(7);
    uint32_t fromA = 0, fromB = 0;
    {
        ContextScope scope(a);
        fromA = random();
        a.random().script({5, 9});
        EXPECT_EQ(random(), 5u);
        EXPECT_EQ(random(), 9u);
    }
    {
        ContextScope scope(b);
        fromB = random();
    }
    EXPECT_EQ(fromA, fromB);
    // Each generator moved by its own context's draws alone, and a's script
    // is used up: both go on with the seed's second value.
    Random seven(7);
    seven.next();
    const uint32_t second = seven.next();
    EXPECT_EQ(a.random().next(), second);
    EXPECT_EQ(b.random().next(), second);
}

TEST(Random, ShuffleReachesEveryOrderEvenly) {
    Context c;
    ContextScope scope(c);
    c.random().seed(3);
    std::map<std::array<int, 3>, int> seen;
    for (int i = 0; i < 6000; ++i) {
        std::array<int, 3> v{0, 1, 2};
        shuffle(v.begin(), v.end());
        ++seen[v];
    }
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [order, n] : seen) EXPECT_NEAR(n, 1000, 120);
}

}  // namespace
}  // namespace engine
