// Strokes as stamps in the canvas (the logic-only canvas records each quad).
#include <gtest/gtest.h>

#include <algorithm>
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

namespace {

// One finger's stroke: down at the first point, a move to each of the others.
struct Stroke {
    int id;
    std::vector<Vec2> points;
};

// The stamps one finger alone makes with its stroke.
std::vector<Vec2> aloneStamps(const Stroke& s) {
    PlayareaRig rig(false);
    rig.harness.touchDown(rig.at(s.points[0]), s.id);
    for (size_t i = 1; i < s.points.size(); ++i) rig.harness.touchMove(rig.at(s.points[i]), s.id);
    return centres(rig.paint());
}

bool sameStamps(std::vector<Vec2> a, std::vector<Vec2> b) {
    auto order = [](Vec2 p, Vec2 q) { return p.x != q.x ? p.x < q.x : p.y < q.y; };
    std::sort(a.begin(), a.end(), order);
    std::sort(b.begin(), b.end(), order);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].distance(b[i]) > 1e-3f) return false;
    return true;
}

}  // namespace

// Every finger paints its own stroke from its own previous point: two fingers
// make two lines, each as that finger alone would make it, never one between
// them; and whichever finger lifts clears isScrool and presses the button it
// lifts on.
TEST(PlayareaPainting, EveryFingerPaintsItsOwnStrokeAndEveryEndCounts) {
    const Stroke left{0, {{200, 300}, {210, 300}, {220, 300}, {230, 305}}};
    const Stroke right{1, {{600, 400}, {600, 410}, {603, 414}, {603, 424}}};
    std::vector<Vec2> both = aloneStamps(left);
    for (Vec2 p : aloneStamps(right)) both.push_back(p);

    enum class Delivery { Interleaved, OneSetForBoth };
    for (Delivery delivery : {Delivery::Interleaved, Delivery::OneSetForBoth}) {
        SCOPED_TRACE(delivery == Delivery::Interleaved ? "a move event each" : "both moves in one set");
        PlayareaRig rig(false);
        GameHarness& h = rig.harness;
        h.touchDown(rig.at(left.points[0]), left.id);
        h.touchDown(rig.at(right.points[0]), right.id);
        for (size_t i = 1; i < left.points.size(); ++i) {
            if (delivery == Delivery::Interleaved) {
                h.touchMove(rig.at(left.points[i]), left.id);
                h.touchMove(rig.at(right.points[i]), right.id);
                continue;
            }
            const auto touch = [&](const Stroke& s) {
                engine::Touch t;
                t.id = s.id;
                t.location = rig.at(s.points[i]);
                t.previousLocation = rig.at(s.points[i - 1]);
                t.startLocation = rig.at(s.points[0]);
                return t;
            };
            h.director().dispatchTouches(engine::TouchPhase::Moved, {touch(left), touch(right)});
        }
        EXPECT_TRUE(sameStamps(centres(rig.paint()), both));
    }

    // A second finger's end, on a button and off it, while the first one
    // paints; in the squeezed book, where the buttons are on the screen (the
    // half points keep the stamp counts clear of rounding).
    struct End {
        const char* what;
        engine::Sprite* Playarea::*button;  // null: lifted on the page
        bool clears;
    };
    for (const End& e :
         {End{"on the reset button", &Playarea::resetButton, true},
          End{"on the next drawing", &Playarea::pictureButton, true}, End{"on the page", nullptr, false}}) {
        SCOPED_TRACE(e.what);
        PlayareaRig rig;
        GameHarness& h = rig.harness;
        Playarea& book = *rig.book;
        h.touchDown(rig.at(400, 400), 0);
        h.touchMove(rig.at(410.5f, 400), 0);
        EXPECT_TRUE(isScrool);
        const Vec2 lift = e.button ? (book.*e.button)->getPosition() : Vec2{500, 200};
        h.touchDown(rig.at(lift.x - 3.5f, lift.y), 1);
        h.touchMove(rig.at(lift), 1);
        EXPECT_EQ(rig.paint().drawsSinceClear(), 11u + 4u);
        h.touchUp(rig.at(lift), 1);
        EXPECT_FALSE(isScrool) << "any touch's end";
        const uint64_t left = e.clears ? 0u : 15u;
        EXPECT_EQ(rig.paint().drawsSinceClear(), left);
        EXPECT_EQ(h.audio().countPlays("Button_Effect.mp3"), e.clears ? 1u : 0u);
        EXPECT_EQ(book.pictureIndex, e.button == &Playarea::pictureButton ? 2 : 1);

        // The first finger paints on from its own last point.
        h.touchMove(rig.at(421, 400), 0);
        EXPECT_TRUE(isScrool);
        ASSERT_EQ(rig.paint().drawsSinceClear(), left + 11u);
        const auto stamps = centres(rig.paint());
        EXPECT_NEAR(stamps[left].x, 421.f, 1e-2f);
        EXPECT_NEAR(stamps.back().x, 411.f, 1e-2f);
        EXPECT_NEAR(stamps.back().y, 400.f, 1e-2f);
        h.touchUp(rig.at(421, 400), 0);
        EXPECT_FALSE(isScrool);
    }
}
