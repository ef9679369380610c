// The scroll view on the engine alone: a scene holding a plain layer that holds
// the view, driven by its touch handlers and by whole frames.
#include "game/kit/ve_scroll_view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/file_utils.hpp"
#include "engine/base/log.hpp"
#include "engine/core/context.hpp"
#include "engine/core/director.hpp"
#include "engine/render/render_sink.hpp"
#include "engine/scene/layer.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/sprite.hpp"

using engine::Size;
using engine::Vec2;

namespace {

constexpr float kWinH = 768.f;

class ClickRecorder : public engine::Node {
public:
    void onClick(engine::Node* cell) { clicked.push_back(cell); }
    std::vector<engine::Node*> clicked;
};

struct ListShape {
    int type = VEScrollView::kVertical;
    int cells = 10;
    float cellLength = 44.f;
    Size view{150.f, 400.f};
    const char* image = nullptr;  // sprite cells of this image instead of bare nodes
};

class ScrollRig {
public:
    explicit ScrollRig(const ListShape& shape = {}) : scope_(context_) {
        context_.log().setEcho(false);
        context_.files().addSearchPath(std::string(TW_FIXTURE_DIR) + "/images");
        context_.director().setFrameSize({1024, 768});
        context_.director().setDesignResolutionSize({1024, 768});
        auto scene = engine::Scene::create();
        auto parent = engine::Layer::create();
        auto view = VEScrollView::create();
        view->setPosition(512.f, 384.f);
        view->setViewSize(shape.view);
        view->scrollType = shape.type;
        for (int i = 0; i < shape.cells; ++i) {
            std::unique_ptr<engine::Node> cell;
            if (shape.image) {
                cell = engine::Sprite::create(shape.image);
            } else {
                cell = engine::Node::create();
                cell->setContentSize(shape.type == VEScrollView::kHorizontal ? Size(shape.cellLength, 40.f)
                                                                             : Size(100.f, shape.cellLength));
            }
            cell->setTag(i);
            view->addCell(std::move(cell));
        }
        view->clickTarget = &clicks_;
        view->clickHandler = static_cast<VEScrollView::ClickHandler>(&ClickRecorder::onClick);
        parent_ = parent.get();
        view_ = parent->addChild(std::move(view));
        scene->addChild(std::move(parent));
        context_.director().runWithScene(std::move(scene));
        context_.director().tick();
    }

    VEScrollView& view() { return *view_; }
    engine::Layer& parent() { return *parent_; }
    engine::Log& log() { return context_.log(); }
    const std::vector<engine::Node*>& clicked() const { return clicks_.clicked; }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) context_.director().tick();
    }
    float offset() const {
        return view_->scrollType == VEScrollView::kHorizontal ? view_->getContentOffset().x
                                                              : view_->getContentOffset().y;
    }

    // Scene points (y up) into the view-coordinate touches the handlers take.
    static Vec2 toView(Vec2 scene) { return {scene.x, kWinH - scene.y}; }
    void down(Vec2 scene) {
        start_ = last_ = toView(scene);
        view_->onTouchBegan(touchAt(start_));
    }
    void move(Vec2 scene) {
        view_->onTouchMoved(touchAt(toView(scene)));
        last_ = toView(scene);
    }
    void up(Vec2 scene) { view_->onTouchEnded(touchAt(toView(scene))); }

private:
    engine::Touch touchAt(Vec2 viewPoint) const { return {0, viewPoint, last_, start_}; }

    engine::Context context_;
    engine::ContextScope scope_;
    ClickRecorder clicks_;
    engine::Layer* parent_ = nullptr;
    VEScrollView* view_ = nullptr;
    Vec2 start_, last_;
};

const Vec2 kCentre{512.f, 384.f};

class SinkRecorder : public engine::RenderSink {
public:
    void drawTriangles(const engine::Texture*, engine::BlendFunc, std::span<const engine::Vertex> v,
                       std::span<const uint16_t>) override {
        quads += v.size() / 4;
        if (depth == 0) ++unclipped;
    }
    void pushScissor(const engine::Rect& r) override {
        clips.push_back(r);
        ++depth;
    }
    void popScissor() override { --depth; }
    std::vector<engine::Rect> clips;
    size_t quads = 0;
    int depth = 0;
    int unclipped = 0;
};

}  // namespace

TEST(VEScrollView, PacksCellsFromTheTopOrTheLeftEdgeToEdge) {
    struct Case {
        int type;
        float firstCentre, secondCentre;
        Size extent;
    };
    for (const Case& c : {Case{VEScrollView::kVertical, 200.f - 22.f, 200.f - 66.f, {150.f, 440.f}},
                          Case{VEScrollView::kHorizontal, -75.f + 22.f, -75.f + 66.f, {440.f, 400.f}}}) {
        SCOPED_TRACE(c.type);
        ScrollRig rig({c.type, 10, 44.f, {150.f, 400.f}});
        const auto cells = rig.view().getAllCells();
        ASSERT_EQ(cells.size(), 10u);
        const auto along = [&](engine::Node* n) {
            return c.type == VEScrollView::kVertical ? n->getPositionY() : n->getPositionX();
        };
        const auto across = [&](engine::Node* n) {
            return c.type == VEScrollView::kVertical ? n->getPositionX() : n->getPositionY();
        };
        EXPECT_FLOAT_EQ(along(cells[0]), c.firstCentre);
        EXPECT_FLOAT_EQ(along(cells[1]), c.secondCentre);
        EXPECT_FLOAT_EQ(across(cells[0]), 0.f);
        EXPECT_EQ(rig.view().cellsExtent, c.extent);
    }
}

TEST(VEScrollView, CellsAddedTogetherLieWhereCellsAddedOneByOneDo) {
    engine::Context context;
    engine::ContextScope scope(context);
    context.log().setEcho(false);
    for (int type : {VEScrollView::kVertical, VEScrollView::kHorizontal}) {
        SCOPED_TRACE(type);
        auto oneByOne = VEScrollView::create(), together = VEScrollView::create();
        std::vector<std::unique_ptr<engine::Node>> cells;
        for (auto* view : {oneByOne.get(), together.get()}) {
            view->setViewSize({150.f, 560.f});
            view->scrollType = type;
        }
        // Cells of different lengths, some at another z (drawn out of order).
        for (int i = 0; i < 99; ++i) {
            for (int k = 0; k < 2; ++k) {
                auto cell = engine::Node::create();
                cell->setContentSize({20.f + float(i % 7), 30.f + float(i % 5)});
                cell->setTag(i);
                if (i == 50) cell->setLocalZOrder(1);
                if (k == 0)
                    oneByOne->addCell(std::move(cell));
                else
                    cells.push_back(std::move(cell));
            }
        }
        together->addCells(std::move(cells));
        const auto a = oneByOne->getAllCells(), b = together->getAllCells();
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i]->getPosition(), b[i]->getPosition()) << i;
            EXPECT_EQ(a[i]->getAnchorPoint(), b[i]->getAnchorPoint()) << i;
        }
        EXPECT_EQ(oneByOne->cellsExtent, together->cellsExtent);
    }
}

TEST(VEScrollView, ANewViewLogsItsUnsetTypeOnceAndItsFrameUpdateStopsForGood) {
    engine::Context context;
    engine::ContextScope scope(context);
    context.log().setEcho(false);
    auto scene = engine::Scene::create();
    auto* view = scene->addChild(VEScrollView::create());
    EXPECT_EQ(context.log().count("wrong scroll type"), 1u);
    context.director().runWithScene(std::move(scene));
    context.director().tick();
    const size_t afterFirstFrame = context.log().count("wrong scroll type");
    EXPECT_EQ(afterFirstFrame, 2u);
    // Setting the type afterwards does not bring the update back.
    view->scrollType = VEScrollView::kVertical;
    view->setContentOffset({0.f, -50.f});
    for (int i = 0; i < 10; ++i) context.director().tick();
    EXPECT_EQ(context.log().count("wrong scroll type"), afterFirstFrame);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -50.f);
}

// Both axes, 400 points long and 150 across. An offset past the start is
// negative in a column (content pulled down) and positive in a row (pulled
// right); the content follows the finger with the finger's sign on both.
struct Axis {
    const char* name;
    int type;
    Size view;
    float start;  // the sign of an offset past the start
    Vec2 along(float a) const {
        return type == VEScrollView::kVertical ? kCentre + Vec2(0.f, a) : kCentre + Vec2(a, 0.f);
    }
    Vec2 offset(float a) const { return type == VEScrollView::kVertical ? Vec2(0.f, a) : Vec2(a, 0.f); }
};
const Axis kAxes[] = {{"vertical", VEScrollView::kVertical, {150.f, 400.f}, -1.f},
                      {"horizontal", VEScrollView::kHorizontal, {400.f, 150.f}, 1.f}};

TEST(VEScrollView, DragPastEitherEndIsDampedByHowFarItIsPulled) {
    // Range 480: a step moves by f = 1 - 2*overscroll/400, where overscroll is
    // how far past an end the content was before the step.
    struct Step {
        float finger;
        float offset;
    };
    for (const Axis& ax : kAxes) {
        SCOPED_TRACE(ax.name);
        ScrollRig rig({ax.type, 20, 44.f, ax.view});
        const float s = ax.start;
        const auto drag = [&rig, &ax](std::initializer_list<Step> steps) {
            for (const Step& st : steps) {
                rig.move(ax.along(st.finger));
                EXPECT_FLOAT_EQ(rig.offset(), st.offset) << "finger at " << st.finger;
            }
        };
        rig.down(kCentre);
        drag({{s * 100.f, s * 100.f}, {s * 200.f, s * 150.f}, {s * 300.f, s * 175.f}});
        rig.up(ax.along(s * 300.f));
        rig.tick(120);
        ASSERT_EQ(rig.offset(), 0.f);

        // Back between the ends in the same drag, the last factor (0.5) stays.
        rig.down(kCentre);
        drag({{s * 100.f, s * 100.f}, {-s * 300.f, -s * 100.f}, {-s * 400.f, -s * 150.f}});
        // A new touch starts undamped.
        rig.up(ax.along(-s * 400.f));
        rig.down(kCentre);
        rig.move(ax.along(-s * 10.f));
        EXPECT_FLOAT_EQ(rig.offset(), -s * 160.f);
        rig.up(ax.along(-s * 10.f));

        // Past the far end (the range ends at 480) in the same way.
        rig.view().setContentOffset(ax.offset(-s * 480.f));
        rig.down(kCentre);
        drag({{-s * 100.f, -s * 580.f}, {-s * 200.f, -s * 630.f}});
    }
}

TEST(VEScrollView, PastAnEndItReturnsAFifthPerFrameAndSnapsWithinATenth) {
    struct Case {
        const char* name;
        int cells;
        float pulledTo;  // times the axis's start sign
        float rest;
    };
    // 20 cells of 44 in 400: range 480. 5 cells (220) fit: they ease back to 0.
    for (const Axis& ax : kAxes) {
        for (const Case& c : {Case{"past the start", 20, 80.f, 0.f}, Case{"past the end", 20, -560.f, -480.f},
                              Case{"cells that fit", 5, -60.f, 0.f}}) {
            SCOPED_TRACE(testing::Message() << ax.name << ", " << c.name);
            ScrollRig rig({ax.type, c.cells, 44.f, ax.view});
            const float rest = ax.start * c.rest;
            rig.view().setContentOffset(ax.offset(ax.start * c.pulledTo));
            int frames = 0;
            while (rig.offset() != rest && frames < 200) {
                const float before = rig.offset();
                rig.tick();
                ++frames;
                if (std::fabs(rest - before) < 0.1f) {
                    EXPECT_EQ(rig.offset(), rest);
                } else {
                    EXPECT_NEAR(rig.offset(), before + (rest - before) * 0.2f, 1e-3f);
                }
            }
            EXPECT_EQ(rig.offset(), rest);
            // 80 * 0.8^k < 0.1 first at k = 30; the snap is the frame after.
            EXPECT_GT(frames, 25);
            EXPECT_LT(frames, 45);
        }
    }
}

TEST(VEScrollView, ReleasedContentGlidesOnLosingAPointPerFrame) {
    struct Case {
        float lastStep;
        std::vector<float> perFrame;
    };
    for (const Axis& ax : kAxes) {
        for (const Case& c :
             {Case{5.f, {4.f, 3.f, 2.f, 1.f, 0.f, 0.f}}, Case{-4.f, {-3.f, -2.f, -1.f, 0.f, 0.f}}}) {
            SCOPED_TRACE(testing::Message() << ax.name << ", " << c.lastStep);
            ScrollRig rig({ax.type, 40, 44.f, ax.view});
            rig.view().setContentOffset(ax.offset(-ax.start * 300.f));  // well inside the range
            rig.down(kCentre);
            rig.move(ax.along(c.lastStep));
            rig.up(ax.along(c.lastStep));
            for (float step : c.perFrame) {
                const float before = rig.offset();
                rig.tick();
                EXPECT_FLOAT_EQ(rig.offset() - before, step);
            }
        }
    }
}

TEST(VEScrollView, ScrollBarLengthHasAFloorOf30AndItsRatioStillReachesTheEnd) {
    struct Case {
        int type;
        int cells;
        float cellLength;
        Size view;
        float length;
        float ratio;
    };
    // 99 pencils of 44 in 560: 560/4356, 72.0 -> 71 (the colouring book's list).
    // 500 cells of 20 in 100: ratio 0.01, length 1 -> 30, ratio less 29/10000.
    for (const Case& c :
         {Case{VEScrollView::kVertical, 99, 44.f, {250.f, 560.f}, 71.f, 560.f / 4356.f},
          Case{VEScrollView::kVertical, 500, 20.f, {150.f, 100.f}, 30.f, 0.01f - 29.f / 10000.f},
          Case{VEScrollView::kHorizontal, 500, 20.f, {100.f, 150.f}, 30.f, 0.01f - 29.f / 10000.f}}) {
        SCOPED_TRACE(c.cells);
        ScrollRig rig({c.type, c.cells, c.cellLength, c.view});
        rig.down(kCentre);
        ASSERT_NE(rig.view().scrollBar, nullptr);
        const Size bar = rig.view().scrollBar->getContentSize();
        EXPECT_FLOAT_EQ(c.type == VEScrollView::kVertical ? bar.height : bar.width, c.length);
        EXPECT_NEAR(rig.view().barRatio, c.ratio, 1e-6f);
        EXPECT_TRUE(rig.view().scrollBar->isVisible());
        EXPECT_EQ(rig.view().scrollBar->getOpacity(), 255);
    }
}

TEST(VEScrollView, CellsThatFitOrNoCellsGetNoBarAndEaseBackToZero) {
    struct Case {
        int cells;
        float moved;  // a 30-point drag, damped by the whole room left in the view
    };
    // 5 cells (220 in 400): overscroll 180, f = 0.1. None: overscroll 400, f
    // would be -1 (against the finger); it stops at 0 instead.
    for (const Case& c : {Case{5, 3.f}, Case{0, 0.f}}) {
        SCOPED_TRACE(c.cells);
        ScrollRig rig({VEScrollView::kVertical, c.cells, 44.f, {150.f, 400.f}});
        rig.down(kCentre);
        EXPECT_EQ(rig.view().scrollBar, nullptr);
        // No cells: sized without dividing by their zero length.
        EXPECT_TRUE(std::isfinite(rig.view().barRatio));
        rig.move({kCentre.x, kCentre.y + 30.f});
        EXPECT_NEAR(rig.offset(), c.moved, 1e-4f);
        rig.up({kCentre.x, kCentre.y + 30.f});
        rig.tick(120);
        EXPECT_EQ(rig.offset(), 0.f);
    }
    // A bar made while the list was long is hidden once the cells fit.
    ScrollRig rig({VEScrollView::kVertical, 20, 44.f, {150.f, 400.f}});
    rig.down(kCentre);
    rig.up(kCentre);
    ASSERT_NE(rig.view().scrollBar, nullptr);
    for (auto* cell : rig.view().getAllCells())
        if (cell->getTag() >= 5) rig.view().removeCell(cell);
    rig.down(kCentre);
    EXPECT_FALSE(rig.view().scrollBar->isVisible());
}

TEST(VEScrollView, BarFadesAfterReleaseMovesItsAnchorPastHalfWayAndSquashesAtTheEnds) {
    struct Case {
        const Axis& axis;
        Vec2 farAnchor, nearAnchor;  // past half way, and back before it
    };
    for (const Case& c :
         {Case{kAxes[0], {0.5f, 0.f}, {0.5f, 1.f}}, Case{kAxes[1], {1.f, 0.5f}, {0.f, 0.5f}}}) {
        const Axis& ax = c.axis;
        SCOPED_TRACE(ax.name);
        const bool vertical = ax.type == VEScrollView::kVertical;
        ScrollRig rig({ax.type, 40, 44.f, ax.view});  // range 1360
        VEScrollView::barAnchoredAtStart = true;
        rig.down(kCentre);
        auto* bar = rig.view().scrollBar;
        ASSERT_NE(bar, nullptr);
        rig.view().setContentOffset(ax.offset(-ax.start * 1000.f));
        rig.tick();
        EXPECT_FALSE(VEScrollView::barAnchoredAtStart);
        EXPECT_EQ(bar->getAnchorPoint(), c.farAnchor);
        // Column: 200 - 1000 * ratio - length; row: -200 + 1000 * ratio + length.
        const float length = vertical ? rig.view().barSize.height : rig.view().barSize.width;
        EXPECT_FLOAT_EQ(vertical ? bar->getPositionY() : bar->getPositionX(),
                        -ax.start * (200.f - 1000.f * rig.view().barRatio - length));
        rig.view().setContentOffset(ax.offset(ax.start * 100.f));
        rig.tick();
        EXPECT_TRUE(VEScrollView::barAnchoredAtStart);
        EXPECT_EQ(bar->getAnchorPoint(), c.nearAnchor);
        EXPECT_FLOAT_EQ(vertical ? bar->getScaleY() : bar->getScaleX(), 0.75f);
        rig.up(kCentre);
        rig.tick(61);
        EXPECT_EQ(bar->getOpacity(), 0);
        // The next touch shows it again at once.
        rig.down(kCentre);
        EXPECT_EQ(bar->getOpacity(), 255);
    }
}

TEST(VEScrollView, OnlyATouchEndingUnder5PointsFromItsStartClicks) {
    struct Case {
        Vec2 endOffset;
        bool clicks;
    };
    // Cell 0 spans y 156..200 of the view; the touch starts on it.
    const Vec2 start{kCentre.x, kCentre.y + 180.f};
    for (const Case& c : {Case{{4.9f, 0.f}, true}, Case{{5.f, 0.f}, false}, Case{{3.f, 4.f}, false},
                          Case{{0.f, -4.9f}, true}, Case{{0.f, 0.f}, true}}) {
        SCOPED_TRACE(testing::Message() << c.endOffset.x << "," << c.endOffset.y);
        ScrollRig rig({VEScrollView::kVertical, 20, 44.f, {150.f, 400.f}});
        rig.down(start);
        // Wandering off in between does not matter, only the two ends do.
        rig.move({start.x + 40.f, start.y});
        rig.move(start + c.endOffset);
        rig.up(start + c.endOffset);
        if (c.clicks) {
            ASSERT_EQ(rig.clicked().size(), 1u);
            EXPECT_EQ(rig.clicked()[0]->getTag(), 0);
            EXPECT_TRUE(rig.log().contains("click node 0 "));
        } else {
            EXPECT_TRUE(rig.clicked().empty());
        }
    }
}

TEST(VEScrollView, AClickReportsTheCellUnderTheEndPointAfterScrolling) {
    ScrollRig rig({VEScrollView::kVertical, 20, 44.f, {150.f, 400.f}});
    rig.view().setContentOffset({0.f, 88.f});  // cell 2 now at the top
    const Vec2 p{kCentre.x, kCentre.y + 190.f};
    rig.down(p);
    rig.up(p);
    ASSERT_EQ(rig.clicked().size(), 1u);
    EXPECT_EQ(rig.clicked()[0]->getTag(), 2);
}

TEST(VEScrollView, ATouchBegunOutsideLeavesTheViewIdle) {
    ScrollRig rig({VEScrollView::kVertical, 20, 44.f, {150.f, 400.f}});
    const Vec2 outside{kCentre.x + 80.f, kCentre.y};
    rig.down(outside);
    rig.move({outside.x, outside.y + 50.f});
    rig.up({outside.x, outside.y + 50.f});
    EXPECT_FALSE(rig.view().touching);
    EXPECT_EQ(rig.offset(), 0.f);
    EXPECT_EQ(rig.view().scrollBar, nullptr);
}

// Through the set handlers, with fingers by id: the list belongs to the
// finger that began inside it until that finger lifts. A finger that began
// outside holds nothing, so another can start a scroll meanwhile.
TEST(VEScrollView, TheListBelongsToTheFingerThatBeganInsideIt) {
    ScrollRig rig({VEScrollView::kVertical, 20, 44.f, {150.f, 400.f}});
    VEScrollView& view = rig.view();
    std::map<int, engine::Touch> live;
    auto send = [&](engine::TouchPhase phase, int id, Vec2 scene) {
        engine::Touch& t = live[id];
        const Vec2 at = ScrollRig::toView(scene);
        t.id = id;
        t.previousLocation = phase == engine::TouchPhase::Began ? at : t.location;
        if (phase == engine::TouchPhase::Began) t.startLocation = at;
        t.location = at;
        const std::vector<engine::Touch> set{t};
        if (phase == engine::TouchPhase::Began) view.onTouchesBegan(set);
        if (phase == engine::TouchPhase::Moved) view.onTouchesMoved(set);
        if (phase == engine::TouchPhase::Ended) view.onTouchesEnded(set);
    };
    using engine::TouchPhase;
    const Vec2 outside{kCentre.x + 80.f, kCentre.y};

    send(TouchPhase::Began, 0, outside);
    send(TouchPhase::Began, 1, kCentre);
    send(TouchPhase::Moved, 1, kCentre + Vec2(0.f, 30.f));
    EXPECT_FLOAT_EQ(rig.offset(), 30.f) << "the finger inside scrolls";
    send(TouchPhase::Moved, 0, outside + Vec2(0.f, 50.f));
    send(TouchPhase::Began, 2, kCentre);
    send(TouchPhase::Moved, 2, kCentre + Vec2(0.f, 90.f));
    send(TouchPhase::Ended, 2, kCentre);
    EXPECT_FLOAT_EQ(rig.offset(), 30.f) << "no other finger moves it meanwhile";
    EXPECT_TRUE(rig.clicked().empty()) << "nor clicks in it";
    send(TouchPhase::Ended, 0, outside);
    EXPECT_TRUE(view.touching) << "another finger's end leaves it held";

    // The holder begins again outside: its end was lost, and the view is idle.
    send(TouchPhase::Began, 1, outside);
    EXPECT_FALSE(view.touching);
    send(TouchPhase::Moved, 1, outside + Vec2(0.f, 40.f));
    EXPECT_FLOAT_EQ(rig.offset(), 30.f);
}

TEST(VEScrollView, BeginTestUsesTheParentsSpaceUnderASqueezedParent) {
    // The parent is squeezed to 0.85 about its centre, so a view at layer x 800
    // shows at screen x 756.8; its left edge (layer 725) at screen 693.05.
    ScrollRig rig({VEScrollView::kVertical, 20, 44.f, {150.f, 400.f}});
    rig.parent().setScaleX(0.85f);
    rig.view().setPositionX(800.f);
    rig.down({700.f, kCentre.y});
    EXPECT_TRUE(rig.view().touching);
    rig.up({700.f, kCentre.y});
    rig.down({680.f, kCentre.y});
    EXPECT_FALSE(rig.view().touching);
}

TEST(VEScrollView, TouchSwitchOffStopsTheFrameWork) {
    ScrollRig rig({VEScrollView::kVertical, 20, 44.f, {150.f, 400.f}});
    rig.view().setContentOffset({0.f, -40.f});
    rig.view().setTouchEnabled(false);
    rig.tick(10);
    EXPECT_FLOAT_EQ(rig.offset(), -40.f);
    rig.view().setTouchEnabled(true);
    rig.tick();
    EXPECT_FLOAT_EQ(rig.offset(), -32.f);
}

TEST(VEScrollView, DrawsOnlyTheCellsInItsWindowInsideAScissorOfTheViewSize) {
    struct Case {
        float offset;
        size_t cellsDrawn;
    };
    // 44-point cells in a 400-point window: ten reach into it at any offset.
    for (const Case& c : {Case{0.f, 10}, Case{100.f, 10}, Case{-390.f, 1}, Case{-400.f, 1}}) {
        SCOPED_TRACE(c.offset);
        ScrollRig rig({VEScrollView::kVertical, 20, 0.f, {150.f, 400.f}, "Pencil2.png"});
        rig.parent().setScaleX(0.85f);
        rig.view().setContentOffset({0.f, c.offset});
        SinkRecorder sink;
        rig.parent().visit(sink, engine::AffineTransform::identity());
        ASSERT_EQ(sink.clips.size(), 1u);
        // The corner goes through the squeeze, the size does not.
        EXPECT_NEAR(sink.clips[0].origin.x, 512.f + 0.85f * (437.f - 512.f), 1e-3f);
        EXPECT_NEAR(sink.clips[0].origin.y, 184.f, 1e-3f);
        EXPECT_EQ(sink.clips[0].size, Size(150.f, 400.f));
        EXPECT_EQ(sink.depth, 0);
        EXPECT_EQ(sink.unclipped, 0);
        EXPECT_EQ(sink.quads, c.cellsDrawn);
    }
}

TEST(VEScrollView, TheWheelDragsANotchAtATimeAndComesToRestAtOnce) {
    // Rolled toward the player (negative) the later cells come in, as a drag
    // toward the start of the list brings them; past the start it springs back.
    struct Case {
        float notches;
        float from;     // content offset before, in steps toward the later cells
        float moved;    // right after the notches, same units
        float settled;  // a second later
    };
    const Case cases[] = {{-1.f, 0.f, 40.f, 40.f},
                          {-2.5f, 0.f, 100.f, 100.f},
                          {1.f, 100.f, 60.f, 60.f},
                          {1.f, 0.f, -40.f, 0.f}};  // pulled past the start
    for (const Axis& ax : kAxes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << ax.name << ", " << c.notches << " from " << c.from);
            ScrollRig rig({ax.type, 40, 44.f, ax.view});
            rig.view().setContentOffset(ax.offset(-ax.start * c.from));
            rig.view().onMouseWheel(ScrollRig::toView(kCentre), {0.f, c.notches});
            EXPECT_FLOAT_EQ(rig.offset(), -ax.start * c.moved);
            EXPECT_FALSE(rig.view().touching);
            ASSERT_NE(rig.view().scrollBar, nullptr);
            EXPECT_EQ(rig.view().scrollBar->getOpacity(), 255);
            rig.tick(70);
            EXPECT_NEAR(rig.offset(), -ax.start * c.settled, 0.1f);
            EXPECT_EQ(rig.view().scrollBar->getOpacity(), 0);
            EXPECT_TRUE(rig.clicked().empty());
        }
    }
}

TEST(VEScrollView, TheWheelOutsideTheViewOrUnderAHoldingFingerDoesNothing) {
    ScrollRig rig({VEScrollView::kVertical, 40, 44.f, {150.f, 400.f}});
    rig.view().onMouseWheel(ScrollRig::toView(kCentre + Vec2(100.f, 0.f)), {0.f, -1.f});
    EXPECT_FLOAT_EQ(rig.offset(), 0.f);
    rig.down(kCentre);
    rig.view().onMouseWheel(ScrollRig::toView(kCentre), {0.f, -1.f});
    EXPECT_FLOAT_EQ(rig.offset(), 0.f);
    EXPECT_TRUE(rig.view().touching) << "the finger still holds the list";
}

TEST(VEScrollView, TheBarSitsSixPointsInsideTheEdgeThatShows) {
    // A view that reaches past the window (right of it, or below it) shows its
    // bar at the window's edge, where it can be seen.
    struct Case {
        const Axis& axis;
        Vec2 position;
        float barAt;  // bar x (column) or y (row) in the view's space
    };
    const Case cases[] = {
        {kAxes[0], {512.f, 384.f}, 75.f - 6.f},
        {kAxes[0], {1000.f, 384.f}, 24.f - 6.f},  // the window ends 24 right of the centre
        {kAxes[1], {512.f, 384.f}, -75.f + 6.f},
        {kAxes[1], {512.f, 40.f}, -40.f + 6.f},  // the window ends 40 below the centre
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.axis.name << " at " << c.position.x << "," << c.position.y);
        ScrollRig rig({c.axis.type, 40, 44.f, c.axis.view});
        rig.view().setPosition(c.position);
        rig.down(c.position);
        const auto* bar = rig.view().scrollBar;
        ASSERT_NE(bar, nullptr);
        const bool vertical = c.axis.type == VEScrollView::kVertical;
        EXPECT_FLOAT_EQ(vertical ? bar->getPositionX() : bar->getPositionY(), c.barAt);
    }
}
