// A recorded draw list played back whole, or for a band of rows: the band
// leaves out only draws that lie wholly above or below it (a point's margin),
// keeps the order of the rest and every clip; the same for an area. And where
// two frames' lists can draw different pixels.
#include "engine/render/draw_list.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/render/texture.hpp"

namespace {

using engine::Vertex;

// What reached the sink: "q<first y>" for a quad, "t<first y>" for
// triangles, "push" and "pop".
class Names : public engine::RenderSink {
public:
    void drawTriangles(const engine::Texture*, engine::BlendFunc, std::span<const Vertex> v,
                       std::span<const uint16_t>) override {
        seen.push_back("t" + std::to_string(static_cast<int>(v[0].pos.y)));
    }
    void drawQuad(const engine::Texture*, engine::BlendFunc, const Vertex (&v)[4]) override {
        seen.push_back("q" + std::to_string(static_cast<int>(v[0].pos.y)));
    }
    void pushScissor(const engine::Rect&) override { seen.push_back("push"); }
    void popScissor() override { seen.push_back("pop"); }
    std::vector<std::string> seen;
};

// A quad from y0 up to y1.
void quad(engine::DrawList& list, float y0, float y1) {
    const Vertex v[4] = {
        {{0, y0}, {0, 1}, {}}, {{10, y0}, {1, 1}, {}}, {{0, y1}, {0, 0}, {}}, {{10, y1}, {1, 0}, {}}};
    list.drawQuad(nullptr, engine::BlendFunc::premultiplied(), v);
}

TEST(DrawList, ABandOfRowsLeavesOutOnlyWhatLiesWhollyAboveOrBelowIt) {
    engine::DrawList list;
    quad(list, 0, 50);    // below the band
    quad(list, 90, 101);  // reaches into it
    list.pushScissor({0, 0, 10, 10});
    quad(list, 200, 300);  // above it
    list.popScissor();
    quad(list, 150, 150.5f);  // within the margin above
    quad(list, 98.5f, 99.f);  // within the margin below
    quad(list, 151.5f, 160);  // past the margin
    const uint16_t idx[3] = {0, 1, 2};
    const Vertex tri[3] = {{{5, 400}, {}, {}}, {{6, 10}, {}, {}}, {{7, 400}, {}, {}}};
    list.drawTriangles(nullptr, engine::BlendFunc::premultiplied(), tri, idx);  // spans it
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vertex lost[3] = {{{5, 1000}, {}, {}}, {{6, nan}, {}, {}}, {{7, 1000}, {}, {}}};
    list.drawTriangles(nullptr, engine::BlendFunc::premultiplied(), lost, idx);  // nowhere known

    Names band;
    list.replayRows(band, 100.f, 150.f);
    EXPECT_EQ(band.seen, (std::vector<std::string>{"q90", "push", "pop", "q150", "q98", "t400", "t1000"}));
    Names whole;
    list.replay(whole);
    EXPECT_EQ(whole.seen, (std::vector<std::string>{"q0", "q90", "push", "q200", "pop", "q150", "q98", "q151",
                                                    "t400", "t1000"}));
}

// A quad over [x0, x1] x [y0, y1], white unless `color` says otherwise.
void box(engine::DrawList& list, float x0, float y0, float x1, float y1,
         const engine::Texture* texture = nullptr, engine::Color4B color = {255, 255, 255, 255}) {
    const Vertex v[4] = {{{x0, y0}, {0, 1}, color},
                         {{x1, y0}, {1, 1}, color},
                         {{x0, y1}, {0, 0}, color},
                         {{x1, y1}, {1, 0}, color}};
    list.drawQuad(texture, engine::BlendFunc::premultiplied(), v);
}

TEST(DrawList, AFramesChangeIsWhereItsDrawsDifferFromTheLastOnesAtTheirPlaceWithinTheirClips) {
    engine::Texture canvas("canvas", 64, 64, false);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(engine::DrawList&)> before, after;
        bool any, everywhere;
        engine::Rect area;  // without the point's margin around it
    };
    const auto two = [&](engine::DrawList& l) {
        box(l, 0, 0, 10, 10);
        box(l, 100, 100, 120, 110, &canvas);
    };
    const Case cases[] = {
        {"the same draws", two, two, false, false, {}},
        {"a quad moved",
         two,
         [&](engine::DrawList& l) {
             box(l, 20, 0, 30, 10);
             box(l, 100, 100, 120, 110, &canvas);
         },
         true,
         false,
         {0, 0, 30, 10}},
        {"a colour changed",
         two,
         [&](engine::DrawList& l) {
             box(l, 0, 0, 10, 10, nullptr, {255, 0, 0, 255});
             box(l, 100, 100, 120, 110, &canvas);
         },
         true,
         false,
         {0, 0, 10, 10}},
        {"the pixels of a drawn texture changed",
         two,
         [&](engine::DrawList& l) {
             canvas.pixelsChange();
             two(l);
         },
         true,
         false,
         {100, 100, 20, 10}},
        {"a draw added on top",
         two,
         [&](engine::DrawList& l) {
             two(l);
             box(l, 50, 60, 55, 70);
         },
         true,
         false,
         {50, 60, 5, 10}},
        {"the same draw under another clip: where either clip lets it through",
         [](engine::DrawList& l) {
             l.pushScissor({0, 0, 50, 50});
             box(l, 0, 0, 100, 100);
             l.popScissor();
         },
         [](engine::DrawList& l) {
             l.pushScissor({0, 0, 60, 40});
             box(l, 0, 0, 100, 100);
             l.popScissor();
         },
         true,
         false,
         {0, 0, 60, 50}},
        {"a clip taken away: the whole draw",
         [](engine::DrawList& l) {
             l.pushScissor({0, 0, 50, 50});
             box(l, 0, 0, 100, 100);
             l.popScissor();
         },
         [](engine::DrawList& l) { box(l, 0, 0, 100, 100); },
         true,
         false,
         {0, 0, 100, 100}},
        {"a moved draw within nested clips: only inside both",
         [](engine::DrawList& l) {
             l.pushScissor({0, 0, 50, 50});
             l.pushScissor({20, 20, 100, 100});
             box(l, 0, 0, 100, 100);
             l.popScissor();
             l.popScissor();
         },
         [](engine::DrawList& l) {
             l.pushScissor({0, 0, 50, 50});
             l.pushScissor({20, 20, 100, 100});
             box(l, 1, 0, 100, 100);
             l.popScissor();
             l.popScissor();
         },
         true,
         false,
         {20, 20, 30, 30}},
        {"a draw of unknown place",
         two,
         [&](engine::DrawList& l) {
             two(l);
             box(l, 0, 0, nan, 10);
         },
         true,
         true,
         {}},
        {"a draw of unknown place under a clip: the clip",
         two,
         [&](engine::DrawList& l) {
             two(l);
             l.pushScissor({5, 6, 7, 8});
             box(l, 0, 0, nan, 10);
             l.popScissor();
         },
         true,
         false,
         {5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::DrawList before, after;
        c.before(before);
        c.after(after);
        const engine::DrawList::Change change = after.changeFrom(before, {1024, 768});
        EXPECT_EQ(change.any, c.any);
        EXPECT_EQ(change.everywhere, c.everywhere);
        if (!c.any || c.everywhere) continue;
        EXPECT_EQ(change.area, engine::Rect(c.area.getMinX() - 1, c.area.getMinY() - 1, c.area.size.width + 2,
                                            c.area.size.height + 2));
    }
}

TEST(DrawList, AnAreaLeavesOutOnlyWhatLiesWhollyOutsideIt) {
    engine::DrawList list;
    quad(list, 0, 50);  // x 0..10: within the margin on the left
    list.pushScissor({0, 0, 10, 10});
    box(list, 20, 20, 30, 30);  // inside
    list.popScissor();
    box(list, 39.5f, 20, 39.8f, 30);  // within the margin on the right
    box(list, 41.5f, 20, 50, 30);     // past it
    Names seen;
    list.replayWithin(seen, {10.5f, 15, 28, 10});
    EXPECT_EQ(seen.seen, (std::vector<std::string>{"q0", "push", "q20", "pop", "q20"}));
}

// A frame's list plays kept quads back with their memos, but a memo only
// once a recording: the same quad drawn twice in one frame (its memo moved
// at the first draw) goes the second time as a plain quad, at its own place.
TEST(DrawList, AMemoIsHeldOncePerRecording) {
    class Ways : public Names {
    public:
        void drawKeptQuad(const engine::Texture*, engine::BlendFunc, const Vertex (&v)[4],
                          engine::QuadMemo&) override {
            seen.push_back("kept" + std::to_string(static_cast<int>(v[0].pos.x)));
        }
        void drawQuad(const engine::Texture*, engine::BlendFunc, const Vertex (&v)[4]) override {
            seen.push_back("plain" + std::to_string(static_cast<int>(v[0].pos.x)));
        }
    };
    engine::DrawList list(true);
    engine::QuadMemo memo;
    const auto draw = [&](float x) {
        const Vertex v[4] = {
            {{x, 0}, {0, 1}, {}}, {{x + 5, 0}, {1, 1}, {}}, {{x, 5}, {0, 0}, {}}, {{x + 5, 5}, {1, 0}, {}}};
        list.drawKeptQuad(nullptr, engine::BlendFunc::premultiplied(), v, memo);
    };
    draw(10);
    draw(40);
    Ways first;
    list.replay(first);
    EXPECT_EQ(first.seen, (std::vector<std::string>{"kept10", "plain40"}));
    list.clear();
    draw(40);
    Ways next;
    list.replay(next);
    EXPECT_EQ(next.seen, (std::vector<std::string>{"kept40"}));
}

}  // namespace
