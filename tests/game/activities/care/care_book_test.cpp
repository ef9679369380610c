// The care activity's tattoo book: the book, the tattoo and colour pages, the
// panel's button and the end through the end panel.
#include <gtest/gtest.h>

#include <string>

#include "care_rig.hpp"

using engine::Vec2;

namespace {

constexpr double kFrame = CareRig::kFrame;

TEST(CareBook, TheBookOpensThePanelOnlyAtItsStep) {
    CareRig rig;
    Care_View& c = *rig.care;
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        ASSERT_NO_FATAL_FAILURE(rig.playTo(step));
        const size_t buttons = rig.g.audio().countPlays("Button.mp3");
        rig.g.tap(rig.on(*c.bookThumb));
        EXPECT_EQ(rig.g.audio().countPlays("Button.mp3"), buttons);
        EXPECT_EQ(c.currentStep, step);
        EXPECT_EQ(c.choicePanel->numberOfRunningActions(), 0u);
    }
    ASSERT_NO_FATAL_FAILURE(rig.playTo(4));
    rig.g.advance(0.5);
    ASSERT_TRUE(c.handHint->isVisible());
    rig.g.tap(rig.on(*c.bookThumb));
    EXPECT_EQ(c.currentStep, 5);
    EXPECT_FALSE(c.handHint->isVisible());
    const size_t buttons = rig.g.audio().countPlays("Button.mp3");
    rig.g.tap(rig.on(*c.bookThumb));
    EXPECT_EQ(rig.g.audio().countPlays("Button.mp3"), buttons) << "a second tap does nothing";

    // The panel slides in from 0.5 s to 1.5 s; the tattoos grow from 1.5 s to 1.8 s
    // and cannot be chosen before.
    rig.g.advance(0.5);
    EXPECT_FLOAT_EQ(c.choicePanel->getPositionY(), 1600.f);
    rig.g.advance(1.0);
    EXPECT_FLOAT_EQ(c.choicePanel->getPositionY(), 600.f);
    EXPECT_FLOAT_EQ(c.choicePanel->getPositionX(), 512.f);
    rig.g.advance(0.2);
    rig.g.tap(rig.on(*c.tattooThumbs[3]));
    EXPECT_FALSE(c.tattoo->isVisible()) << "still growing";
    rig.g.advance(0.1 + kFrame);
    rig.g.tap(rig.on(*c.tattooThumbs[3]));
    EXPECT_TRUE(c.tattoo->isVisible());
    EXPECT_FALSE(c.handHint->isVisible());
}

TEST(CareBook, EachTattooAndEachColourOfTheTable) {
    const engine::Color3B colours[] = {
        {255, 255, 0}, {0, 255, 0}, {255, 0, 0}, {255, 82, 179}, {37, 171, 255}};
    CareRig rig;
    Care_View& c = *rig.care;
    ASSERT_NO_FATAL_FAILURE(rig.playTo(5));
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(testing::Message() << "tattoo " << i);
        const size_t bursts = rig.bursts().size();
        rig.g.tap(rig.on(*c.tattooThumbs[size_t(i)]));
        EXPECT_EQ(c.tattoo->getImageName(), "CareView_Tatto" + std::to_string(i) + ".png");
        EXPECT_TRUE(c.tattoo->isVisible());
        EXPECT_EQ(c.panelButton->getTag(), Care_View::kButtonShowsColours);
        EXPECT_EQ(c.currentStep, 5);
        ASSERT_EQ(rig.bursts().size(), bursts + 1);
        EXPECT_EQ(rig.bursts().back()->getPosition(), Vec2(355.f, 390.f));
        // Its own press bounce keeps it from being chosen again for 0.4 s.
        rig.g.tap(rig.on(*c.tattooThumbs[size_t(i)]));
        EXPECT_EQ(rig.bursts().size(), bursts + 1);
        rig.g.advance(0.4);
        EXPECT_FLOAT_EQ(c.panelButton->getScaleX(), 1.f);
    }
    ASSERT_NO_FATAL_FAILURE(rig.playToColours(2));
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(testing::Message() << "colour " << i);
        const size_t bursts = rig.bursts().size();
        rig.g.tap(rig.on(*c.sprayThumbs[size_t(i)]));
        EXPECT_EQ(c.tattoo->getColor(), colours[i - 1]);
        EXPECT_EQ(c.panelButton->getTag(), Care_View::kButtonCloses);
        EXPECT_EQ(rig.bursts().size(), bursts + 1);
        EXPECT_EQ(c.currentStep, 5);
        rig.g.advance(0.4);
    }
    // The colour page recolours the tattoo chosen last; the tattoos are away.
    EXPECT_EQ(c.tattoo->getImageName(), "CareView_Tatto2.png");
    for (int i = 1; i <= 5; ++i) EXPECT_FLOAT_EQ(c.tattooThumbs[size_t(i)]->getScaleX(), 0.f);
}

TEST(CareBook, TheButtonTurnsToTheColoursAndTheClosingPressWorksOnce) {
    CareRig rig;
    Care_View& c = *rig.care;
    ASSERT_NO_FATAL_FAILURE(rig.playTo(5));
    rig.g.tap(rig.on(*c.tattooThumbs[4]));
    rig.g.advance(0.4);
    // Tag 1: the tattoos shrink and the colours grow after them.
    rig.g.tap(rig.on(*c.panelButton));
    rig.g.advance(0.3);
    EXPECT_FLOAT_EQ(c.tattooThumbs[1]->getScaleX(), 0.f);
    EXPECT_NEAR(c.sprayThumbs[1]->getScaleX(), 0.f, 1e-3f);
    rig.g.advance(0.3);
    EXPECT_FLOAT_EQ(c.sprayThumbs[1]->getScaleX(), 1.f);
    // Again before a colour: the same page once more.
    rig.g.tap(rig.on(*c.panelButton));
    EXPECT_EQ(c.sprayThumbs[1]->numberOfRunningActions(), 1u);
    rig.g.advance(0.6);
    EXPECT_EQ(c.currentStep, 5);

    rig.g.tap(rig.on(*c.sprayThumbs[5]));
    rig.g.advance(0.4);
    auto& audio = rig.g.audio();
    const size_t buttons = audio.countPlays("Button.mp3");
    const Vec2 button = rig.on(*c.panelButton);
    rig.g.tap(button);
    const double pressed = rig.g.time();
    EXPECT_EQ(c.currentStep, 6);
    // During its bounce and once it has shrunk to nothing it takes no press.
    rig.g.advance(0.2);
    rig.g.tap(button);
    rig.g.advance(0.3);
    EXPECT_FLOAT_EQ(c.panelButton->getScaleX(), 0.f);
    rig.g.tap(button);
    rig.g.tap(rig.at(c.panelButton->getPosition()));
    EXPECT_EQ(audio.countPlays("Button.mp3"), buttons + 1);
    EXPECT_EQ(c.currentStep, 6);

    // The panel is away 1.5 s after the press, and that is the end.
    ASSERT_GE(rig.until([&] { return audio.countPlays("thankyou.mp3") > 0; }, 3.0), 0.0);
    EXPECT_NEAR(rig.g.time() - pressed, 1.5, kFrame);
    EXPECT_FLOAT_EQ(c.choicePanel->getPositionY(), 1500.f);
    EXPECT_EQ(c.settingPanel->isOpen, 1);
    EXPECT_EQ(c.settingPanel->levelItem->numberOfRunningActions(), 2u) << "hop-out and pulse";
    rig.g.advance(3.0);
    EXPECT_EQ(audio.countPlays("thankyou.mp3"), 1u);
    EXPECT_EQ(c.settingPanel->levelItem->numberOfRunningActions(), 1u) << "one pulse";
}

TEST(CareBook, ThumbsAndButtonShrunkToNothingTakeNoTouchEvenOnTheirOwnPoint) {
    // Unsqueezed, so a touch can land exactly on a sprite's position.
    CareRig rig([](GameHarness&) { isIphone5 = false; });
    Care_View& c = *rig.care;
    ASSERT_FLOAT_EQ(c.getScaleX(), 1.f);
    auto tapExactly = [&](const engine::Sprite& s) {
        const Vec2 p = rig.at(s.getPosition());
        ASSERT_EQ(c.convertToNodeSpace(rig.g.director().convertToGL(p)), s.getPosition());
        rig.g.tap(p);
    };
    for (int i = 1; i <= 5; ++i) {
        tapExactly(*c.tattooThumbs[size_t(i)]);
        tapExactly(*c.sprayThumbs[size_t(i)]);
    }
    tapExactly(*c.panelButton);
    EXPECT_TRUE(rig.bursts().empty());
    EXPECT_EQ(c.currentStep, 1);
    EXPECT_FALSE(c.tattoo->isVisible());
    EXPECT_EQ(rig.g.audio().countPlays("Button.mp3"), 0u);
    EXPECT_EQ(c.panelButton->numberOfRunningActions(), 0u);
    isIphone5 = true;
}

}  // namespace
