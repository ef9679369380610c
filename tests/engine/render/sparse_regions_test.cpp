// The parts of a large, mostly transparent image that can change a pixel:
// worked out without any GL, from the facts of the premultiplying pass.
#include "engine/render/sparse_regions.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::ImageFacts;
using engine::PixelImage;
using engine::ScissorBox;
using engine::TargetView;
using engine::UvBox;
using engine::Vertex;

// An image with each byte zero, so fully transparent until dot() marks it. Widening to size_t
// first keeps the byte count from being multiplied as int.
PixelImage clearImage(int w, int h) {
    PixelImage img;
    img.width = w, img.height = h;
    img.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    return img;
}

// Marks texels from (x0, y0) up to but not including (x1, y1). Only alpha is set, so a texel with
// black colour still has to count as visible.
void dot(PixelImage& img, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) img.at(x, y)[3] = 200;
}

// The box edges count as inside, so a sample exactly on the border of two parts is not reported as
// a gap.
bool covered(const std::vector<UvBox>& regions, float u, float v) {
    for (const UvBox& r : regions)
        if (u >= r.u0 && u <= r.u1 && v >= r.v0 && v <= r.v1) return true;
    return false;
}

TEST(SparseRegions, EveryVisibleTexelAndItsFilterReachLieInAPart) {
    // The three marks cover 5880 of 196608 texels, about 3 percent. Two of them touch the image
    // border, where widening a part must stop at 0 or 1.
    PixelImage img = clearImage(512, 384);
    dot(img, 100, 80, 180, 150);  // a blot
    dot(img, 500, 10, 512, 20);   // content at the right edge
    dot(img, 0, 380, 40, 384);    // and along the bottom
    const ImageFacts facts = engine::premultiplyAndInspect(img, true);
    const std::vector<UvBox> regions = engine::sparseRegions(facts, img.width, img.height);
    ASSERT_FALSE(regions.empty());
    EXPECT_LE(regions.size(), engine::kMaxSparseRegions);
    float area = 0;
    for (const UvBox& r : regions) {
        EXPECT_TRUE(r.u0 >= 0 && r.v0 >= 0 && r.u1 <= 1 && r.v1 <= 1 && r.u1 > r.u0 && r.v1 > r.v0);
        // Overlapping parts are counted twice, so the sum can only overstate the area they cover
        // and the bound below holds for the true area too.
        area += (r.u1 - r.u0) * (r.v1 - r.v0);
    }
    EXPECT_LT(area, 0.5f) << "most of the picture is left out";
    // Two texels around each visible one: linear filtering reaches them.
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            if (img.at(x, y)[3] == 0) continue;
            for (int dy : {-2, 0, 2})
                for (int dx : {-2, 0, 2}) {
                    // Samples sit at texel centres, hence the half. Near an edge the reach leaves
                    // the image: texel 511 plus 2 gives u = 513.5 / 512, which is skipped because
                    // no part may extend past 1.
                    const float u = (x + dx + 0.5f) / img.width, v = (y + dy + 0.5f) / img.height;
                    if (u < 0 || v < 0 || u > 1 || v > 1) continue;
                    ASSERT_TRUE(covered(regions, u, v)) << "texel " << x + dx << "," << y + dy;
                }
        }
}

// An empty list is the answer in both extremes, so it does not by itself mean that the image has
// nothing to show. The full case leaves just 20 of 512 columns clear.
TEST(SparseRegions, NoPartsWhereDrawingWholeIsAsGood) {
    struct Case {
        const char* what;
        int w, h;
        bool fill;
    };
    for (const Case& c : {Case{"mostly full", 512, 384, true}, Case{"empty", 512, 384, false}}) {
        SCOPED_TRACE(c.what);
        PixelImage img = clearImage(c.w, c.h);
        if (c.fill) dot(img, 0, 0, c.w - 20, c.h);
        const ImageFacts facts = engine::premultiplyAndInspect(img, true);
        EXPECT_TRUE(engine::sparseRegions(facts, c.w, c.h).empty());
    }
}

// The marked texels are 10 to 29 across and 20 to 39 down. Their outer edges are 10, 30, 20 and
// 40, and one texel more on each side gives 9, 31, 19 and 41.
TEST(SparseRegions, ContentBoxWidensByATexelAndIsEmptyForNothingVisible) {
    PixelImage img = clearImage(100, 50);
    dot(img, 10, 20, 30, 40);
    const UvBox box = engine::contentBox(engine::premultiplyAndInspect(img, false), 100, 50);
    EXPECT_FLOAT_EQ(box.u0, 9 / 100.f);
    EXPECT_FLOAT_EQ(box.v0, 19 / 50.f);
    EXPECT_FLOAT_EQ(box.u1, 31 / 100.f);
    EXPECT_FLOAT_EQ(box.v1, 41 / 50.f);
    PixelImage none = clearImage(8, 8);
    const UvBox empty = engine::contentBox(engine::premultiplyAndInspect(none, false), 8, 8);
    // Nothing visible is signalled by a box without width, so callers compare the edges instead of
    // looking for a special value.
    EXPECT_LE(empty.u1, empty.u0);
}

// A quad of 200 x 100 points at (10, 20), uv (0,0) at its bottom left.
std::vector<Vertex> quadAt(float x, float y, float w, float h) {
    // Corners run bottom left, bottom right, top left, top right. The slanted case below relies on
    // index 1 being the bottom right.
    return {{{x, y}, {0, 0}, {255, 255, 255, 255}},
            {{x + w, y}, {1, 0}, {255, 255, 255, 255}},
            {{x, y + h}, {0, 1}, {255, 255, 255, 255}},
            {{x + w, y + h}, {1, 1}, {255, 255, 255, 255}}};
}

// At two pixels a point the quad starts at (4 + 20, 6 + 40) = (24, 46) and measures 400 x 200. The
// second part begins at 0.75 and 0.5 of that, so at (324, 146), and is 100 x 100. The clip ending
// at 100 leaves 76 x 54 of the first part and drops the second.
TEST(SparseRegions, PartsBecomeScissorsOnTheTarget) {
    const std::vector<UvBox> regions = {{0.f, 0.f, 0.5f, 0.5f}, {0.75f, 0.5f, 1.f, 1.f}};
    // Two pixels a point, the viewport at (4, 6).
    const TargetView target{2048, 1536, 4, 6, {1024, 768}};
    struct Case {
        const char* what;
        std::vector<Vertex> quad;
        ScissorBox clip;
        std::vector<ScissorBox> want;
    };
    std::vector<Vertex> turned = quadAt(10, 20, 200, 100);
    // Raising one corner slants the bottom edge, and a scissor box cannot follow that. The result
    // is then an empty list, unlike the off-screen case, whose single enabled box of zero size
    // lets nothing through.
    turned[1].pos.y += 5;
    const Case cases[] = {
        {"plain", quadAt(10, 20, 200, 100), {}, {{true, 24, 46, 200, 100}, {true, 324, 146, 100, 100}}},
        {"clipped", quadAt(10, 20, 200, 100), {true, 0, 0, 100, 100}, {{true, 24, 46, 76, 54}}},
        {"off screen", quadAt(-500, 20, 200, 100), {}, {{true, 0, 0, 0, 0}}},
        {"not axis-aligned", turned, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ScissorBox> out;
        engine::regionScissors(regions, c.quad, c.clip, target, out);
        EXPECT_EQ(out, c.want);
    }
}

TEST(SparseRegions, AStillPictureKeepsItsPartsUntilTheTargetChanges) {
    engine::SparseImage image;
    image.regions = {{0.f, 0.f, 0.5f, 0.5f}};
    const std::vector<Vertex> quad = quadAt(0, 0, 100, 100);
    const TargetView a{100, 100, 0, 0, {100, 100}}, b{200, 200, 0, 0, {100, 100}};
    const auto first = image.partsUnder(quad, {}, a);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], (ScissorBox{true, 0, 0, 50, 50}));
    // Equal data pointers show that the second call handed back the stored parts. They belong to
    // the image, so a view from an earlier call should not be read after a call with another
    // target.
    EXPECT_EQ(image.partsUnder(quad, {}, a).data(), first.data());
    const auto bigger = image.partsUnder(quad, {}, b);
    ASSERT_EQ(bigger.size(), 1u);
    EXPECT_EQ(bigger[0], (ScissorBox{true, 0, 0, 100, 100}));
}

}  // namespace
