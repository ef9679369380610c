// How the design frame fills the host's frame: stretched (exact fit) or kept in
// shape between black bars (letterbox), and how view points map through it.
#include <gtest/gtest.h>

#include "engine/core/context.hpp"
#include "engine/core/director.hpp"

namespace {

using engine::FitPolicy;
using engine::Rect;
using engine::Size;
using engine::Vec2;

TEST(DirectorFit, TheViewportIsTheWholeFrameOrTheCentredBoxOfTheDesignsShape) {
    struct Case {
        const char* name;
        Size frame;
        FitPolicy policy;
        Rect viewport;  // view pixels, y down
    };
    // The letterbox scale is the smaller of the two ratios. For 1280x800 that is min(1.25,
    // 1.0417), so the picture is 1066.667 wide and each bar is (1280 - 1066.667) / 2 = 106.667.
    // For the square frame the scale is 1 and each bar is (1024 - 768) / 2 = 128 high.
    const Case cases[] = {
        {"exact fit 16:10", {1280, 800}, FitPolicy::ExactFit, {0, 0, 1280, 800}},
        {"letterbox 16:10: bars left and right",
         {1280, 800},
         FitPolicy::Letterbox,
         {640 - 533.333f, 0, 1066.667f, 800}},
        {"letterbox square: bars above and below", {1024, 1024}, FitPolicy::Letterbox, {0, 128, 1024, 768}},
        {"letterbox 4:3 has no bars", {800, 600}, FitPolicy::Letterbox, {0, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Context context;
        engine::ContextScope scope(context);
        engine::Director& d = context.director();
        d.setFrameSize(c.frame);
        d.setDesignResolutionSize({1024, 768}, c.policy);
        const Rect port = d.getViewportRect();
        EXPECT_NEAR(port.origin.x, c.viewport.origin.x, 1e-2);
        EXPECT_NEAR(port.origin.y, c.viewport.origin.y, 1e-2);
        EXPECT_NEAR(port.size.width, c.viewport.size.width, 1e-2);
        EXPECT_NEAR(port.size.height, c.viewport.size.height, 1e-2);
        // The viewport's corners are the design frame's; the round trip holds.
        const Vec2 topLeft = d.convertToGL(port.origin);
        const Vec2 bottomRight = d.convertToGL({port.getMaxX(), port.getMaxY()});
        EXPECT_NEAR(topLeft.x, 0.f, 1e-2);
        // View y runs down and GL y runs up, so the top edge of the picture is at 768 and the
        // bottom edge at 0.
        EXPECT_NEAR(topLeft.y, 768.f, 1e-2);
        EXPECT_NEAR(bottomRight.x, 1024.f, 1e-2);
        EXPECT_NEAR(bottomRight.y, 0.f, 1e-2);
        // In the 16:10 letterbox (300, 200) goes to about (185.6, 576) and back, so both
        // directions must use the same bar offset and scale.
        const Vec2 back = d.convertToView(d.convertToGL({300.f, 200.f}));
        EXPECT_NEAR(back.x, 300.f, 1e-2);
        EXPECT_NEAR(back.y, 200.f, 1e-2);
        EXPECT_EQ(d.getWinSize(), Size(1024, 768)) << "the game's frame is the same whatever the fit";
    }
}

TEST(DirectorFit, APointOnABarIsOffThePictureAndMapsOutsideTheDesignFrame) {
    engine::Context context;
    engine::ContextScope scope(context);
    engine::Director& d = context.director();
    d.setFrameSize({1280, 800});
    d.setDesignResolutionSize({1024, 768}, FitPolicy::Letterbox);
    struct Case {
        Vec2 view;
        bool onPicture;
    };
    // The bars are 106.667 wide, so x = 107 is just on the picture, at about 0.32 in the design
    // frame, while 50 maps to about -54.4 and 1230 to about 1078.4. The point at -5 is outside the
    // host's frame altogether.
    for (const Case& c : {Case{{50, 400}, false}, Case{{1230, 400}, false}, Case{{640, 400}, true},
                          Case{{107, 0}, true}, Case{{-5, 400}, false}}) {
        SCOPED_TRACE(testing::Message() << c.view.x << "," << c.view.y);
        EXPECT_EQ(d.isOnPicture(c.view), c.onPicture);
        const Vec2 gl = d.convertToGL(c.view);
        // Comparing x is enough, as this frame has its bars at the left and right.
        EXPECT_EQ(gl.x >= 0.f && gl.x <= 1024.f, c.onPicture) << gl.x;
    }
}

}  // namespace
