/*
 * Checks how the director maps window points to design points and hands touches and the back key
 * to menus and layers. The fixture runs one scene in which a probe layer holds a plain node, a
 * menu and one item, and both the item's callback and the layers append to the same event list.
 * Tests send a phase, then compare that list, so it shows who was reached and in which order. A
 * touch has to begin before it moves or ends, because the claim an item makes at the start decides
 * where the rest of it goes.
 */
#include <utility>

#include "engine/core/director.hpp"
#include "engine/scene/menu.hpp"
#include "engine/scene/sprite.hpp"
#include "tests/engine/core/director_test_layer.hpp"
#include "tests/engine/scene_env.hpp"

namespace engine::test {
namespace {

TEST(ConvertToGLTest, ExactFitForOtherWindowSizes) {
    Context ctx;
    ContextScope scope(ctx);
    struct Case {
        Size frame;
        Vec2 view, gl;
    };
    const Case cases[] = {
        {{1024, 768}, {0, 0}, {0, 768}},         {{1024, 768}, {1024, 768}, {1024, 0}},
        {{2048, 1536}, {1024, 768}, {512, 384}}, {{800, 600}, {200, 150}, {256, 576}},
        {{1280, 720}, {1280, 0}, {1024, 768}},   {{1280, 720}, {640, 540}, {512, 192}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
        Director& d = ctx.director();
        d.setFrameSize(c.frame);
        d.setDesignResolutionSize({1024, 768});
        const Vec2 gl = d.convertToGL(c.view);
        EXPECT_NEAR(gl.x, c.gl.x, 1e-3);
        EXPECT_NEAR(gl.y, c.gl.y, 1e-3);
        // The way back must undo both scales and the flip, which a swapped or shared scale would
        // fail at 1280x720.
        const Vec2 back = d.convertToView(gl);
        EXPECT_NEAR(back.x, c.view.x, 1e-3);
        EXPECT_NEAR(back.y, c.view.y, 1e-3);
    }
}

class InputDispatchTest : public SceneEnv {
protected:
    InputDispatchTest() {
        auto scene = probeScene("layer", &layer_, &events_);
        auto menu = Menu::create();
        // Taken before the menu is moved into the tree, which owns it from then on. These raw
        // pointers dangle once the holder is removed.
        menu_ = menu.get();
        auto item = MenuItemImage::create("Setting.png", "Home.png",
                                          [this](MenuItem*) { events_.push_back("fired"); });
        item_ = menu->addChild(std::move(item));  // 84x84 at the window centre
        // The node between layer and menu lets a test hide an ancestor, or drop menu and item
        // together, without changing the item's own flags.
        holder_ = layer_->addChild(Node::create(), 5);
        holder_->addChild(std::move(menu));
        director().runWithScene(std::move(scene));
    }
    // Sends a batch of one touch. Calls that leave out the id share id 0, so a Began and a later
    // Ended belong to the same touch.
    void send(TouchPhase phase, Vec2 view, int id = 0) {
        director().dispatchTouches(phase, {touchAt(view, id)});
    }
    std::vector<std::string> events_;
    ProbeLayer* layer_ = nullptr;
    Node* holder_ = nullptr;
    Menu* menu_ = nullptr;
    MenuItemImage* item_ = nullptr;
};

TEST_F(InputDispatchTest, MenusClaimTouchesOnVisibleEnabledItems) {
    struct Case {
        const char* what;
        bool itemVisible, itemEnabled, holderVisible;
        Vec2 endAt;
        std::vector<std::string> expected;
    };
    // The item reaches 42 units each way from the centre, so it spans x 470 to 554 and y 342 to
    // 426. The second point is well outside.
    const Vec2 on{512, 384}, off{900, 100};
    const std::vector<Case> cases = {
        {"claimed, ends inside: fires, layer sees nothing", true, true, true, on, {"fired"}},
        {"claimed, ends outside: nothing at all", true, true, true, off, {}},
        {"hidden item: the layer gets the touch", false, true, true, on, {"layer:began:1", "layer:ended:1"}},
        {"disabled item: the layer gets the touch",
         true,
         false,
         true,
         on,
         {"layer:began:1", "layer:ended:1"}},
        {"hidden ancestor: the layer gets the touch",
         true,
         true,
         false,
         on,
         {"layer:began:1", "layer:ended:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one scene, so the list is emptied and all three flags are set anew;
        // otherwise a hidden item would stay hidden in the next case.
        events_.clear();
        item_->setVisible(c.itemVisible);
        item_->setEnabled(c.itemEnabled);
        holder_->setVisible(c.holderVisible);
        send(TouchPhase::Began, on);
        send(TouchPhase::Ended, c.endAt);
        EXPECT_EQ(events_, c.expected);
        // Wherever the touch ends, and whether or not it was claimed, the item must not be left
        // looking pressed.
        EXPECT_FALSE(item_->isSelected());
    }
}

TEST_F(InputDispatchTest, PressedItemShowsItsSelectedImageWhileInside) {
    send(TouchPhase::Began, {512, 384});
    EXPECT_TRUE(item_->getSelectedImage()->isVisible());
    EXPECT_FALSE(item_->getNormalImage()->isVisible());
    // x = 800 is past the item's right edge at 554. The item drops its pressed look but keeps the
    // touch, so sliding back to (520, 380) selects it again and lifting there fires.
    send(TouchPhase::Moved, {800, 384});
    EXPECT_FALSE(item_->isSelected());
    EXPECT_TRUE(item_->getNormalImage()->isVisible());
    send(TouchPhase::Moved, {520, 380});
    EXPECT_TRUE(item_->isSelected());
    send(TouchPhase::Ended, {520, 380});
    EXPECT_EQ(events_, std::vector<std::string>{"fired"});
    EXPECT_TRUE(item_->getNormalImage()->isVisible());
}

TEST_F(InputDispatchTest, ClaimedTouchesAreTakenOutOfTheSetOthersPass) {
    // Touch 1 lands on the item and is claimed, so the layer hears a batch of one, touch 2. The
    // Moved batch holds nothing but the claimed touch, so the layer gets no call at all rather
    // than an empty one. At the end the item fires before the layer hears touch 2 lift.
    director().dispatchTouches(TouchPhase::Began, {touchAt({512, 384}, 1), touchAt({100, 100}, 2)});
    director().dispatchTouches(TouchPhase::Moved, {touchAt({512, 390}, 1)});
    director().dispatchTouches(TouchPhase::Ended, {touchAt({512, 390}, 1), touchAt({100, 100}, 2)});
    EXPECT_EQ(events_, (std::vector<std::string>{"layer:began:1", "fired", "layer:ended:1"}));
}

TEST_F(InputDispatchTest, CapturedItemDestroyedMidTouchIsForgotten) {
    send(TouchPhase::Began, {512, 384});
    // The claim outlives the item: the rest of this touch reaches neither the freed item nor the
    // layer, which never heard it begin. Only its end releases the id.
    holder_->removeFromParent();  // menu and item go with it
    send(TouchPhase::Moved, {512, 380});
    send(TouchPhase::Ended, {512, 380});
    EXPECT_TRUE(events_.empty());
    send(TouchPhase::Began, {512, 384});
    EXPECT_EQ(events_, std::vector<std::string>{"layer:began:1"}) << "the id is free again";
}

TEST_F(InputDispatchTest, TouchHeldOnAnItemStaysClaimedAcrossASceneChange) {
    std::vector<std::string> nextEvents;
    send(TouchPhase::Began, {512, 384}, 4);
    ASSERT_TRUE(director().replaceScene([&] { return probeScene("next", nullptr, &nextEvents); }));
    // Lets the requested change go through, so the move and end below arrive while the next scene
    // is running.
    director().tick();
    send(TouchPhase::Moved, {500, 380}, 4);
    send(TouchPhase::Ended, {500, 380}, 4);
    EXPECT_TRUE(nextEvents.empty()) << "the rest of a claimed touch is no stray end on the next screen";
    send(TouchPhase::Began, {512, 384}, 4);
    send(TouchPhase::Ended, {512, 384}, 4);
    EXPECT_EQ(nextEvents, (std::vector<std::string>{"next:began:1", "next:ended:1"}))
        << "the id is free again";
}

TEST_F(InputDispatchTest, LayersTopMostFirstWithFlagsFixedAtTheStartOfAnEvent) {
    // A child layer draws above its parent, so it hears first; it switches the
    // parent off, which counts from the next event on.
    class Switcher : public ProbeLayer {
    public:
        using ProbeLayer::ProbeLayer;
        void onTouchesBegan(const std::vector<Touch>& t) override {
            ProbeLayer::onTouchesBegan(t);
            // The layer still hears this Began because the listeners were already chosen. By the
            // Ended its flag is off, which is why "layer:ended:1" is missing from the expected
            // list.
            if (target) target->setTouchEnabled(false);
        }
        Layer* target = nullptr;
    };
    auto* top = layer_->addChild(std::make_unique<Switcher>("top", &events_), 10);
    top->setTouchEnabled(true);
    top->target = layer_;
    // This point is off the menu item, so no claim takes the touch away before the layers hear it.
    send(TouchPhase::Began, {100, 100});
    send(TouchPhase::Ended, {100, 100});
    EXPECT_EQ(events_, (std::vector<std::string>{"top:began:1", "layer:began:1", "top:ended:1"}));
}

TEST_F(InputDispatchTest, LayerDestroyedByAnEarlierHandlerIsSkipped) {
    // The top layer's handler removes a layer that was already chosen to hear
    // this event; it must not be reached (nor touched once freed).
    class Remover : public ProbeLayer {
    public:
        using ProbeLayer::ProbeLayer;
        void onTouchesBegan(const std::vector<Touch>& t) override {
            ProbeLayer::onTouchesBegan(t);
            // The pointer is cleared before the removal, so a second event could not use the freed
            // layer.
            if (victim) std::exchange(victim, nullptr)->removeFromParent();
        }
        void onBackKey() override {
            ProbeLayer::onBackKey();
            if (victim) std::exchange(victim, nullptr)->removeFromParent();
        }
        Layer* victim = nullptr;
    };
    // Touches and the back key must both survive a removal during delivery, so the same setup runs
    // once for each. Every pass adds its own victim and remover.
    for (bool backKey : {false, true}) {
        SCOPED_TRACE(backKey ? "back key" : "touch");
        events_.clear();
        bool gone = false;
        auto* victim = layer_->addChild(std::make_unique<ProbeLayer>("victim", &events_, &gone), 1);
        victim->setTouchEnabled(true);
        victim->setKeypadEnabled(true);
        auto* top = layer_->addChild(std::make_unique<Remover>("top", &events_), 2);
        top->setTouchEnabled(true);
        top->setKeypadEnabled(true);
        top->victim = victim;
        if (backKey)
            director().dispatchBackKey();
        else
            send(TouchPhase::Began, {100, 100});
        // Shows that the layer was really destroyed during the dispatch, not just detached, so
        // reaching it afterwards would be a use of freed memory.
        EXPECT_TRUE(gone);
        // Delivery goes on past the gap: the layer below the victim still hears the event.
        EXPECT_EQ(events_, (std::vector<std::string>{backKey ? "top:back" : "top:began:1",
                                                     backKey ? "layer:back" : "layer:began:1"}));
        // Leaves the tree as the fixture built it, or the first remover would also answer in the
        // second pass.
        top->removeFromParent();
    }
}

TEST_F(InputDispatchTest, HandlersActForTheRunningScene) {
    class Asker : public ProbeLayer {
    public:
        using ProbeLayer::ProbeLayer;
        void onTouchesBegan(const std::vector<Touch>&) override {
            // Asked from inside the handler, since the acting scene is set just for the length of
            // the call; after the dispatch it is null again, as checked below.
            acting = context().director().actingScene();
            accepted = context().director().replaceScene([] { return Scene::create(); });
        }
        const Scene* acting = nullptr;
        bool accepted = false;
    };
    auto* asker = layer_->addChild(std::make_unique<Asker>("asker"));
    asker->setTouchEnabled(true);
    send(TouchPhase::Began, {100, 100});
    EXPECT_EQ(asker->acting, director().getRunningScene());
    EXPECT_TRUE(asker->accepted);
    EXPECT_EQ(director().actingScene(), nullptr);
}

TEST_F(InputDispatchTest, BackKeyReachesKeypadLayersOnly) {
    // It writes to the same list, so a back key that got through would show up as "quiet:back".
    auto* quiet = layer_->addChild(std::make_unique<ProbeLayer>("quiet", &events_));
    quiet->setKeypadEnabled(false);
    director().dispatchBackKey();
    EXPECT_EQ(events_, std::vector<std::string>{"layer:back"});
}

TEST_F(InputDispatchTest, NoInputReachesAnySceneDuringATransition) {
    std::vector<std::string> nextEvents;
    ASSERT_TRUE(director().replaceScene([&] { return probeScene("next", nullptr, &nextEvents); }, 1.0f));
    director().tick();
    // This touch never gets an end. The Began with the same id after the transition must still be
    // heard, so a dropped touch may not leave its id taken.
    send(TouchPhase::Began, {100, 100});
    // Aimed at the old scene's item, to show that menus are shut off as well as layers.
    send(TouchPhase::Began, {512, 384}, 3);
    send(TouchPhase::Ended, {512, 384}, 3);
    director().dispatchBackKey();
    EXPECT_TRUE(events_.empty());
    EXPECT_TRUE(nextEvents.empty());
    // Runs out the one-second transition, after which the new scene gets input.
    director().advance(1.0);
    send(TouchPhase::Began, {100, 100});
    director().dispatchBackKey();
    EXPECT_EQ(nextEvents, (std::vector<std::string>{"next:began:1", "next:back"}));
}

}  // namespace
}  // namespace engine::test
