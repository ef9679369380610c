// Live-object counts over a full tour of the real executable (debug builds
// print them), every screen twice by the same road, the check-up and the
// baby scan played through: after every scene change nodes, actions and
// render targets are back at the level that screen had before, and at quit
// nothing is left. (The texture cache keeps every image it
// was asked for until quit, by design, and a hidden-object round picks its
// images at random: textures stay within the pack's pictures and the render
// targets' own, and are zero at quit.)
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/app/scene_registry.hpp"
#include "tests/reliability/tidewyn_run.hpp"

namespace {

struct Counts {
    std::string scene;
    long nodes, actions, textures, targets, effects;
};

std::vector<Counts> countsIn(const std::string& log, std::string& atQuit) {
    std::vector<Counts> out;
    const std::regex line(
        "host: live objects ([a-z ]+): nodes (\\d+), actions (\\d+), textures (\\d+), render targets (\\d+), "
        "playing effects (\\d+)");
    std::istringstream in(log);
    std::string scene = "none";
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("host: running scene ", 0) == 0) scene = l.substr(20);
        std::smatch m;
        if (!std::regex_search(l, m, line)) continue;
        if (m[1] == "at quit") {
            atQuit = l;
            continue;
        }
        out.push_back(
            {scene, std::stol(m[2]), std::stol(m[3]), std::stol(m[4]), std::stol(m[5]), std::stol(m[6])});
    }
    return out;
}

TEST(LiveObjects, ReturnToTheirLevelAfterEverySceneChangeAndToZeroAtQuit) {
    const auto work = tw_test::fs::path(TW_RELIABILITY_WORK) / "live_objects";
    tw_test::fs::remove_all(work);
    tw_test::Launch launch;
    launch.args = {"--headless", "--mute",
                   "--data-dir", (work / "data").string(),
                   "--shots",    (work / "shots").string(),
                   "--script",   std::string(TW_RELIABILITY_DIR) + "/live_objects_tour.txt"};
    const tw_test::RunResult run = tw_test::runExecutable(TW_TIDEWYN, launch);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    std::string atQuit;
    const std::vector<Counts> changes = countsIn(run.log, atQuit);
    if (changes.empty()) GTEST_SKIP() << "counts are printed in debug builds only";

    // Splash, the title, then two rounds of twelve changes that end on the title.
    const std::vector<std::string> road = {"Level_Screen", "Minigame",     "CheckUp_View", "Baby_View",
                                           "CheckUp_View", "Level_Screen", "Minigame",     "Care_View",
                                           "Level_Screen", "Playarea",     "Level_Screen", "Main_Screen"};
    // The tour passes every screen of the game.
    std::set<std::string> toured;
    for (const Counts& c : changes) toured.insert(c.scene);
    for (const SceneRow& row : sceneRows())
        EXPECT_TRUE(toured.count(row.name)) << row.name << " is not on the tour";
    ASSERT_EQ(changes.size(), 2 + 2 * road.size()) << run.log;
    size_t pictures = 0;
    for (const auto& e : tw_test::fs::directory_iterator(TW_ASSET_DIR))
        pictures += e.path().extension() == ".png";
    // The check-up the scan pops back to has been played; the one the
    // hidden-object game leads to is new.
    std::map<std::string, Counts> first;
    for (size_t i = 0; i < changes.size(); ++i) {
        const Counts& c = changes[i];
        SCOPED_TRACE("change " + std::to_string(i) + " into " + c.scene);
        if (i >= 2) {
            EXPECT_EQ(c.scene, road[(i - 2) % road.size()]);
        }
        const bool popped = i > 0 && changes[i - 1].scene == "Baby_View";
        const Counts& seen = first.emplace(c.scene + (popped ? " after the scan" : ""), c).first->second;
        EXPECT_EQ(c.nodes, seen.nodes);
        EXPECT_EQ(c.actions, seen.actions);
        EXPECT_EQ(c.targets, seen.targets);
        EXPECT_LE(c.textures, long(pictures) + c.targets);
    }
    // Playing effects follow the sound card's clock, not the game's: only
    // their end is exact.
    EXPECT_EQ(atQuit,
              "host: live objects at quit: nodes 0, actions 0, textures 0, render targets 0, "
              "playing effects 0");
}

}  // namespace
