/*
 * Checks the helpers that activities share: swimming fish, praise sounds, the completion burst,
 * the hand hint, touch conversion and the back key. A bare layer is run on a harness that does not
 * launch the application, so nothing else draws random numbers or plays sounds in between. The
 * tests script the random source or clear the audio log, call a helper, advance whole frames and
 * compare with values worked out by hand.
 */
#include "game/kit/layer_kit.hpp"

#include <gtest/gtest.h>

#include "engine/scene/particle_system.hpp"
#include "game/app/layout.hpp"
#include "game/screens/level_screen.hpp"
#include "tests/game/game_harness.hpp"

namespace {

// A bare screen to hang the shared effects on.
class TestLayer : public engine::Layer {
public:
    static std::unique_ptr<TestLayer> create() { return createLayer<TestLayer>(); }
    static std::unique_ptr<engine::Scene> scene() { return sceneWith<TestLayer>(); }
    bool init() override {
        if (!Layer::init()) return false;
        // Needed for the harness's back key to reach onBackKey below.
        setKeypadEnabled(true);
        return true;
    }
    void onBackKey() override { activityBackKey(*this); }
};

class KitTest : public testing::Test {
protected:
    KitTest() : h(options()) {}
    static GameHarness::Options options() {
        GameHarness::Options o;
        o.launch = false;
        return o;
    }
    void SetUp() override {
        // The harness was built with launch off, so the design size and the first scene have to be
        // set here, before the first frame.
        h.director().setDesignResolutionSize({1024, 768});
        h.director().runWithScene(TestLayer::scene());
        h.tick();
        layer = h.layer<TestLayer>();
        // A fatal failure in SetUp skips the test body, so no test runs with a null layer.
        ASSERT_NE(layer, nullptr);
    }
    GameHarness h;
    TestLayer* layer = nullptr;
};

TEST_F(KitTest, FishDrawTheirSwimTimesInTableOrder) {
    // Fish 1, 3, 4 and 5 draw; fish 2 swims a fixed 26 s.
    engine::Random unscripted = h.random();
    // The copy above was taken before scripting, so it still holds the generator state that four
    // scripted draws must leave untouched.
    h.random().script({5, 15, 2, 8});
    const auto fishes = addFishes(*layer, standardFishTable(), 0.7f, 0.7f);
    // Four draws: the script used up and the generator where it was.
    EXPECT_EQ(h.random().scriptedLeft(), 0u);
    // Draws from a copy, so the comparison itself does not move the harness's generator on.
    EXPECT_EQ(engine::Random(h.random()).next(), unscripted.next());
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(fishes[i]->getImageName(), "fish_" + std::to_string(i + 1) + ".png");
        EXPECT_EQ(fishes[i]->isFlippedX(), i == 4);
        EXPECT_EQ(fishes[i]->getPosition(), standardFishTable()[i].startDesign);
        EXPECT_FLOAT_EQ(fishes[i]->getScaleY(), 0.7f);
    }

    const double t = 5.0;
    h.advance(t);
    // The scripted draws show up here: 5 became 15 s, 15 became 25 s, 2 became 22 s and 8 became
    // 18 s; the 26 s of fish 2 took no draw.
    const struct { float seconds; } swim[] = {{15}, {26}, {25}, {22}, {18}};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i + 1);
        const FishRow& row = standardFishTable()[i];
        // Share of the swim done by now: for fish 1 it is 4.999 / 15, about a third of the way
        // from lineFrom to lineTo.
        const float f = static_cast<float>((t - 0.001) / swim[i].seconds);
        EXPECT_NEAR(fishes[i]->getPositionX(), row.lineFrom.x + (row.lineTo.x - row.lineFrom.x) * f, 1.5f);
        EXPECT_NEAR(fishes[i]->getPositionY(), row.lineFrom.y, 1e-3);
    }
    // Fish 4 pulses on top of its swim: halfway to 0.95 after 1.25 s of each leg.
    EXPECT_NEAR(fishes[3]->getScaleX(), 1.f, 1e-3);
}

TEST_F(KitTest, PraisePicksOneOfSevenAndCutsThePreviousOne) {
    const char* sounds[] = {"amazing.mp3", "bravo.mp3",    "excellent.mp3", "fantastic.mp3",
                            "perfect.mp3", "verygood.mp3", "thankyou.mp3"};
    unsigned praise = 0;
    // Nine draws for seven sounds: 7 and 8 wrap round to the first two, so a draw of 8 gives
    // bravo.mp3.
    for (uint32_t r = 0; r < 9; ++r) {
        h.audio().clear();
        h.random().scriptOne(r);
        // PlaySound stores the new id in praise, so the old one is kept to check what was stopped.
        // On the first pass that is 0, and the stop call is made all the same.
        const unsigned previous = praise;
        const unsigned id = PlaySound(praise);
        EXPECT_EQ(id, praise);
        const auto& calls = h.audio().calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].what, "stopEffect");
        EXPECT_EQ(calls[0].id, previous);
        EXPECT_EQ(calls[1].file, sounds[r % 7]);
        EXPECT_FALSE(calls[1].loop);
    }
}

TEST_F(KitTest, BurstSoundsAndStaysInTheLayer) {
    completionBurst(*layer, {300, 200}, 1.f, 1.5f);
    EXPECT_EQ(h.audio().countPlays("Particle.mp3"), 1u);
    engine::ParticleSystem* burst = nullptr;
    for (auto* c : layer->getChildren())
        if (auto* p = dynamic_cast<engine::ParticleSystem*>(c)) burst = p;
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->getLocalZOrder(), 100);
    EXPECT_EQ(burst->getPosition(), engine::Vec2(300, 200));
    EXPECT_FLOAT_EQ(burst->getScaleY(), 1.5f);
    // The burst is not removed when it has played out; after ten seconds it is still a child of
    // the layer.
    h.advance(10);
    EXPECT_EQ(burst->getParent(), layer);
}

TEST_F(KitTest, HandHintWobblesAroundItsOwnStartPoint) {
    // One leg ends at start + amplitude and the next at start - amplitude. The second case goes to
    // 425 after 0.3 s and to 375 after 0.6 s.
    const struct { float amplitude, leg; } cases[] = {{10.f, 0.5f}, {25.f, 0.3f}};
    for (const auto& c : cases) {
        auto* hand = layer->addChild(engine::Sprite::create("indication.png"));
        // Hidden first, to show that the helper itself makes the hand visible.
        hand->setVisible(false);
        handHintWobble(*hand, {400, 300}, c.amplitude, c.leg);
        EXPECT_TRUE(hand->isVisible());
        h.advance(c.leg);
        EXPECT_NEAR(hand->getPositionX(), 400 + c.amplitude, 1e-3);
        h.advance(c.leg);
        EXPECT_NEAR(hand->getPositionX(), 400 - c.amplitude, 1e-3);
        EXPECT_NEAR(hand->getPositionY(), 300, 1e-3);
        layer->removeChild(hand);
    }
}

TEST_F(KitTest, TouchesConvertThroughTheSqueezedLayer) {
    // The squeeze works around the middle, x = 512, so a touch at the left edge maps to 512 - 512
    // / 0.85 = -90.35 in the layer, outside its unsqueezed width. View y runs down and GL y up,
    // hence 768 becoming 0.
    layer->setScaleX(0.85f);
    const struct {
        engine::Vec2 view, gl, node;
    } cases[] = {
        {{512, 384}, {512, 384}, {512, 384}},
        {{0, 768}, {0, 0}, {-90.35f, 0}},
        {{1024, 0}, {1024, 768}, {1114.35f, 768}},
    };
    for (const auto& c : cases) {
        // The second touch at (1, 1) is a decoy: both conversions must read the first touch of the
        // set.
        const std::vector<engine::Touch> set{{7, c.view, c.view, c.view}, {8, {1, 1}, {1, 1}, {1, 1}}};
        const engine::Vec2 gl = touchToGL(set);
        const engine::Vec2 node = touchToNode(*layer, set);
        EXPECT_NEAR(gl.x, c.gl.x, 1e-2);
        EXPECT_NEAR(gl.y, c.gl.y, 1e-2);
        EXPECT_NEAR(node.x, c.node.x, 1e-2);
        EXPECT_NEAR(node.y, c.node.y, 1e-2);
    }
}

TEST_F(KitTest, ActivityBackKeyDropsTheWholeStackForTheLevelSelection) {
    h.director().pushScene(&TestLayer::scene);
    h.tick();
    ASSERT_EQ(h.director().sceneStackDepth(), 2u);
    h.audio().clear();
    h.backKey();
    h.backKey();  // a quick second press: the layer no longer listens
    const auto& calls = h.audio().calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].what, "stopAllEffects");
    EXPECT_EQ(calls[1].file, "Button.mp3");
    // The change takes effect with the next frame, directly and without a transition.
    h.tick();
    EXPECT_NE(h.layer<Level_Screen>(), nullptr);
    EXPECT_EQ(h.director().sceneStackDepth(), 1u);
    EXPECT_FALSE(h.director().isTransitioning());
}

TEST_F(KitTest, BackKeyRefusedByAPendingPushStillWorksAfterThePop) {
    ASSERT_TRUE(h.director().pushScene(&TestLayer::scene));
    h.backKey();  // same frame: the push is pending, the level selection refused
    // The layer may stop listening only once its scene change is accepted. If it did so on a
    // refusal, it would be deaf to the back key after the pop below.
    EXPECT_TRUE(layer->isKeypadEnabled());
    h.tick();
    ASSERT_EQ(h.director().sceneStackDepth(), 2u);
    ASSERT_TRUE(h.director().popScene());
    h.tick();
    // The pop brings back the same layer object and not a new one, so its keypad state carried
    // over.
    ASSERT_EQ(h.layer<TestLayer>(), layer);
    h.backKey();
    h.tick();
    EXPECT_NE(h.layer<Level_Screen>(), nullptr);
}

}  // namespace
