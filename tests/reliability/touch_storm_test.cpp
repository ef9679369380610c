// The touch-storm soak (ctest label "soak", scripts/soak): a generated script
// of more than twenty minutes of game time storms every screen through the
// real executable. It must end with exit 0, no sanitizer report, every screen
// visited and played past its surface, and the live-object counts flat.
#include "tests/reliability/touch_storm.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/reliability/tidewyn_run.hpp"

namespace {

using tw_test::StormScreen;
using tw_test::ViewPoint;

constexpr ViewPoint kPlay{684, 430}, kMore{680, 596};
constexpr ViewPoint kLevel1{300, 280}, kLevel2{739, 278}, kLevel3{512, 550}, kHome{90, 68};
constexpr ViewPoint kSkip{965, 72};
// The settings button and the row it opens: Level, sound, music, share.
constexpr ViewPoint kSettings{40, 74}, kLevelItem{115, 74}, kSound{190, 74}, kMusic{264, 74}, kShare{336, 74};

const std::vector<StormScreen>& screens() {
    using Step = StormScreen::Step;
    const Step play{1.8, kPlay};
    const std::vector<ViewPoint> settingsRow = {kSettings, kSettings, kSound, kMusic, kShare};
    const StormScreen hiddenObject = {
        "Minigame",
        {},
        settingsRow,
        {kSkip, kLevelItem},
        // The pointer to each of the three spots over the boxes.
        {{{187, 208}, {240, 451}}, {{187, 208}, {414, 451}}, {{187, 208}, {601, 451}}},
        "TAG",
    };
    static const std::vector<StormScreen> all = [&] {
        std::vector<StormScreen> s;
        s.push_back(
            {"Main_Screen", {}, {kMore, {150, 450}, {640, 140}}, {kPlay}, {}, "more apps page asked"});
        s.push_back({"Level_Screen", {play}, {}, {kLevel1, kLevel2, kLevel3, kHome}, {}, ""});
        StormScreen one = hiddenObject, two = hiddenObject;
        one.road = {play, {2.5, kLevel1}};
        two.road = {play, {2.5, kLevel2}};
        s.push_back(one);
        s.push_back(two);
        std::vector<ViewPoint> care = settingsRow;
        // The book, then the panel's tattoos, colours and Close.
        for (ViewPoint p : {ViewPoint{972, 420}, {255, 163}, {420, 163}, {600, 163}, {634, 173}, {835, 60}})
            care.push_back(p);
        s.push_back({"Care_View",
                     {play, {2.5, kLevel2}, {1.6, kSkip}},
                     care,
                     {kLevelItem},
                     // Medicine and snack to her mouth, headphones round the bump, a food from the bowl.
                     {{{647, 598}, {272, 222}},
                      {{978, 175}, {389, 337}},
                      {{803, 576}, {272, 222}},
                      {{760, 590}, {272, 222}}},
                     "ccp("});
        std::vector<ViewPoint> colouring = settingsRow;
        // Reset, eraser, three brush sizes, the next picture; pencils.
        for (float y : {160.f, 250.f, 338.f, 426.f, 514.f, 603.f}) colouring.push_back({52, y});
        for (float y : {110.f, 200.f, 330.f, 460.f, 590.f}) colouring.push_back({990, y});
        s.push_back({"Playarea",
                     {play, {2.5, kLevel3}},
                     colouring,
                     {kLevelItem},
                     // Strokes over the page, the pencil list scrolled both ways.
                     {{{300, 250}, {700, 520}},
                      {{650, 200}, {250, 600}},
                      {{990, 600}, {990, 150}},
                      {{990, 150}, {990, 640}}},
                     "scrollTouchHandler "});
        return s;
    }();
    return all;
}

struct Change {
    std::string scene;
    long nodes, actions, textures, targets;
};

TEST(TouchStorm, TwentyMinutesOverEveryScreenEndCleanWithFlatCounts) {
    const tw_test::StormPlan plan = tw_test::touchStorm(screens(), 12, 21 * 60);
    const auto work = tw_test::fs::path(TW_RELIABILITY_WORK) / "touch_storm";
    tw_test::fs::remove_all(work);
    tw_test::fs::create_directories(work);
    std::ofstream(work / "storm.txt") << plan.script;

    tw_test::RunSpec spec;
    spec.args = {"--headless", "--mute",
                 "--data-dir", (work / "data").string(),
                 "--shots",    (work / "shots").string(),
                 "--script",   (work / "storm.txt").string()};
    spec.timeLimit = std::chrono::seconds(3600);
    // The software renderer would take every core of the machine.
    spec.env = {"LP_NUM_THREADS=2"};
    const tw_test::RunResult run = tw_test::runExecutable(TW_TIDEWYN, spec);
    std::ofstream(work / "run.log") << run.log;
    const std::string tail = run.log.substr(run.log.size() - std::min<size_t>(run.log.size(), 4000));
    ASSERT_FALSE(run.timedOut) << tail;
    EXPECT_EQ(run.exitCode, 0) << tail;
    for (const char* sanitizer : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
        EXPECT_EQ(run.count(sanitizer), 0u) << "see " << (work / "run.log").string();
    EXPECT_EQ(run.count("host: script says quit"), 1u) << tail;

    // Scene changes, the counts after each one settled, and the screen each
    // walk reached (shown when its first picture is taken).
    std::vector<std::string> scenes;
    std::vector<Change> changes;
    std::map<size_t, std::string> reached;
    std::string atQuit;
    const std::regex counts(
        "host: live objects ([a-z ]+): nodes (\\d+), actions (\\d+), textures (\\d+), render targets (\\d+)");
    const std::regex walk("host: screenshot .*/walk(\\d+)\\.png");
    std::istringstream in(run.log);
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("host: running scene ", 0) == 0) scenes.push_back(l.substr(20));
        const std::string now = scenes.empty() ? "none" : scenes.back();
        std::smatch m;
        if (std::regex_search(l, m, walk)) reached[std::stoul(m[1])] = now;
        if (!std::regex_search(l, m, counts)) continue;
        if (m[1] == "at quit")
            atQuit = l;
        else
            changes.push_back({now, std::stol(m[2]), std::stol(m[3]), std::stol(m[4]), std::stol(m[5])});
    }

    std::map<std::string, int> entered;
    for (const std::string& s : scenes) ++entered[s];
    std::cout << "storm: " << plan.seconds << " s of game time, " << plan.visits.size() << " walks, "
              << scenes.size() - 1 << " scene changes\n";
    for (const auto& [scene, n] : entered) std::cout << "  " << scene << " entered " << n << " times\n";
    for (size_t i = 0; i < plan.visits.size(); ++i)
        EXPECT_EQ(reached[i], plan.visits[i]) << "walk " << i << " did not reach its screen";
    std::set<std::string> deep;
    for (const StormScreen& s : screens()) {
        EXPECT_GE(entered[s.scene], 2) << s.scene;
        if (s.deep.empty() || !deep.insert(s.deep).second) continue;
        std::cout << "  '" << s.deep << "' lines (" << s.scene << "): " << run.count(s.deep) << "\n";
        EXPECT_GT(run.count(s.deep), 0u) << "the storm never got into " << s.scene;
    }
    if (changes.empty()) GTEST_SKIP() << "counts are printed in debug builds only";

    // Flat: a screen freshly entered holds the same nodes, actions and render
    // targets every time; the texture cache keeps what it was asked for until
    // quit, so textures stay within the pack's pictures and the render
    // targets' own; nothing is left at quit.
    size_t pictures = 0;
    for (const auto& e : tw_test::fs::directory_iterator(TW_ASSET_DIR))
        pictures += e.path().extension() == ".png";
    std::map<std::string, Change> first;
    for (size_t i = 0; i < changes.size(); ++i) {
        const Change& c = changes[i];
        SCOPED_TRACE("change " + std::to_string(i) + " into " + c.scene);
        const Change& seen = first.emplace(c.scene, c).first->second;
        EXPECT_EQ(c.nodes, seen.nodes);
        EXPECT_EQ(c.actions, seen.actions);
        EXPECT_EQ(c.targets, seen.targets);
        EXPECT_LE(c.textures, long(pictures) + c.targets);
    }
    EXPECT_EQ(atQuit,
              "host: live objects at quit: nodes 0, actions 0, textures 0, render targets 0, "
              "playing effects 0");
}

}  // namespace
