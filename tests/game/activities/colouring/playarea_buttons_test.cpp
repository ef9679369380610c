// The book's layout and its tool buttons, fired where a touch ends.
#include <gtest/gtest.h>

#include <string>

#include "game/kit/setting_pannel.hpp"
#include "playarea_rig.hpp"

using engine::Vec2;

// Children that share a z-order are told apart by their place in the list, so the paint stays over
// the page and under the frame only while they are added in this sequence.
TEST(PlayareaButtons, LayoutLayersThePaintBetweenThePageAndTheFrame) {
    PlayareaRig rig;
    Playarea& b = *rig.book;
    const auto kids = b.getChildren();
    const std::vector<engine::Node*> order = {
        b.pageBox,     b.canvas,         b.bookFrame,      b.leftPanel,      b.rightPanel,
        b.picture,     b.sizeButtons[0], b.sizeButtons[1], b.sizeButtons[2], b.eraserButton,
        b.resetButton, b.pictureButton,  b.pencilList};
    // More children than these are allowed, such as the settings panel; the check also keeps the
    // indexing below in range.
    ASSERT_GE(kids.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(kids[i], order[i]) << i;
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(order[i]->getLocalZOrder(), 0);
    for (size_t i = 6; i < 12; ++i) EXPECT_EQ(order[i]->getLocalZOrder(), 10);
    ASSERT_NE(b.settingPanel, nullptr);
    EXPECT_EQ(b.settingPanel->getLocalZOrder(), 1000);

    // The wide-screen branch: layer squeezed, page and frame stretched back.
    EXPECT_FLOAT_EQ(b.getScaleX(), 0.85f);
    EXPECT_FLOAT_EQ(b.bookFrame->getScaleX(), 1.25f);
    EXPECT_FLOAT_EQ(b.pageBox->getScaleX(), 1.25f);
    EXPECT_FLOAT_EQ(b.picture->getScaleX(), 1.f);
    EXPECT_EQ(b.leftPanel->getPosition(), Vec2(62.743507f - 100.f, 399.88855f));
    EXPECT_EQ(b.rightPanel->getPosition(), Vec2(1060.f, 399.88855f));
    EXPECT_EQ(b.pencilList->getPosition(), Vec2(1080.f, 400.f));
    // Centred on y 400 and 560 high, the list reaches up to y 680.
    EXPECT_EQ(b.pencilList->getViewSize(), engine::Size(250.f, 560.f));
    EXPECT_EQ(b.canvas->getPosition(), Vec2(512.f, 384.f));
    EXPECT_EQ(b.picture->getImageName(), "colorBook_IMG_1.png");
    EXPECT_EQ(b.brush->getColor(), (engine::Color3B{255, 0, 0}));
    EXPECT_EQ(b.brush->getScale(), 1.f);
    EXPECT_EQ(rig.harness.audio().countPlays("DrwingViewVocal.mp3"), 1u);
}

// The index wraps after ten: press 9 shows drawing 10 and press 10 returns to drawing 1.
TEST(PlayareaButtons, TenDrawingPressesCycleTwoToTenThenOneAndEachClearsTheCanvas) {
    PlayareaRig rig;
    Playarea& b = *rig.book;
    for (int press = 1; press <= 10; ++press) {
        // Puts paint on the canvas before every press, so the zero after it can only come from the
        // button. The stroke ends on the page and therefore presses nothing itself.
        rig.harness.drag(rig.at(300, 300), rig.at(340, 320), 2);
        ASSERT_GT(rig.paint().drawsSinceClear(), 0u);
        rig.harness.tap(rig.at(b.pictureButton->getPosition()));
        const int expected = press == 10 ? 1 : press + 1;
        EXPECT_EQ(b.pictureIndex, expected);
        EXPECT_EQ(b.picture->getImageName(), "colorBook_IMG_" + std::to_string(expected) + ".png");
        EXPECT_EQ(rig.paint().drawsSinceClear(), 0u) << "press " << press;
        rig.harness.advance(0.5);  // let the pulse finish
    }
    // One sound for each press and none for the ten strokes.
    EXPECT_EQ(rig.harness.audio().countPlays("Button_Effect.mp3"), 10u);
}

// One book goes through all the cases, so each starts from the brush the last one left. The eraser
// after the 0.5 size has to give 1, which multiplying the scales would not, and each size button
// has to undo the erasing blend.
TEST(PlayareaButtons, SizeButtonsAndTheEraserSetAbsoluteScalesAndBlends) {
    struct Case {
        int button;  // 0..2 size buttons, 3 eraser
        float scale;
        engine::BlendFunc blend;
    };
    PlayareaRig rig;
    Playarea& b = *rig.book;
    for (const Case& c :
         {Case{0, 0.5f, engine::BlendFunc::premultiplied()}, Case{3, 1.f, engine::BlendFunc::erase()},
          Case{1, 0.75f, engine::BlendFunc::premultiplied()}, Case{3, 1.f, engine::BlendFunc::erase()},
          Case{2, 1.f, engine::BlendFunc::premultiplied()}}) {
        SCOPED_TRACE(c.button);
        engine::Sprite* button = c.button < 3 ? b.sizeButtons[static_cast<size_t>(c.button)] : b.eraserButton;
        // Fires where the touch ends, wherever it began.
        rig.harness.drag(rig.at(500, 400), rig.at(button->getPosition()), 3);
        EXPECT_EQ(b.brush->getScale(), c.scale);
        EXPECT_EQ(b.brush->getBlendFunc(), c.blend);
        // The press has started one pulse: 0.2 s down to 0.8 and 0.2 s back to 1, followed by the
        // two advances below.
        EXPECT_EQ(button->numberOfRunningActions(), 1u);
        rig.harness.advance(0.2);
        EXPECT_NEAR(button->getScaleX(), 0.8f, 1e-3f);
        rig.harness.advance(0.2);
        EXPECT_NEAR(button->getScaleX(), 1.f, 1e-3f);
    }
}

// Unlike the drawing button, which also clears the canvas, this one must leave the picture as it
// was.
TEST(PlayareaButtons, ResetClearsTheCanvasAndKeepsTheDrawing) {
    PlayareaRig rig;
    Playarea& b = *rig.book;
    rig.harness.drag(rig.at(300, 300), rig.at(340, 320), 2);
    ASSERT_GT(rig.paint().drawsSinceClear(), 0u);
    rig.harness.tap(rig.at(b.resetButton->getPosition()));
    EXPECT_EQ(rig.paint().drawsSinceClear(), 0u);
    EXPECT_EQ(b.picture->getImageName(), "colorBook_IMG_1.png");
}

// The counterpart of the drag that ends on a button: where the touch began does not matter, so
// starting on reset neither presses it nor keeps the stroke from painting.
TEST(PlayareaButtons, ATouchEndingOutsideEveryButtonFiresNone) {
    PlayareaRig rig;
    Playarea& b = *rig.book;
    // Begins on the reset button, ends on the page.
    rig.harness.drag(rig.at(b.resetButton->getPosition()), rig.at(400, 400), 3);
    EXPECT_EQ(rig.harness.audio().countPlays("Button_Effect.mp3"), 0u);
    EXPECT_GT(rig.paint().drawsSinceClear(), 0u);
    // Scale and blend still have their starting values, so no size button or eraser was pressed
    // along the way.
    EXPECT_EQ(b.brush->getScale(), 1.f);
    EXPECT_EQ(b.brush->getBlendFunc(), engine::BlendFunc::premultiplied());
}

TEST(PlayareaButtons, BackKeyLeavesForTheLevelSelection) {
    PlayareaRig rig;
    rig.harness.backKey();
    // Checked before any frame runs, so the sound belongs to the key press itself and not to the
    // scene change.
    EXPECT_EQ(rig.harness.audio().countPlays("Button.mp3"), 1u);
    rig.harness.tick();
    // One frame is enough for the book to be gone; the rig's pointer to it must not be used from
    // here on.
    EXPECT_EQ(rig.harness.layer<Playarea>(), nullptr);
}
