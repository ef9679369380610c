// The pencil palette: colours, picking, the pulse, and the list inside the
// squeezed book.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "playarea_rig.hpp"

using engine::Vec2;

TEST(PlayareaPalette, NinetyNinePencilsTaggedAndTintedBelow255) {
    // The very first three draws are the first pencil's: 255 and 509 wrap to 0 and 254.
    PlayareaRig rig(true, [](GameHarness& h) { h.random().script({255u, 509u, 254u}); });
    Playarea* book = rig.book;
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->pencils.size(), 99u);
    EXPECT_EQ(book->pencils[0]->getColor(), (engine::Color3B{0, 254, 254}));
    std::set<int> tags;
    std::set<uint32_t> colours;
    for (size_t i = 0; i < book->pencils.size(); ++i) {
        const engine::Sprite* p = book->pencils[i];
        EXPECT_EQ(p->getTag(), 10001 + static_cast<int>(i));
        tags.insert(p->getTag());
        const engine::Color3B c = p->getColor();
        EXPECT_TRUE(c.r != 255 && c.g != 255 && c.b != 255) << i;
        colours.insert(c.r << 16 | c.g << 8 | c.b);
        EXPECT_EQ(p->getImageName(), "Pencil2.png");
        ASSERT_EQ(p->getChildrenCount(), 1u);
        const auto* overlay = dynamic_cast<const engine::Sprite*>(p->getChildren()[0]);
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->getImageName(), "Pencil1.png");
        EXPECT_EQ(overlay->getColor(), engine::Color3B::white());
        EXPECT_EQ(overlay->getPosition(), Vec2(55.f, 22.f));
        EXPECT_EQ(p->getScaleX(), 1.f);
    }
    EXPECT_EQ(tags.size(), 99u);
    EXPECT_GT(colours.size(), 90u);
}

TEST(PlayareaPalette, TheFirstPencilSitsAtTheTopOfTheListAndADragUpBringsLaterOnes) {
    PlayareaRig rig;
    const Vec2 first = rig.pencilCentre(0);
    EXPECT_NEAR(first.x, 1080.f, 1e-3f);
    EXPECT_NEAR(first.y, 680.f - 22.f, 1e-3f);
    rig.harness.drag(rig.at(1050, 300), rig.at(1050, 500), 4);
    rig.harness.tick(120);
    EXPECT_GT(rig.book->pencilList->getContentOffset().y, 200.f);
    EXPECT_GT(rig.pencilCentre(5).y, 680.f - 22.f);
}

TEST(PlayareaPalette, APickNearTheListsLeftEdgeTakesThatPencilsColour) {
    PlayareaRig rig;
    // Layer x 1030 shows at screen x ~952, left of where a scene-space test would
    // let the list answer (955).
    const Vec2 touch = rig.at(1030.f, rig.pencilCentre(2).y);
    ASSERT_LT(touch.x, 955.f);
    testing::internal::CaptureStdout();
    rig.harness.tap(touch);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "scrollTouchHandler 3\n");
    EXPECT_EQ(rig.book->brush->getColor(), rig.book->pencils[2]->getColor());
    EXPECT_EQ(rig.harness.audio().countPlays("Button_Effect.mp3"), 1u);
}

TEST(PlayareaPalette, OnlyThePickedPencilPulsesAndAPickAfterTheEraserPaintsAtTheSameScale) {
    PlayareaRig rig;
    Playarea& book = *rig.book;
    book.scrollTouchHandler(book.pencils[1]);
    EXPECT_EQ(book.pencils[1]->numberOfRunningActions(), 1u);
    rig.harness.advance(0.3);
    EXPECT_NEAR(book.pencils[1]->getScale(), 0.9f, 1e-3f);

    book.brush->setBlendFunc(engine::BlendFunc::erase());
    book.brush->setScale(1.f);
    book.scrollTouchHandler(book.pencils[4]);
    EXPECT_EQ(book.pencils[1]->numberOfRunningActions(), 0u);
    EXPECT_EQ(book.pencils[1]->getScale(), 1.f);
    EXPECT_EQ(book.pencils[4]->numberOfRunningActions(), 1u);
    size_t pulsing = 0;
    for (auto* p : book.pencils) pulsing += p->numberOfRunningActions();
    EXPECT_EQ(pulsing, 1u);
    EXPECT_EQ(book.brush->getBlendFunc(), engine::BlendFunc::premultiplied());
    EXPECT_EQ(book.brush->getScale(), 1.f);
    EXPECT_EQ(book.brush->getColor(), book.pencils[4]->getColor());
    // The pulse keeps going: 0.9 and back to 1 every 0.6 s.
    rig.harness.advance(0.6);
    EXPECT_NEAR(book.pencils[4]->getScale(), 1.f, 1e-3f);
    EXPECT_EQ(book.pencils[4]->numberOfRunningActions(), 1u);
}

TEST(PlayareaPalette, ADragOnTheListScrollsAndPaintsAndOnlyAShortTouchPicks) {
    struct Case {
        float dy;
        bool picks;
    };
    for (const Case& c : {Case{4.9f, true}, Case{5.f, false}, Case{120.f, false}}) {
        SCOPED_TRACE(c.dy);
        PlayareaRig rig;
        const Vec2 from{1060.f, rig.pencilCentre(3).y - 2.f};
        testing::internal::CaptureStdout();
        rig.harness.drag(rig.at(from), rig.at(from.x, from.y + c.dy), 1);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(!out.empty(), c.picks) << out;
        EXPECT_EQ(rig.book->brush->getColor() == rig.book->pencils[3]->getColor(), c.picks);
        EXPECT_NEAR(rig.book->pencilList->getContentOffset().y, c.dy, 1e-3f);
        EXPECT_EQ(rig.paint().drawsSinceClear(), static_cast<uint64_t>(c.dy) + 1u);
    }
}

// The list belongs to the finger that started scrolling it, until that finger
// lifts: another finger meanwhile neither scrolls it nor picks a pencil. A
// finger painting on the page holds nothing of the list, so another one
// scrolls it and picks from it as a finger alone would. Every finger paints
// (over the list too) and presses the button it lifts on.
TEST(PlayareaPalette, TheListBelongsToTheFingerThatScrollsItAndEveryFingerPaints) {
    enum First { PaintsOnThePage, ScrollsTheList };
    for (First first : {PaintsOnThePage, ScrollsTheList}) {
        SCOPED_TRACE(first == PaintsOnThePage ? "paints on the page" : "scrolls the list");
        const bool listFree = first == PaintsOnThePage;
        PlayareaRig rig;
        Playarea& book = *rig.book;
        GameHarness& h = rig.harness;
        const Vec2 onList{1060.f, rig.pencilCentre(3).y};
        const Vec2 onPage{400.f, 400.f};
        const Vec2 start = listFree ? onPage : onList;
        const Vec2 other = listFree ? onList : onPage;
        h.touchDown(rig.at(start), 0);
        h.touchMove(rig.at(start.x, start.y + 20.5f), 0);
        const float offset = book.pencilList->getContentOffset().y;
        EXPECT_NEAR(offset, listFree ? 0.f : 20.5f, 1e-3f);
        EXPECT_EQ(rig.paint().drawsSinceClear(), 21u);

        testing::internal::CaptureStdout();
        h.touchDown(rig.at(other), 1);
        h.touchMove(rig.at(other.x, other.y + 60.5f), 1);
        EXPECT_NEAR(book.pencilList->getContentOffset().y, listFree ? 60.5f : offset, 1e-3f);
        h.touchMove(rig.at(other), 1);
        // Back where it began: a click, on the list a pencil's.
        h.touchUp(rig.at(other), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), listFree ? "scrollTouchHandler 4\n" : "");
        EXPECT_NEAR(book.pencilList->getContentOffset().y, offset, 1e-3f);
        EXPECT_EQ(rig.paint().drawsSinceClear(), 21u + 61u + 61u) << "the second finger paints";
        EXPECT_FALSE(isScrool) << "its end, like any";
        h.touchDown(rig.at(book.resetButton->getPosition()), 1);
        h.touchUp(rig.at(book.resetButton->getPosition()), 1);
        EXPECT_EQ(rig.paint().drawsSinceClear(), 0u) << "its lift on reset clears the page";
        EXPECT_EQ(h.audio().countPlays("Button_Effect.mp3"), listFree ? 2u : 1u);

        // The first finger goes on as before.
        h.touchMove(rig.at(start.x, start.y + 31.f), 0);
        EXPECT_TRUE(isScrool);
        EXPECT_EQ(rig.paint().drawsSinceClear(), 11u);
        EXPECT_NEAR(book.pencilList->getContentOffset().y, listFree ? 0.f : 31.f, 1e-3f);
        h.touchUp(rig.at(start.x, start.y + 31.f), 0);
        EXPECT_FALSE(isScrool);
    }
}

TEST(PlayareaPalette, TheWheelOverTheListScrollsItAsADragUpWouldAndPaintsNothing) {
    struct Case {
        const char* where;
        bool onList;
        float notches, offset;
    };
    for (const Case& c : {Case{"the list", true, -2.f, 80.f}, Case{"the picture", false, -2.f, 0.f}}) {
        SCOPED_TRACE(c.where);
        PlayareaRig rig;
        const Vec2 at = c.onList ? rig.at(rig.pencilCentre(3)) : rig.at(512.f, 384.f);
        testing::internal::CaptureStdout();
        rig.harness.director().dispatchMouseWheel(at, {0.f, c.notches});
        rig.harness.tick(90);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a notch picks no pencil";
        EXPECT_NEAR(rig.book->pencilList->getContentOffset().y, c.offset, 1e-3f);
        EXPECT_EQ(rig.paint().drawsSinceClear(), 0u);
        EXPECT_FALSE(isScrool);
    }
}

TEST(PlayareaPalette, TheListsScrollBarShowsInsideTheWindow) {
    PlayareaRig rig;
    rig.harness.touchDown(rig.at(rig.pencilCentre(3)));
    rig.harness.tick();  // the frame places the bar along the list before it is drawn
    const engine::NineSliceSprite* bar = rig.book->pencilList->scrollBar;
    ASSERT_NE(bar, nullptr);
    // The bar's box in scene points, its corners carried through the squeezed layer.
    const engine::Rect box = bar->boundingBox();
    const engine::Node* view = bar->getParent();
    const Vec2 a = view->convertToWorldSpace({box.getMinX(), box.getMinY()});
    const Vec2 b = view->convertToWorldSpace({box.getMaxX(), box.getMaxY()});
    const engine::Size win = rig.harness.director().getWinSize();
    EXPECT_GE(a.x, 0.f);
    EXPECT_LE(b.x, win.width);
    EXPECT_GE(a.y, 0.f);
    EXPECT_LE(b.y, win.height);
    // At the list's right edge as it shows: the window's.
    EXPECT_GT(b.x, win.width - 12.f);
    rig.harness.touchUp(rig.at(rig.pencilCentre(3)));
}
