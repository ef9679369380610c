/*
 * Checks how a progress bar turns its percentage into the visible part of its sprite, first as a
 * rectangle in node points and then as the quad it draws. The midpoint is where the fill starts,
 * and the rate picks the axis that shrinks.
 */
#include "engine/scene/progress_bar.hpp"

#include "engine/scene/sprite.hpp"
#include "tests/engine/scene_env.hpp"

namespace engine::test {
namespace {

using ProgressBarTest = SceneEnv;

TEST_F(ProgressBarTest, VisibleRectFollowsMidpointAndRate) {
    struct Case {
        const char* what;
        Vec2 midpoint, rate;
        float percentage;
        Rect visible;  // node points of a 300x26 bar
    };
    // An axis with rate 0 keeps its full length. From the right at 50%, the width is 300 x 0.5 =
    // 150 and the origin 1 x (300 - 150) = 150. A percentage of 130 counts as 100.
    const Case cases[] = {
        {"from the left, empty", {0, 0.5f}, {1, 0}, 0, {0, 0, 0, 26}},
        {"from the left, 40%", {0, 0.5f}, {1, 0}, 40, {0, 0, 120, 26}},
        {"from the left, full", {0, 0.5f}, {1, 0}, 100, {0, 0, 300, 26}},
        {"from the bottom, 25%", {0.5f, 0}, {0, 1}, 25, {0, 0, 300, 6.5f}},
        {"from the bottom, 100%", {0.5f, 0}, {0, 1}, 100, {0, 0, 300, 26}},
        {"from the right, 50%", {1, 0.5f}, {1, 0}, 50, {150, 0, 150, 26}},
        {"above 100 is full", {0, 0.5f}, {1, 0}, 130, {0, 0, 300, 26}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bar = ProgressBar::create(Sprite::create("Minigame_progresspart1.png"));
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(c.percentage);
        const Rect r = bar->visibleRect();
        EXPECT_NEAR(r.origin.x, c.visible.origin.x, 1e-3);
        EXPECT_NEAR(r.origin.y, c.visible.origin.y, 1e-3);
        EXPECT_NEAR(r.size.width, c.visible.size.width, 1e-3);
        EXPECT_NEAR(r.size.height, c.visible.size.height, 1e-3);
    }
}

TEST_F(ProgressBarTest, DrawsTheVisiblePartWithMatchingUvs) {
    auto bar = ProgressBar::create(Sprite::create("Minigame_progresspart1.png"));
    // With the anchor in the corner, vertex positions equal the node points of the visible part.
    bar->setAnchorPoint({0, 0});
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({1, 0});
    bar->setPercentage(25);
    CapturingSink sink;
    bar->visit(sink, AffineTransform::identity());
    ASSERT_EQ(sink.calls.size(), 1u);
    const auto& v = sink.calls[0].vertices;
    EXPECT_EQ(v[0].pos, Vec2(0, 0));
    EXPECT_EQ(v[3].pos, Vec2(75, 26));
    // The picture is cut, not squeezed: 75 of 300 points show the first quarter of it.
    EXPECT_FLOAT_EQ(v[3].uv.x, 0.25f);
    EXPECT_FLOAT_EQ(v[0].uv.y, 1.f) << "bottom of the picture";

    bar->setPercentage(0);
    CapturingSink none;
    bar->visit(none, AffineTransform::identity());
    // An empty bar makes no draw call.
    EXPECT_TRUE(none.calls.empty());
}

}  // namespace
}  // namespace engine::test
