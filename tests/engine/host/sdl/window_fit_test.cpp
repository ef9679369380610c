// Where a new window goes: as asked when it fits, shrunk in shape with its title
// bar on the screen when it does not, never below the playable minimum.
#include "engine/host/sdl/window_fit.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Rect;
using engine::WindowBorders;
using engine::WindowFit;

TEST(WindowFit, ALargerThanScreenWindowShrinksInShapeBelowItsTitleBar) {
    struct Case {
        const char* name;
        int w, h;
        Rect usable;
        WindowBorders borders;
        WindowFit want;
    };
    const WindowBorders frame{30, 2, 2, 2};
    // The room is the usable area less the borders: 1600 x 1000 leaves 1596 x 968. For 3000 x 2250
    // the height is tighter (968 / 2250 = 0.430), so the width becomes 1290, rounded down. For
    // 4000 x 1000 the width is tighter (1916 / 4000 = 0.479), giving 479 high and y = 70 + 264 =
    // 334.
    const Case cases[] = {
        {"fits as asked", 1024, 768, {0, 0, 1600, 1000}, frame, {1024, 768, false, 0, 0}},
        {"too tall: shrunk to the room under the title bar",
         3000,
         2250,
         {0, 0, 1600, 1000},
         frame,
         {1290, 968, true, 2 + (1596 - 1290) / 2, 30}},
        {"too wide, a panel on top",
         4000,
         1000,
         {0, 40, 1920, 1040},
         frame,
         {1916, 479, true, 2, 40 + 30 + (1008 - 479) / 2}},
        {"no frame known", 2000, 1500, {0, 0, 1024, 768}, {}, {1024, 768, true, 0, 0}},
        {"never below the minimum", 100, 50, {0, 0, 1600, 1000}, frame, {320, 240, false, 0, 0}},
        {"a tiny screen still gets the minimum", 1024, 768, {0, 0, 300, 200}, frame, {320, 240, true, 2, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowFit fit = WindowFit::compute(c.w, c.h, c.usable, c.borders);
        EXPECT_EQ(fit.width, c.want.width);
        EXPECT_EQ(fit.height, c.want.height);
        EXPECT_EQ(fit.shrunk, c.want.shrunk);
        // A window that was not shrunk has no position to compare; the zeros in its row only fill
        // the struct.
        if (c.want.shrunk) {
            EXPECT_EQ(fit.x, c.want.x);
            EXPECT_EQ(fit.y, c.want.y);
            // y is the top of the content, so the title bar starts borders.top above it.
            EXPECT_GE(fit.y - c.borders.top, static_cast<int>(c.usable.origin.y))
                << "the title bar is on screen";
        }
    }
}

}  // namespace
