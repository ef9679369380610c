// Strokes as stamps in the canvas (the logic-only canvas records each quad).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "playarea_rig.hpp"

using engine::Vec2;

namespace {

std::vector<Vec2> centres(engine::RecordingRenderTarget& paint) {
    std::vector<Vec2> out;
    for (const auto& d : paint.draws()) out.push_back(d.centre);
    return out;
}

}  // namespace

TEST(PlayareaPainting, OneMoveStampsOncePerPointFromTheCurrentPointBack) {
    struct Case {
        const char* name;
        Vec2 from, to;
        std::vector<Vec2> stamps;
    };
    const std::vector<Case> cases = {
        {"ten along x",
         {100, 100},
         {110, 100},
         {{110, 100},
          {109, 100},
          {108, 100},
          {107, 100},
          {106, 100},
          {105, 100},
          {104, 100},
          {103, 100},
          {102, 100},
          {101, 100},
          {100, 100}}},
        {"coinciding points", {300, 200}, {300, 200}, {{300, 200}}},
        {"a 3-4-5 diagonal",
         {400, 300},
         {403, 304},
         {{403, 304}, {402.4f, 303.2f}, {401.8f, 302.4f}, {401.2f, 301.6f}, {400.6f, 300.8f}, {400, 300}}},
        // 2.5 long: floor(d) + 1 stamps, the previous point itself is left out.
        {"not whole", {500, 500}, {500, 502.5f}, {{500, 502.5f}, {500, 501.5f}, {500, 500.5f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Unsqueezed, so the view-to-layer conversion is exact.
        PlayareaRig rig(false);
        // The first move of a touch paints from where the touch began.
        rig.harness.touchDown(rig.at(c.from));
        EXPECT_EQ(rig.paint().drawsSinceClear(), 0u) << "a touch that never moves paints nothing";
        rig.harness.touchMove(rig.at(c.to));
        const auto got = centres(rig.paint());
        ASSERT_EQ(got.size(), c.stamps.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.stamps[i].x, 1e-3f) << i;
            EXPECT_NEAR(got[i].y, c.stamps[i].y, 1e-3f) << i;
        }
        // All stamps of one move go between one begin and one end.
        EXPECT_EQ(rig.paint().beginCount(), 1);
        rig.harness.touchUp(rig.at(c.to));
    }
}

TEST(PlayareaPainting, StampsLandInTheBooksSpaceUnderTheSqueeze) {
    PlayareaRig rig(true);
    ASSERT_FLOAT_EQ(rig.book->getScaleX(), 0.85f);
    rig.harness.touchDown(rig.at(200, 300));
    rig.harness.touchMove(rig.at(200, 340));
    const auto got = centres(rig.paint());
    ASSERT_EQ(got.size(), 41u);
    EXPECT_NEAR(got.front().x, 200.f, 1e-3f);
    EXPECT_NEAR(got.front().y, 340.f, 1e-3f);
    EXPECT_NEAR(got.back().y, 300.f, 1e-3f);
}

TEST(PlayareaPainting, EveryMoveOfAStrokePaintsAndIsScroolFollowsTheTouch) {
    PlayareaRig rig;
    EXPECT_FALSE(isScrool);
    rig.harness.touchDown(rig.at(300, 300));
    EXPECT_FALSE(isScrool);
    rig.harness.touchMove(rig.at(310, 300));
    EXPECT_TRUE(isScrool);
    rig.harness.touchMove(rig.at(310, 300));  // standing still on a move: one stamp
    rig.harness.touchMove(rig.at(320, 300));
    EXPECT_EQ(rig.paint().beginCount(), 3);
    EXPECT_EQ(rig.paint().drawsSinceClear(), 11u + 1u + 11u);
    rig.harness.touchUp(rig.at(320, 300));
    EXPECT_FALSE(isScrool);
    EXPECT_TRUE(rig.harness.log().contains("x="));
}

TEST(PlayareaPainting, StampsCarryTheBrushColourAndBlend) {
    PlayareaRig rig(false);
    rig.harness.touchDown(rig.at(300, 300));
    rig.harness.touchMove(rig.at(301, 300));
    ASSERT_FALSE(rig.paint().draws().empty());
    const auto& first = rig.paint().draws().front();
    EXPECT_EQ(first.blend, engine::BlendFunc::premultiplied());
    EXPECT_EQ(first.color.r, 255);
    EXPECT_EQ(first.color.g, 0);
    EXPECT_EQ(first.color.b, 0);
    // The brush itself never joins the scene.
    EXPECT_EQ(rig.book->brush->getParent(), nullptr);
}
