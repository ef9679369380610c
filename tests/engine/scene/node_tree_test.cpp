// The node tree: ownership, entering and leaving a running tree, draw order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/live_objects.hpp"
#include "engine/render/render_sink.hpp"
#include "engine/scene/scene.hpp"
#include "tests/engine/action_test_clock.hpp"

namespace engine {
namespace {

using testing::ActionTestClock;

// A node that leaves traces: its name goes into a shared list when drawn, and its counters record
// entering and leaving a running tree. Set `out` before a visit, as draw() writes through it
// without a check.
struct Drawn : Node {
    std::string name;
    std::vector<std::string>* out = nullptr;
    int enters = 0, exits = 0;
    void draw(RenderSink&, const AffineTransform&) override { out->push_back(name); }
    void onEnter() override {
        Node::onEnter();
        ++enters;
    }
    void onExit() override {
        ++exits;
        Node::onExit();
    }
};

struct Tree {
    ActionTestClock clock;
    std::vector<std::string> drawn;
    // The parent takes ownership and the caller gets a plain pointer, good only while the node
    // lives. `out` is set here, so nodes made this way can be drawn at once.
    Drawn* add(Node& parent, const std::string& name, int z = 0) {
        auto n = std::make_unique<Drawn>();
        n->name = name;
        n->out = &drawn;
        return parent.addChild(std::move(n), z);
    }
    // Clears the list first, so the returned copy holds the names of this one pass.
    std::vector<std::string> draw(Node& top) {
        drawn.clear();
        NullRenderSink sink;
        top.visit(sink, AffineTransform::identity());
        return drawn;
    }
};

TEST(NodeTree, DrawsNegativeZFirstThenSelfThenTheRestInArrival) {
    Tree t;
    Drawn* top = t.add(t.clock.root(), "top");
    t.add(*top, "a", 1);
    t.add(*top, "b", -1);
    Drawn* c = t.add(*top, "c", 0);
    t.add(*top, "d", 1);
    t.add(*top, "e", -1);
    EXPECT_EQ(t.draw(*top), (std::vector<std::string>{"b", "e", "top", "c", "a", "d"}));
    c->setLocalZOrder(1);  // moves after the others of z 1
    EXPECT_EQ(t.draw(*top), (std::vector<std::string>{"b", "e", "top", "a", "d", "c"}));
    // The children stay listed in the order they were added even after drawing, so index 0 is "a"
    // although "b" is drawn first.
    top->getChildren()[0]->setVisible(false);  // "a", with its subtree
    EXPECT_EQ(t.draw(*top), (std::vector<std::string>{"b", "e", "top", "d", "c"}));
    EXPECT_EQ(top->getChildren()[0]->getTag(), Node::kNoTag);
}

TEST(NodeTree, AddingToARunningParentEntersAndRemovingExits) {
    Tree t;
    Node loose;
    Drawn* child = t.add(loose, "child");
    Drawn* grandchild = t.add(*child, "grandchild");
    EXPECT_FALSE(child->isRunning());

    auto owned = std::make_unique<Node>();
    Node* held = owned.get();
    // "x" is added before its parent joins the running root, so finding it running below shows
    // that addChild enters the whole subtree.
    t.add(*held, "x");
    Node* attached = t.clock.root().addChild(std::move(owned));
    EXPECT_TRUE(attached->isRunning());
    EXPECT_TRUE(attached->getChildren()[0]->isRunning());

    std::unique_ptr<Node> back = loose.detachChild(child);
    // detachChild hands back a plain Node pointer. The cast down is valid because add() made this
    // node as a Drawn, and release() passes on ownership without destroying it.
    Drawn* moved = t.clock.root().addChild(std::unique_ptr<Drawn>(static_cast<Drawn*>(back.release())));
    EXPECT_EQ(moved->enters, 1);
    EXPECT_TRUE(grandchild->isActive());
    moved->pause();
    EXPECT_FALSE(moved->isActive());
    EXPECT_TRUE(grandchild->isActive()) << "pause is per node";

    // `out` now owns the subtree, which keeps `moved` and `grandchild` readable in the checks that
    // follow.
    std::unique_ptr<Node> out = t.clock.root().detachChild(moved);
    EXPECT_EQ(moved->exits, 1);
    EXPECT_EQ(grandchild->exits, 1);
    EXPECT_FALSE(grandchild->isRunning());
    EXPECT_EQ(out->getParent(), nullptr);
}

TEST(NodeTree, FindsItsRootAndScene) {
    Tree t;
    Scene scene;
    Node* layer = scene.addChild(std::make_unique<Node>());
    Node* leaf = layer->addChild(std::make_unique<Node>(), 0, 42);
    // The scene was never entered, so the lookup has to work for nodes that are not running too.
    EXPECT_EQ(leaf->getScene(), &scene);
    EXPECT_EQ(leaf->getRoot(), &scene);
    EXPECT_EQ(layer->getChildByTag(42), leaf);
    EXPECT_EQ(t.clock.root().getScene(), nullptr);
}

// Running nodes keep their scene at hand (actions ask for it every frame):
// moving a node between scenes, or out of any, must still give the right one.
TEST(NodeTree, AMovedNodeFindsTheSceneItIsInNow) {
    Tree t;
    Scene a, b;
    // Entered by hand, so that nodes added below start running at once.
    a.onEnter();
    b.onEnter();
    Node* inA = a.addChild(std::make_unique<Node>());
    Node* leaf = inA->addChild(std::make_unique<Node>());
    EXPECT_EQ(leaf->getScene(), &a);
    std::unique_ptr<Node> moved = a.detachChild(inA);
    // The leaf sits one level under the detached node, so the whole subtree has to forget the old
    // scene.
    EXPECT_EQ(leaf->getScene(), nullptr) << "in no scene while held";
    Node* inB = b.addChild(std::move(moved));
    EXPECT_EQ(leaf->getScene(), &b);
    EXPECT_EQ(inB->getScene(), &b);
    b.onExit();
    EXPECT_EQ(leaf->getScene(), &b) << "still under it, even when it does not run";
    Node loose;
    Node* child = loose.addChild(std::make_unique<Node>());
    EXPECT_EQ(child->getScene(), nullptr);
    b.onEnter();
    a.onExit();
}

TEST(NodeTree, RemovingDestroysTheSubtreeWithItsActionsAndTimers) {
    // Compared as a difference, so actions alive before this test do not count. Two are started
    // below: removing the child leaves one, clearing the rest leaves none.
    const long actionsBefore = LiveObjects::count(LiveKind::Action);
    Tree t;
    Drawn* top = t.add(t.clock.root(), "top");
    Drawn* child = t.add(*top, "child");
    child->runAction(act::moveBy(1.f, {10, 0}));
    child->scheduleKey(
        "tick", [](float) {}, 0.1f);
    top->runAction(act::delay(1.f));
    t.add(*top, "other");
    top->removeChild(child);
    EXPECT_EQ(top->getChildrenCount(), 1u);
    EXPECT_EQ(top->numberOfRunningActions(), 1u);
    EXPECT_EQ(LiveObjects::count(LiveKind::Action), actionsBefore + 1) << "the child's mover is freed";
    EXPECT_EQ(t.clock.context().scheduler().timerCount(), 0u);
    top->removeAllChildren();
    top->removeFromParent();
    EXPECT_EQ(t.clock.root().getChildrenCount(), 0u);
    EXPECT_EQ(LiveObjects::count(LiveKind::Action), actionsBefore);
    // Runs on after the nodes are gone: a timer or action left behind would be stepped here.
    t.clock.tick(3);
}

}  // namespace
}  // namespace engine
