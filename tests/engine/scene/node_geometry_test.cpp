// Node transforms: bounding boxes under anchors, rotation and (negative or zero)
// scale, the layer pivot, and conversions between spaces.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "tests/engine/action_test_clock.hpp"

namespace engine {
namespace {

// One row of the bounding box table. The name also becomes part of the test's name, so it must be
// unique and use only letters, digits and underscores.
struct BoxCase {
    std::string name;
    Size content;
    Vec2 anchor;
    Vec2 position;
    float rotation;
    float scaleX, scaleY;
    bool ignoreAnchor;
    Rect expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BoxCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.name;
}

class BoundingBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoundingBox, IsTheContentRectThroughTheNodeToParentTransform) {
    const BoxCase& c = GetParam();
    testing::ActionTestClock clock;
    Node node;
    node.setContentSize(c.content);
    node.setAnchorPoint(c.anchor);
    node.setPosition(c.position);
    node.setRotation(c.rotation);
    node.setScale(c.scaleX, c.scaleY);
    node.setIgnoreAnchorPointForPosition(c.ignoreAnchor);
    const Rect box = node.boundingBox();
    // The lower left corner and the size fix the whole box, and the size must come out positive
    // even under a negative scale.
    EXPECT_NEAR(box.getMinX(), c.expected.getMinX(), 1e-3);
    EXPECT_NEAR(box.getMinY(), c.expected.getMinY(), 1e-3);
    EXPECT_NEAR(box.size.width, c.expected.size.width, 1e-3);
    EXPECT_NEAR(box.size.height, c.expected.size.height, 1e-3);
}

// A quarter turn swaps the sides about (200, 100), giving x 175 to 225 and y 50 to 150. An eighth
// turn of a 100 square spans 100 times the root of 2, or 141.4214. Mirrored about a left anchor at
// x 10, the box runs from -90 to 10. Stretched by 2 about a right anchor at 10, it runs from -190
// to 10. The squeezed layer ignores its anchor for position but still scales about it: 512 - 512 x
// 0.85 = 76.8.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundingBox,
    ::testing::Values(
        BoxCase{"centred", {100, 50}, {0.5f, 0.5f}, {200, 100}, 0, 1, 1, false, {150, 75, 100, 50}},
        BoxCase{"scaled_about_the_anchor",
                {100, 50},
                {0.5f, 0.5f},
                {200, 100},
                0,
                2,
                2,
                false,
                {100, 50, 200, 100}},
        BoxCase{"quarter_turn", {100, 50}, {0.5f, 0.5f}, {200, 100}, 90, 1, 1, false, {175, 50, 50, 100}},
        BoxCase{"eighth_turn",
                {100, 100},
                {0.5f, 0.5f},
                {0, 0},
                45,
                1,
                1,
                false,
                {-70.7107f, -70.7107f, 141.4214f, 141.4214f}},
        BoxCase{
            "mirrored_stays_put", {100, 50}, {0.5f, 0.5f}, {200, 100}, 0, -1, 1, false, {150, 75, 100, 50}},
        BoxCase{"mirrored_off_centre_anchor",
                {100, 50},
                {0.f, 0.f},
                {10, 20},
                0,
                -1,
                1,
                false,
                {-90, 20, 100, 50}},
        BoxCase{"zero_scale_is_empty_at_position",
                {100, 50},
                {0.5f, 0.5f},
                {200, 100},
                30,
                0,
                0,
                false,
                {200, 100, 0, 0}},
        BoxCase{"bottom_left_anchor", {100, 50}, {0.f, 0.f}, {10, 20}, 0, 1, 1, false, {10, 20, 100, 50}},
        BoxCase{
            "right_anchor_stretched", {100, 50}, {1.f, 0.f}, {10, 20}, 0, 2, 1, false, {-190, 20, 200, 50}},
        BoxCase{"layer_squeezed_to_the_middle",
                {1024, 768},
                {0.5f, 0.5f},
                {0, 0},
                0,
                0.85f,
                1,
                true,
                {76.8f, 0, 870.4f, 768}},
        BoxCase{"layer_unscaled", {1024, 768}, {0.5f, 0.5f}, {0, 0}, 0, 1, 1, true, {0, 0, 1024, 768}}),
    [](const auto& info) { return info.param.name; });

// The node-to-parent transform is kept between frames: every setter that
// changes it, and every change above the node, must show in the next box and
// world transform.
TEST(NodeGeometry, AKeptTransformFollowsEverySetter) {
    testing::ActionTestClock clock;
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything and must
        // reach the nodes through these parameters.
        void (*change)(Node& node, Node& parent, Node& other);
    };
    const Case cases[] = {
        {"position", [](Node& n, Node&, Node&) { n.setPosition(5, 6); }},
        {"position x", [](Node& n, Node&, Node&) { n.setPositionX(-20); }},
        {"position y", [](Node& n, Node&, Node&) { n.setPositionY(33); }},
        {"anchor",
         [](Node& n, Node&, Node&) {
             n.setAnchorPoint({1.f, 0.f});
         }},
        {"content size",
         [](Node& n, Node&, Node&) {
             n.setContentSize({10, 90});
         }},
        {"ignore anchor", [](Node& n, Node&, Node&) { n.setIgnoreAnchorPointForPosition(true); }},
        {"scale", [](Node& n, Node&, Node&) { n.setScale(2.f); }},
        {"scale x, y", [](Node& n, Node&, Node&) { n.setScale(-1.f, 0.5f); }},
        {"scale x", [](Node& n, Node&, Node&) { n.setScaleX(3.f); }},
        {"scale y", [](Node& n, Node&, Node&) { n.setScaleY(0.f); }},
        {"rotation", [](Node& n, Node&, Node&) { n.setRotation(45.f); }},
        {"parent moved", [](Node&, Node& p, Node&) { p.setPosition(-7, 12); }},
        {"parent scaled and turned",
         [](Node&, Node& p, Node&) {
             p.setScale(0.5f, 3.f);
             p.setRotation(-30.f);
         }},
        {"moved under another parent", [](Node& n, Node& p, Node& o) { o.addChild(p.detachChild(&n)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two identical little trees are built for each case. The kept one is read before the
        // change and so holds computed transforms, while the fresh one is read for the first time
        // afterwards. A setter that forgets to invalidate makes them differ.
        Node keptParent, keptOther, freshParent, freshOther;
        // The parent owns the node and hands back a plain pointer. It stays valid in the last case
        // too, since moving to another parent changes the owner and not the node's address.
        Node* kept = keptParent.addChild(std::make_unique<Node>());
        Node* fresh = freshParent.addChild(std::make_unique<Node>());
        // The second parents are turned and shifted, so a node moved under one must get a
        // different world transform from the one it had.
        for (Node* other : {&keptOther, &freshOther}) {
            other->setPosition(300, -40);
            other->setRotation(90.f);
        }
        for (Node* n : {kept, fresh}) {
            n->setContentSize({100, 50});
            n->setAnchorPoint({0.5f, 0.5f});
            n->setPosition(200, 100);
        }
        (void)kept->boundingBox();
        (void)kept->nodeToWorldTransform();
        // The same change is applied to both trees, and from here on only their history differs.
        c.change(*kept, keptParent, keptOther);
        c.change(*fresh, freshParent, freshOther);
        // Exact equality is fair here, because both sides run the same arithmetic on the same
        // numbers.
        EXPECT_EQ(kept->boundingBox(), fresh->boundingBox());
        EXPECT_EQ(kept->nodeToWorldTransform(), fresh->nodeToWorldTransform());
        // This covers the inverse as well. With scale y at 0 no true inverse exists, yet the two
        // results must still compare equal, which NaN would not.
        EXPECT_EQ(kept->convertToNodeSpace({10, 10}), fresh->convertToNodeSpace({10, 10}));
    }
}

// With y pointing up, a clockwise quarter turn takes the point (10, 0) to (0, -10). The node has
// no position or scale set, so rotation alone decides the result.
TEST(NodeGeometry, RotationIsClockwiseOnScreen) {
    testing::ActionTestClock clock;
    Node node;
    node.setRotation(90.f);
    const Vec2 right = node.convertToWorldSpace({10, 0});
    EXPECT_NEAR(right.x, 0.f, 1e-4);
    EXPECT_NEAR(right.y, -10.f, 1e-4);
}

// The squeezed layer starts at 76.8 on screen, so screen x 0 is (0 - 76.8) / 0.85 = -90.35 in the
// layer, and 1024 is (1024 - 76.8) / 0.85 = 1114.35. Only x is scaled, so y passes through
// unchanged.
TEST(NodeGeometry, SqueezedLayerShowsItsWiderRange) {
    testing::ActionTestClock clock;
    Node layer;
    layer.setContentSize({1024, 768});
    layer.setAnchorPoint({0.5f, 0.5f});
    layer.setIgnoreAnchorPointForPosition(true);
    layer.setScaleX(0.85f);
    EXPECT_NEAR(layer.convertToNodeSpace({0, 384}).x, -90.35f, 5e-3);
    EXPECT_NEAR(layer.convertToNodeSpace({1024, 384}).x, 1114.35f, 5e-3);
    EXPECT_NEAR(layer.convertToNodeSpace({512, 100}).y, 100.f, 1e-4);
}

// Three levels mix an ignored anchor, off-centre anchors, turns and a mirroring scale, so a wrong
// order of multiplication has little chance to cancel out. No scale is zero, as the round trip
// needs each transform to have an inverse.
TEST(NodeGeometry, NodeSpaceRoundTripsThroughNestedTransforms) {
    testing::ActionTestClock clock;
    Node root;
    root.setContentSize({1024, 768});
    root.setAnchorPoint({0.5f, 0.5f});
    root.setIgnoreAnchorPointForPosition(true);
    root.setScale(0.85f, 1.1f);
    Node* mid = root.addChild(std::make_unique<Node>());
    mid->setContentSize({300, 200});
    mid->setAnchorPoint({0.25f, 0.75f});
    mid->setPosition(400, 300);
    mid->setRotation(33.f);
    mid->setScale(-1.5f, 0.7f);
    Node* leaf = mid->addChild(std::make_unique<Node>());
    leaf->setContentSize({40, 40});
    leaf->setAnchorPoint({0.5f, 0.5f});
    leaf->setPosition(20, -30);
    leaf->setRotation(-120.f);
    leaf->setScale(2.f);
    for (Vec2 p : {Vec2{0, 0}, Vec2{512, 384}, Vec2{1000, 20}, Vec2{-50, 900}}) {
        const Vec2 local = leaf->convertToNodeSpace(p);
        const Vec2 back = leaf->convertToWorldSpace(local);
        // The tolerance is looser than in the single-node tests because float rounding builds up
        // through three levels, there and back.
        EXPECT_NEAR(back.x, p.x, 1e-2);
        EXPECT_NEAR(back.y, p.y, 1e-2);
    }
    // The leaf's anchor sits at its position in mid's space.
    const Vec2 anchorWorld = leaf->convertToWorldSpace({20, 20});
    // The leaf's anchor is local (20, 20), half of its 40 x 40 size. Rotation and scale pivot on
    // that point and leave it in place, so it must land where mid maps the leaf's position (20,
    // -30).
    const Vec2 viaMid = mid->convertToWorldSpace({20, -30});
    EXPECT_NEAR(anchorWorld.x, viaMid.x, 1e-3);
    EXPECT_NEAR(anchorWorld.y, viaMid.y, 1e-3);
}

}  // namespace
}  // namespace engine
