#include "game/kit/drag_finger.hpp"

#include <gtest/gtest.h>

namespace {

engine::Touch touch(int id) {
    engine::Touch t;
    t.id = id;
    return t;
}

TEST(DragFinger, FreeReadsTheFirstTouchHeldReadsOnlyItsOwn) {
    DragFinger f;
    const std::vector<engine::Touch> both{touch(3), touch(7)};
    ASSERT_NE(f.pick(both), nullptr);
    EXPECT_EQ(f.pick(both)->id, 3);

    f.hold(touch(7));
    EXPECT_EQ(f.pick(both)->id, 7);
    EXPECT_EQ(f.pick({touch(3)}), nullptr);
    // Another finger landing while one holds is not a new pick-up.
    EXPECT_EQ(f.pickBegan({touch(4)}), nullptr);
    EXPECT_TRUE(f.holding());

    // The holder's id beginning again: its end was lost; it starts afresh.
    // The set outlives the pointer picked from it.
    const std::vector<engine::Touch> lostEnd{touch(4), touch(7)};
    const engine::Touch* again = f.pickBegan(lostEnd);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->id, 7);
    EXPECT_FALSE(f.holding());

    f.hold(touch(7));
    f.release();
    EXPECT_EQ(f.pick({touch(9)})->id, 9);
    EXPECT_EQ(f.pick({}), nullptr);
}

}  // namespace
