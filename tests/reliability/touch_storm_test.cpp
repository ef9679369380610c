// The touch-storm soak (ctest label "soak", scripts/soak): a generated script
// of more than twenty minutes of game time storms every screen through the
// real executable. It must end with exit 0, no sanitizer report (the leak
// check at exit included), every screen visited and played past its surface,
// and the live-object counts flat.
#include "tests/reliability/touch_storm.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/app/scene_registry.hpp"
#include "tests/reliability/tidewyn_run.hpp"

namespace {

using tw_test::StormScreen;
using tw_test::ViewPoint;

constexpr ViewPoint kPlay{684, 430}, kMore{680, 596};
constexpr ViewPoint kLevel1{300, 280}, kLevel2{739, 278}, kLevel3{512, 550}, kHome{90, 68};
constexpr ViewPoint kSkip{965, 72};
// The settings button and the row it opens: Level, sound, music, share.
constexpr ViewPoint kSettings{40, 74}, kLevelItem{115, 74}, kSound{190, 74}, kMusic{264, 74}, kShare{336, 74};
// The check-up's tools, thumb to target, in their order, and the cuff's pump.
constexpr std::pair<ViewPoint, ViewPoint> kCheckUpTools[] = {
    {{543, 376}, {252, 118}}, {{646, 380}, {292, 222}}, {{731, 399}, {402, 376}}, {{312, 640}, {301, 255}},
    {{547, 632}, {184, 338}}, {{807, 342}, {360, 361}}, {{751, 630}, {360, 361}},
};
constexpr ViewPoint kPump{152, 351};
// The baby scan's tape measure and heart probe.
constexpr std::pair<ViewPoint, ViewPoint> kScanTools[] = {{{291, 532}, {670, 348}}, {{739, 530}, {530, 256}}};

using Step = StormScreen::Step;

std::string point(const char* command, ViewPoint p) {
    char text[48];
    std::snprintf(text, sizeof text, "%s %.0f %.0f", command, p.x, p.y);
    return text;
}

Step tap(double wait, ViewPoint p) {
    return {wait, point("tap", p)};
}

Step drag(double wait, const std::pair<ViewPoint, ViewPoint>& tool) {
    return {wait, point("drag", tool.first) + point("", tool.second) + " 0.6"};
}

// Level 1's check-up played through, as scripts/level1.txt plays it: each
// tool once the hint reaches it, three pumps, the scanner scrubbed over the
// belly until the baby shows and the scan is pushed.
std::vector<Step> checkUpPlayed() {
    const auto& t = kCheckUpTools;
    std::vector<Step> road = {drag(3.0, t[0]),          drag(1.1, t[1]),          drag(4.4, t[2]),
                              drag(2.5, t[3]),          drag(8.5, t[4]),          tap(1.2, kPump),
                              tap(1.2, kPump),          tap(1.2, kPump),          drag(2.7, t[5]),
                              {3.1, "down 0 751 630"},  {0.05, "move 0 650 550"}, {0.05, "move 0 550 480"},
                              {0.05, "move 0 450 420"}, {0.05, "move 0 380 370"}};
    for (int i = 0; i < 74; ++i) road.push_back({0.12, i % 2 ? "move 0 363 361" : "move 0 357 361"});
    road.push_back({0.05, "up 0 363 361"});
    return road;
}

std::vector<ViewPoint> firsts(const auto& tools) {
    std::vector<ViewPoint> v;
    for (const auto& [from, to] : tools) v.push_back(from);
    return v;
}

const std::vector<StormScreen>& screens() {
    static const std::vector<StormScreen> all = [] {
        const Step play = tap(1.8, kPlay);
        const std::vector<ViewPoint> settingsRow = {kSettings, kSettings, kSound, kMusic, kShare};
        const auto with = [](std::vector<ViewPoint> a, const std::vector<ViewPoint>& b) {
            a.insert(a.end(), b.begin(), b.end());
            return a;
        };
        std::vector<StormScreen> s;
        s.push_back(
            {"Main_Screen", {}, {kMore, {150, 450}, {640, 140}}, {kPlay}, {}, "more apps page asked"});
        s.push_back({"Level_Screen", {play}, {}, {kLevel1, kLevel2, kLevel3, kHome}, {}, ""});
        // The pointer to each of the three spots over the boxes.
        const StormScreen hiddenObject = {
            "Minigame",
            {},
            settingsRow,
            {kSkip, kLevelItem},
            {{{187, 208}, {240, 451}}, {{187, 208}, {414, 451}}, {{187, 208}, {601, 451}}},
            "TAG"};
        s.push_back(hiddenObject);
        s.back().road = {play, tap(2.5, kLevel1)};
        s.push_back(hiddenObject);
        s.back().road = {play, tap(2.5, kLevel2)};
        const std::vector<Step> intoCheckUp = {play, tap(2.5, kLevel1), tap(1.9, kSkip)};
        s.push_back({"CheckUp_View",
                     intoCheckUp,
                     with(with(settingsRow, {kPump, kPump}), firsts(kCheckUpTools)),
                     {kLevelItem},
                     {std::begin(kCheckUpTools), std::end(kCheckUpTools)},
                     "Moniter_bg->setPosition"});
        std::vector<Step> intoScan = intoCheckUp;
        for (const Step& step : checkUpPlayed()) intoScan.push_back(step);
        s.push_back({"Baby_View",
                     intoScan,
                     with(settingsRow, firsts(kScanTools)),
                     {kLevelItem},
                     {std::begin(kScanTools), std::end(kScanTools)},
                     ""});
        // The book, then the panel's tattoos, colours and Close.
        s.push_back(
            {"Care_View",
             {play, tap(2.5, kLevel2), tap(1.6, kSkip)},
             with(settingsRow, {{972, 420}, {255, 163}, {420, 163}, {600, 163}, {634, 173}, {835, 60}}),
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
                     {play, tap(2.5, kLevel3)},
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
    std::string from, scene;
    long nodes, actions, textures, targets;
};

TEST(TouchStorm, TwentyMinutesOverEveryScreenEndCleanWithFlatCounts) {
    // Every screen of the game is stormed; the splash, where the storm starts, only briefly.
    for (const SceneRow& row : sceneRows()) {
        const bool stormed = std::any_of(screens().begin(), screens().end(),
                                         [&](const StormScreen& s) { return s.scene == row.name; });
        EXPECT_TRUE(stormed || row.name == sceneRows().front().name) << row.name << " has no storm";
    }
    const tw_test::StormPlan plan = tw_test::touchStorm(screens(), 12, 21 * 60);
    const auto work = tw_test::fs::path(TW_RELIABILITY_WORK) / "touch_storm";
    tw_test::fs::remove_all(work);
    tw_test::fs::create_directories(work);
    std::ofstream(work / "storm.txt") << plan.script;

    tw_test::Launch launch;
    launch.args = {"--headless", "--mute",
                   "--data-dir", (work / "data").string(),
                   "--shots",    (work / "shots").string(),
                   "--script",   (work / "storm.txt").string()};
    launch.timeLimit = std::chrono::seconds(3600);
    // The software renderer would take every core of the machine.
    launch.env = {"LP_NUM_THREADS=2"};
    const tw_test::RunResult run = tw_test::runExecutable(TW_TIDEWYN, launch);
    std::ofstream(work / "run.log") << run.log;
    const std::string tail = run.tail(4000);
    ASSERT_FALSE(run.timedOut) << tail;
    EXPECT_EQ(run.exitCode, 0) << tail;
    for (const char* sanitizer : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
        EXPECT_EQ(run.count(sanitizer), 0u) << "see " << (work / "run.log").string();
    EXPECT_EQ(run.count("host: script says quit"), 1u) << tail;

    // Scene changes, the counts after each one settled, the screen each walk
    // reached (shown when its first picture is taken) and the lines that show
    // play inside each screen, while it runs.
    std::vector<std::string> scenes = {"none"};
    std::vector<Change> changes;
    std::map<size_t, std::string> reached;
    std::map<std::string, size_t> deep;
    std::string atQuit;
    const std::regex counts(
        "host: live objects ([a-z ]+): nodes (\\d+), actions (\\d+), textures (\\d+), render targets (\\d+)");
    const std::regex walk("host: screenshot .*/walk(\\d+)\\.png");
    std::istringstream in(run.log);
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("host: running scene ", 0) == 0) scenes.push_back(l.substr(20));
        const std::string& now = scenes.back();
        for (const StormScreen& s : screens())
            if (s.scene == now && !s.deep.empty() && l.find(s.deep) != std::string::npos) ++deep[now];
        std::smatch m;
        if (std::regex_search(l, m, walk)) reached[std::stoul(m[1])] = now;
        if (!std::regex_search(l, m, counts)) continue;
        if (m[1] == "at quit")
            atQuit = l;
        else
            changes.push_back({scenes[scenes.size() - 2], now, std::stol(m[2]), std::stol(m[3]),
                               std::stol(m[4]), std::stol(m[5])});
    }

    std::map<std::string, int> entered;
    std::map<std::pair<std::string, std::string>, int> roads;
    for (size_t i = 1; i < scenes.size(); ++i) {
        ++entered[scenes[i]];
        ++roads[{scenes[i - 1], scenes[i]}];
    }
    std::cout << "storm: " << plan.seconds << " s of game time, " << plan.visits.size() << " walks, "
              << scenes.size() - 2 << " scene changes\n";
    for (const auto& [scene, n] : entered)
        std::cout << "  " << scene << " entered " << n << " times; lines of play in it: " << deep[scene]
                  << "\n";
    // Both steps of the scan done: it pops back to the check-up.
    const int scansDone = roads[{"Baby_View", "CheckUp_View"}];
    std::cout << "  baby scans played to their end: " << scansDone << "\n";
    for (size_t i = 0; i < plan.visits.size(); ++i)
        EXPECT_EQ(reached[i], plan.visits[i]) << "walk " << i << " did not reach its screen";
    for (const StormScreen& s : screens()) {
        EXPECT_GE(entered[s.scene], 2) << s.scene;
        if (!s.deep.empty()) {
            EXPECT_GT(deep[s.scene], 0u) << "the storm never got into " << s.scene;
        }
    }
    EXPECT_GT(scansDone, 0);
    if (changes.empty()) GTEST_SKIP() << "counts are printed in debug builds only";

    // Flat: a screen entered by the same road holds the same nodes, actions
    // and render targets every time (the check-up a scan pops back to is the
    // one it covered, played as far as the storm took it: counted at quit);
    // the texture cache keeps what it was asked for until quit, so textures
    // stay within the pack's pictures and the render targets' own; nothing is
    // left at quit.
    size_t pictures = 0;
    for (const auto& e : tw_test::fs::directory_iterator(TW_ASSET_DIR))
        pictures += e.path().extension() == ".png";
    std::map<std::pair<std::string, std::string>, Change> first;
    for (size_t i = 0; i < changes.size(); ++i) {
        const Change& c = changes[i];
        SCOPED_TRACE("change " + std::to_string(i) + " from " + c.from + " into " + c.scene);
        EXPECT_LE(c.textures, long(pictures) + c.targets);
        if (c.from == "Baby_View") continue;
        const Change& seen = first.emplace(std::make_pair(c.from, c.scene), c).first->second;
        EXPECT_EQ(c.nodes, seen.nodes);
        EXPECT_EQ(c.actions, seen.actions);
        EXPECT_EQ(c.targets, seen.targets);
    }
    EXPECT_EQ(atQuit,
              "host: live objects at quit: nodes 0, actions 0, textures 0, render targets 0, "
              "playing effects 0");
}

}  // namespace
