/*
 * Drives the director through scene changes and checks which scene runs, which gets frames and
 * when a scene is destroyed. A change is asked for with a factory, which runs at once if the
 * change is accepted; the swap or fade then starts at the next frame. Tests therefore ask first,
 * move time with tick() or advance(), and only then look at the result. Probe layers count their
 * frames and set a flag when they are gone, and drawing goes to a sink that captures the draw
 * calls. Time runs at 60 frames a second, so the frame counts are exact.
 */
#include "engine/actions/actions.hpp"
#include "engine/core/director.hpp"
#include "engine/render/texture_cache.hpp"
#include "engine/scene/sprite.hpp"
#include "tests/engine/core/director_test_layer.hpp"
#include "tests/engine/scene_env.hpp"

namespace engine::test {
namespace {

// Starts each test with the scene "old" already running. The members below have their initial
// values before the constructor's body runs, so what probeScene stores in them is kept.
class DirectorSceneTest : public SceneEnv {
protected:
    DirectorSceneTest() { director().runWithScene(probeScene("old", &old_, nullptr, &oldGone_)); }
    // A factory that counts its calls and hands out the new layer.
    SceneFactory make(const std::string& name, ProbeLayer** out, bool* gone = nullptr) {
        // out and gone are copied as pointers, so the variables behind them must live until the
        // factory has run and, for gone, until the layer is destroyed.
        return [this, name, out, gone] {
            ++built_;
            return probeScene(name, out, nullptr, gone);
        };
    }
    ProbeLayer* old_ = nullptr;
    bool oldGone_ = false;
    int built_ = 0;
};

TEST_F(DirectorSceneTest, ReplaceTakesEffectAtTheNextFrame) {
    ProbeLayer* next = nullptr;
    ASSERT_TRUE(director().replaceScene(make("new", &next)));
    EXPECT_EQ(built_, 1) << "built when asked";
    EXPECT_NE(director().getRunningScene(), next->getParent()) << "not yet";
    EXPECT_FALSE(oldGone_) << "the asking handler finishes on a live layer";
    // One tick both swaps the scenes and runs the new one's first frame, which is why its count is
    // already 1.
    director().tick();
    EXPECT_TRUE(oldGone_);
    EXPECT_EQ(director().getRunningScene(), next->getParent());
    EXPECT_EQ(next->frames, 1);
    EXPECT_EQ(director().sceneStackDepth(), 1u);
}

TEST_F(DirectorSceneTest, FadeRunsBothScenesAndReleasesTheOldOneAtTheEnd) {
    ProbeLayer* next = nullptr;
    ASSERT_TRUE(director().replaceScene(make("new", &next), 1.0f));

    auto drawnScene = [this]() {
        CapturingSink sink;
        director().drawFrame(sink);
        return sink;
    };
    // The fade darkens for its first half and clears in its second: blackness is 0.5 at 0.25 s, 1
    // at 0.5 s and 0.5 again at 0.75 s.
    director().advance(0.25);
    EXPECT_TRUE(director().isTransitioning());
    EXPECT_NEAR(director().transitionBlackness(), 0.5f, 0.02f);
    EXPECT_EQ(director().getRunningScene(), next->getParent())
        << "the fading-out scene is no longer the running one";
    director().advance(0.25);
    EXPECT_NEAR(director().transitionBlackness(), 1.0f, 0.02f);
    director().advance(0.25);
    EXPECT_NEAR(director().transitionBlackness(), 0.5f, 0.02f);
    {
        const CapturingSink sink = drawnScene();
        ASSERT_FALSE(sink.calls.empty());
        // The black quad must be the last call to cover the scene under it. It has no texture, its
        // alpha is half of 255, and its far corner is that of the design frame.
        const DrawCall& black = sink.calls.back();
        EXPECT_EQ(black.texture, nullptr);
        EXPECT_NEAR(black.vertices[0].color.a, 128, 6);
        EXPECT_EQ(black.vertices[3].pos, Vec2(1024, 768));
    }
    // Stops one frame short, at 59 of 60, so that the tick below is the very frame that ends the
    // fade.
    director().advance(0.25 - 1.0 / 60);
    EXPECT_TRUE(director().isTransitioning());
    EXPECT_FALSE(oldGone_) << "the old scene keeps running until the end";
    director().tick();
    EXPECT_FALSE(director().isTransitioning());
    EXPECT_TRUE(oldGone_);
    EXPECT_EQ(next->frames, 60) << "the new scene runs from the start";
    EXPECT_EQ(drawnScene().calls.size(), 0u) << "no black left, an empty layer draws nothing";
}

TEST_F(DirectorSceneTest, OldSceneGetsEveryFrameOfTheFade) {
    director().tick();
    ProbeLayer* next = nullptr;
    const int before = old_->frames;
    int oldFramesAtEnd = -1;
    // The old layer is gone once the fade ends, so its count is copied out on every frame while it
    // still lives.
    old_->scheduleKey(
        "watch", [&](float) { oldFramesAtEnd = old_->frames; }, 0.f);
    ASSERT_TRUE(director().replaceScene(make("new", &next), 1.0f));
    director().advance(1.0);
    EXPECT_TRUE(oldGone_);
    EXPECT_EQ(oldFramesAtEnd - before, 60);
}

TEST_F(DirectorSceneTest, ChangesAskedAtTheWrongMomentAreRefusedWithoutBuilding) {
    ProbeLayer* next = nullptr;
    ProbeLayer* late = nullptr;
    // timerResult starts as true, so a false can only come from the director's answer.
    bool timerAsked = false, timerResult = true;
    // A timer of the old scene that fires while it fades out.
    old_->scheduleOnceKey(
        "late",
        [&](float) {
            timerAsked = true;
            timerResult = director().replaceScene(make("late", &late));
        },
        0.3f);
    ASSERT_TRUE(director().replaceScene(make("new", &next), 1.0f));
    EXPECT_FALSE(director().pushScene(make("pending", &late))) << "another change is pending";
    // Starts the pending fade, so the next three requests meet a running one rather than a waiting
    // one.
    director().tick();
    EXPECT_FALSE(director().replaceScene(make("during", &late)));
    EXPECT_FALSE(director().popScene());
    EXPECT_FALSE(director().replaceRootScene(make("root", &late)));
    director().advance(0.5);
    EXPECT_TRUE(timerAsked);
    EXPECT_FALSE(timerResult);
    director().advance(1.0);
    EXPECT_EQ(built_, 1) << "a refused scene is never built";
    EXPECT_EQ(late, nullptr);
    EXPECT_EQ(director().getRunningScene(), next->getParent()) << "the player's choice stands";
    // The push, replace, pop and root replacement asked here and the timer's replace make five.
    EXPECT_EQ(log().count("scene change refused"), 5u);
}

TEST_F(DirectorSceneTest, AskingSceneMustBeTheRunningOne) {
    Scene* running = director().getRunningScene();
    Scene other;
    // The two requests are alike except for the acting scene, so that alone decides between
    // refusal and success.
    director().setActingScene(&other);
    ProbeLayer* next = nullptr;
    EXPECT_FALSE(director().replaceScene(make("new", &next)));
    director().setActingScene(running);
    EXPECT_TRUE(director().replaceScene(make("new", &next)));
    director().setActingScene(nullptr);
}

// An action acts for its node's scene, which a running node keeps at hand: a
// node moved to another scene, or out of every one, acts for where it is now.
TEST_F(DirectorSceneTest, AnActionActsForTheSceneItsNodeIsInNow) {
    Scene* running = director().getRunningScene();
    Scene other;
    // The director runs neither this scene nor looseRoot, so they are entered by hand; the nodes
    // put into them then run their actions.
    other.onEnter();
    auto looseRoot = std::make_unique<Node>();
    looseRoot->onEnter();
    auto made = std::make_unique<Node>();
    Node* mover = made.get();
    Node* leaf = mover->addChild(std::make_unique<Node>());
    // Where the leaf's next action finds itself acting from.
    const auto actsFor = [&] {
        const Scene* seen = nullptr;
        // A separate flag, because a null scene is a valid answer and must not be confused with an
        // action that never ran.
        bool ran = false;
        leaf->runAction(act::callFunc([&] {
            ran = true;
            seen = director().actingScene();
        }));
        // Allows a few frames for the action to start and stops as soon as it has run.
        for (int i = 0; i < 3 && !ran; ++i) director().tick();
        EXPECT_TRUE(ran);
        return seen;
    };
    running->addChild(std::move(made));
    EXPECT_EQ(actsFor(), running);
    // detachChild hands over ownership and addChild takes it, so the subtree is never destroyed
    // and mover and leaf stay valid through each move.
    other.addChild(mover->getParent()->detachChild(mover));
    EXPECT_EQ(actsFor(), &other) << "moved to a scene that is not the running one";
    looseRoot->addChild(mover->getParent()->detachChild(mover));
    EXPECT_EQ(actsFor(), nullptr) << "in no scene";
    // A tree that ran on its own, put into the running scene whole.
    Node* loose = running->addChild(std::move(looseRoot));
    EXPECT_EQ(actsFor(), running);
    EXPECT_EQ(leaf->getScene(), running);
    // Destroys looseRoot with mover and leaf inside it, so none of these pointers may be used
    // after this.
    running->removeChild(loose);
    other.onExit();
}

TEST_F(DirectorSceneTest, PushPausesTheSceneBelowAndPopResumesIt) {
    director().advance(0.5);
    EXPECT_EQ(old_->frames, 30);
    ProbeLayer* top = nullptr;
    bool topGone = false;
    ASSERT_TRUE(director().pushScene(make("top", &top, &topGone), 0.5f));
    director().advance(0.5);
    EXPECT_EQ(old_->frames, 60) << "runs through the fade";
    EXPECT_EQ(director().sceneStackDepth(), 2u);
    director().advance(1.0);
    EXPECT_EQ(old_->frames, 60) << "covered: no time";
    EXPECT_FALSE(oldGone_);
    ASSERT_TRUE(director().popScene());
    // A pop without a fade is done in one tick, which also gives the uncovered scene its next
    // frame: 60 becomes 61.
    director().tick();
    EXPECT_TRUE(topGone);
    EXPECT_EQ(director().sceneStackDepth(), 1u);
    EXPECT_EQ(director().getRunningScene(), old_->getParent());
    EXPECT_EQ(old_->frames, 61) << "resumes where it was";
    EXPECT_FALSE(director().popScene()) << "nothing below";
}

TEST_F(DirectorSceneTest, ReplaceRootDiscardsTheWholeStack) {
    // Without a fade the stack must go in one frame, with one only when the fade ends; fade + 1.0
    // / 60 covers both.
    for (float fade : {0.f, 1.f}) {
        SCOPED_TRACE(fade);
        bool baseGone = false, midGone = false, topGone = false;
        ProbeLayer *base = nullptr, *mid = nullptr, *top = nullptr, *root = nullptr;
        // Replacing the root also clears what the pass before left behind, so the pushes below
        // always build up to a depth of 3.
        ASSERT_TRUE(director().replaceRootScene(make("base", &base, &baseGone)));
        director().tick();
        ASSERT_TRUE(director().pushScene(make("mid", &mid, &midGone)));
        director().tick();
        ASSERT_TRUE(director().pushScene(make("top", &top, &topGone), 0.2f));
        director().advance(0.2);
        EXPECT_EQ(director().sceneStackDepth(), 3u);
        // root gets no gone flag, as its scene outlives this pass of the loop and the flags do
        // not.
        ASSERT_TRUE(director().replaceRootScene(make("root", &root), fade));
        director().advance(fade + 1.0 / 60);
        EXPECT_TRUE(baseGone && midGone && topGone);
        EXPECT_EQ(director().sceneStackDepth(), 1u);
        EXPECT_EQ(director().getRunningScene(), root->getParent());
    }
}

TEST_F(DirectorSceneTest, StoppedAnimationRunsNoFrames) {
    director().advance(0.1);
    const double t = director().time();
    director().stopAnimation();
    director().advance(1.0);
    EXPECT_EQ(director().time(), t);
    EXPECT_EQ(old_->frames, 6);
    director().startAnimation();
    director().tick();
    // The second spent stopped is not caught up: one tick adds one frame, 6 to 7.
    EXPECT_EQ(old_->frames, 7);
}

TEST_F(DirectorSceneTest, FadeDrawsTheOldSceneThenTheNewOne) {
    old_->addChild(Sprite::create("fish_1.png"));
    SceneFactory withFish = [] {
        auto s = Scene::create();
        s->addChild(Sprite::create("fish_2.png"));
        return s;
    };
    ASSERT_TRUE(director().replaceScene(withFish, 1.0f));
    // Names what is drawn first, under any black: an empty string if nothing is drawn, "black" if
    // the first call has no texture.
    auto firstTexture = [this] {
        CapturingSink sink;
        director().drawFrame(sink);
        return sink.calls.empty()      ? std::string()
               : sink.calls[0].texture ? sink.calls[0].texture->name()
                                       : "black";
    };
    // The picture changes at full black, halfway through: 0.4 s still shows the old scene and 0.6
    // s the new one.
    director().advance(0.4);
    EXPECT_EQ(firstTexture(), "fish_1.png");
    director().advance(0.2);
    EXPECT_EQ(firstTexture(), "fish_2.png");
}

}  // namespace
}  // namespace engine::test
