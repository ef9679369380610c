/*
 * Checks the table of screens that the game uses to build scenes by name and to decide what
 * follows each. A row's name goes through makeScene, and its successor through sceneAfter, which
 * hands back a builder that still has to be called. The order of the rows, the three level
 * pictures and the choice that depends on LevelNo are pinned with literal names.
 */
#include "game/app/scene_registry.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/app/globals.hpp"
#include "tests/game/game_harness.hpp"

namespace {

std::string runningName(GameHarness& h) {
    const engine::Scene* s = h.director().getRunningScene();
    return s ? s->name() : "none";
}

TEST(SceneRegistry, EveryScreenAndWhatFollowsItIsBuiltUnderItsOwnName) {
    GameHarness h;
    std::set<std::string> names;
    for (const SceneRow& row : sceneRows()) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(names.insert(row.name).second) << "one row per name";
        const auto scene = makeScene(row.name);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->name(), row.name);
        EXPECT_EQ(scene->getChildrenCount(), 1u) << "the screen's layer alone";
        // A screen without a fixed successor may have no builder to call, as Level_Screen shows
        // further down.
        if (!row.next) continue;
        EXPECT_NE(findScene(row.next), nullptr) << row.next;
        const auto next = sceneAfter(row.name)();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->name(), row.next);
    }
    // The game runs them under those names: the splash, then the title.
    h.tick();
    EXPECT_EQ(runningName(h), "SplashScreen");
    // Long enough for the splash to have given way to the title.
    h.advance(1.6);
    EXPECT_EQ(runningName(h), "Main_Screen");
}

TEST(SceneRegistry, LevelPicturesAreNumberedInOrderAndLeadThroughTheirFirstScene) {
    const auto rows = levelRows();
    // Must stop the test on a mismatch, as the rows are indexed up to 2 below.
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->level->number, static_cast<int>(i) + 1);
        const char* through = rows[i]->level->through;
        // Null where no scene stands between the picture and its activity, as for Playarea.
        if (through) {
            EXPECT_NE(findScene(through), nullptr) << through;
        }
    }
    EXPECT_STREQ(rows[0]->name, "CheckUp_View");
    EXPECT_STREQ(rows[1]->name, "Care_View");
    EXPECT_STREQ(rows[2]->name, "Playarea");
    EXPECT_EQ(rows[2]->level->through, nullptr);
}

// The end-to-end tests follow the way in as the registry names it; here it is
// written out, so that a row leading elsewhere fails somewhere.
TEST(SceneRegistry, TheWayInIsTheSplashTheTitleAndTheLevelSelection) {
    EXPECT_STREQ(sceneRows().front().name, "SplashScreen");
    EXPECT_STREQ(nameAfter("SplashScreen"), "Main_Screen");
    EXPECT_STREQ(nameAfter("Main_Screen"), "Level_Screen");
    EXPECT_EQ(nameAfter("Level_Screen"), nullptr) << "the player leads on from the level selection";
}

TEST(SceneRegistry, TheHiddenObjectGameLeadsToItsLevelsActivity) {
    // Its second round is played for any number but 1, and leads on as level 2's does.
    const struct {
        int levelNo;
        const char* next;
    } cases[] = {{1, "CheckUp_View"}, {2, "Care_View"}, {0, "Care_View"}, {3, "Care_View"}};
    GameHarness h;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levelNo);
        // Set before each lookup, because the answer follows the global's value at that time; one
        // harness serves all four cases.
        LevelNo = c.levelNo;
        EXPECT_STREQ(nameAfter("Minigame"), c.next);
        const auto next = sceneAfter("Minigame")();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->name(), c.next);
    }
    // The global outlives this test, so it is put back to 0 for those that run after it.
    LevelNo = 0;
}

TEST(SceneRegistry, AScreenNoRowNamesBuildsNothingAndSaysSo) {
    GameHarness h;
    h.log().setEcho(false);
    EXPECT_EQ(findScene("Dentist"), nullptr);
    EXPECT_EQ(makeScene("Dentist"), nullptr);
    EXPECT_TRUE(h.log().contains("no screen is called Dentist"));
    EXPECT_FALSE(sceneAfter("Level_Screen")) << "only the player leads on from there";
    // Lets the splash start running, so that there is a scene to keep when the replacement is
    // refused.
    h.tick();
    // The builder for an unknown name yields no scene; replaceScene then reports false and leaves
    // the running one in place.
    EXPECT_FALSE(h.director().replaceScene(sceneNamed("Dentist")));
    h.tick();
    EXPECT_EQ(runningName(h), "SplashScreen") << "the game goes on";
}

}  // namespace
