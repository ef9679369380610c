// A recorded draw list played back whole, or for a band of rows: the band
// leaves out only draws that lie wholly above or below it (a point's margin),
// keeps the order of the rest and every clip.
#include "engine/render/draw_list.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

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

}  // namespace
