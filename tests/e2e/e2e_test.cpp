// The real `tidewyn` executable, headless, from launch through the title
// screen into the level selection: exit code, scene sequence and probe pixels.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/image/image_codec.hpp"
#include "game/app/scene_registry.hpp"

// Each test launches the executable through runTidewyn, which gives it a fresh work folder, waits
// for it to end and gathers the exit code, the terminal output, the log file and the screenshot
// folder. The scene order is then read out of the log file by sceneSequence, and colours at fixed
// spots of the screenshots are checked by probesHold. Tests that look at pictures or play through
// scenes skip themselves when a picture they rely on is absent from the asset pack. The last three
// tests feed in a bad folder, script or option and expect exit code 2, so they need no pack.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// exitCode stays -1 when the process could not be started, and is 128 plus the signal number when
// a signal ended it, so neither can pass for the 0 or 2 the tests expect.
struct TidewynRun {
    int exitCode = -1;
    std::string log;      // what the terminal got (stderr and stdout)
    std::string fileLog;  // tidewyn.log in the data folder: every line, with its level
    fs::path shots;
};

// A file that cannot be opened gives an empty string, the same as an empty file. Tests that expect
// silence therefore check the exit code as well.
std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The name picks the work folder, which is wiped first, so shots and logs of an earlier run cannot
// satisfy a check. Two runs whose results are compared after both have ended need different names.
TidewynRun runTidewyn(const std::string& name, std::vector<std::string> args) {
    TidewynRun run;
    const fs::path work = fs::path(TW_E2E_WORK) / name;
    fs::remove_all(work);
    fs::create_directories(work);
    run.shots = work / "shots";
    const fs::path logPath = work / "log.txt";
    std::vector<std::string> argv = {
        TW_TIDEWYN, "--headless",      "--mute", "--data-dir", (work / "data").string(),
        "--shots",  run.shots.string()};
    // The test's own arguments come last, after the defaults. The data folder test depends on
    // this: its second --data-dir has to win over the one set above.
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // The pointers refer into the strings of argv, so argv must not grow or change from here until
    // the process has been started.
    for (auto& a : argv) cargv.push_back(a.data());
    // posix_spawn finds the end of the argument list by this null pointer.
    cargv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The order matters: stderr is opened on the log file first, then stdout is made a copy of it.
    // Both then share one file offset, so their output is appended in turn instead of overwriting
    // each other. The other way round, stdout would go to the test runner's stderr.
    posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 2, 1);
    pid_t pid = 0;
    if (posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ) == 0) {
        int status = 0;
        // Waiting here means the logs and shots are complete before they are read below.
        waitpid(pid, &status, 0);
        // A normal exit gives its own code; a crash by signal 11, for example, gives 128 + 11 =
        // 139.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.log = readFile(logPath);
    run.fileLog = readFile(work / "data" / "tidewyn.log");
    return run;
}

// The order in which the host saw scenes run.
std::vector<std::string> sceneSequence(const std::string& log) {
    std::vector<std::string> scenes;
    std::istringstream in(log);
    // The tag is searched for anywhere in the line, because the log file puts the level in front
    // of it. The rest of the line is taken as the scene name, and a scene that runs twice is
    // listed twice.
    const std::string tag = "host: running scene ";
    for (std::string line; std::getline(in, line);)
        if (const auto at = line.find(tag); at != std::string::npos)
            scenes.push_back(line.substr(at + tag.size()));
    return scenes;
}

// The screens on the way in, as the registry names them: the splash and what
// follows it by itself, up to the level selection where the player leads on.
std::vector<std::string> wayIn() {
    std::vector<std::string> names;
    for (const char* name = sceneRows().front().name; name; name = nameAfter(name)) names.push_back(name);
    return names;
}

// wayIn() and then these screens, each a row of the registry.
std::vector<std::string> wayInThen(std::initializer_list<const char*> then) {
    std::vector<std::string> names = wayIn();
    for (const char* name : then) {
        EXPECT_NE(findScene(name), nullptr) << name << " is no screen of the game";
        names.push_back(name);
    }
    return names;
}

struct Probe {
    const char* what;
    int x, y;       // view pixels, y down
    char dominant;  // 'r', 'g' or 'b': the channel that leads there; 'k': black
};

::testing::AssertionResult probesHold(const fs::path& png, const std::vector<Probe>& probes, int width = 1024,
                                      int height = 768) {
    engine::RgbaImage img;
    if (!engine::decodeImage(png.string(), img)) return ::testing::AssertionFailure() << "no picture " << png;
    // The size is checked before any pixel is read, since the probe coordinates only make sense
    // for that size. The probes themselves are not range-checked, so they must lie inside width x
    // height.
    if (img.width != width || img.height != height)
        return ::testing::AssertionFailure() << "size " << img.width << "x" << img.height;
    for (const Probe& p : probes) {
        // Four bytes per pixel, rows from the top: the probe at 440,200 in a 1024 wide picture
        // starts at byte (200 * 1024 + 440) * 4 = 820960.
        const uint8_t* px = &img.pixels[(static_cast<size_t>(p.y) * img.width + p.x) * 4];
        const int r = px[0], g = px[1], b = px[2];
        if (p.dominant == 'k') {
            // Black allows up to 8 in each channel rather than demanding exact zeros.
            if (std::max({r, g, b}) > 8)
                return ::testing::AssertionFailure() << p.what << " at " << p.x << "," << p.y << " is (" << r
                                                     << "," << g << "," << b << "), not black";
            continue;
        }
        const int lead = p.dominant == 'r' ? r : p.dominant == 'g' ? g : b;
        const int others = p.dominant == 'r'   ? std::max(g, b)
                           : p.dominant == 'g' ? std::max(r, b)
                                               : std::max(r, g);
        // The leading channel must beat the stronger of the other two by at least 20: for 'r',
        // (120,100,90) passes and (119,100,90) fails. Testing the lead rather than exact colours
        // tolerates small rendering differences.
        if (lead < others + 20)
            return ::testing::AssertionFailure()
                   << p.what << " at " << p.x << "," << p.y << " is (" << r << "," << g << "," << b << ")";
    }
    return ::testing::AssertionSuccess();
}

TEST(EndToEnd, LaunchShowsTheSplashThenTheTitleAndPlayLeadsToTheLevelSelection) {
    if (!fs::exists(fs::path(TW_ASSET_DIR) / "MainScreenBG.png"))
        GTEST_SKIP() << "the asset pack is not built";
    const TidewynRun run =
        runTidewyn("launch_to_title", {"--script", std::string(TW_E2E_DIR) + "/launch_to_title.txt"});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(sceneSequence(run.fileLog), wayIn()) << run.fileLog;
    // The terminal stays quiet; the log file in the data folder has it all.
    EXPECT_EQ(run.log, "");
    EXPECT_NE(run.fileLog.find("debug   Title_Part3->setPosition"), std::string::npos) << run.fileLog;
    for (const char* shot : {"splash", "title", "level_selection"})
        EXPECT_TRUE(fs::exists(run.shots / (std::string(shot) + ".png"))) << shot;
    EXPECT_TRUE(probesHold(run.shots / "title.png", {
                                                        {"open water", 440, 200, 'b'},
                                                        {"the Play button", 640, 420, 'g'},
                                                        {"the title panel's frame", 505, 150, 'r'},
                                                    }));
    EXPECT_TRUE(probesHold(run.shots / "level_selection.png", {
                                                                  {"open water", 512, 300, 'b'},
                                                                  {"level 1's card", 240, 360, 'g'},
                                                                  {"level 2's card", 650, 200, 'r'},
                                                              }));
}

// Every screenshot a script asks for was written; returns how many it asks for.
size_t expectEveryShot(const fs::path& script, const TidewynRun& run) {
    std::ifstream in(script);
    size_t shots = 0;
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find("screenshot ");
        // The npos test comes first, which also keeps line[0] from being read on an empty line.
        // Lines starting with '#' are script comments and may mention a screenshot freely.
        if (at == std::string::npos || line[0] == '#') continue;
        // 11 is the length of "screenshot " with its blank. The name runs to the end of the line,
        // so trailing blanks in a script would become part of the file name.
        const std::string name = line.substr(at + 11);
        EXPECT_TRUE(fs::exists(run.shots / (name + ".png"))) << name;
        ++shots;
    }
    return shots;
}

// scripts/level1.txt plays level 1 to its end panel: the hidden-object game,
// the check-up tool by tool, the baby scan over it, and back.
TEST(EndToEnd, TheLevelOneScriptPlaysThroughTheCheckUpAndTheBabyScanAndBack) {
    if (!fs::exists(fs::path(TW_ASSET_DIR) / "ChachUp_Bg.png")) GTEST_SKIP() << "the asset pack is not built";
    const fs::path script = fs::path(TW_SCRIPTS_DIR) / "level1.txt";
    const TidewynRun run = runTidewyn("level1", {"--script", script.string()});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(sceneSequence(run.fileLog),
              wayInThen({"Minigame", "CheckUp_View", "Baby_View", "CheckUp_View", "Level_Screen"}))
        << run.fileLog;
    EXPECT_GE(expectEveryShot(script, run), 20u);
    // The check-up's traces go to the log file, not to the terminal.
    EXPECT_NE(run.fileLog.find("Com......"), std::string::npos);
    EXPECT_EQ(run.log.find("ccp("), std::string::npos) << run.log;
    // The scan has shown the baby on the monitor; the baby scan shows it big.
    EXPECT_TRUE(probesHold(run.shots / "21_checkup_cream_done.png", {{"the dark monitor", 675, 250, 'b'}}));
    EXPECT_TRUE(
        probesHold(run.shots / "23_checkup_scan_baby_on_monitor.png",
                   {{"the baby on the monitor", 675, 250, 'r'}, {"the mother's dress", 235, 400, 'r'}}));
    EXPECT_TRUE(probesHold(run.shots / "24_baby_scan.png",
                           {{"the baby", 512, 300, 'r'}, {"the scan screen", 512, 80, 'b'}}));
}

// scripts/level2.txt plays level 2 to its end panel: the hidden-object game
// with the care tools, the care activity step by step, and back.
TEST(EndToEnd, TheLevelTwoScriptPlaysBothActivitiesToTheEndPanelAndBack) {
    if (!fs::exists(fs::path(TW_ASSET_DIR) / "Careview_BG.png"))
        GTEST_SKIP() << "the asset pack is not built";
    const fs::path script = fs::path(TW_SCRIPTS_DIR) / "level2.txt";
    const TidewynRun run = runTidewyn("level2", {"--script", script.string()});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(sceneSequence(run.fileLog), wayInThen({"Minigame", "Care_View", "Level_Screen"}))
        << run.fileLog;
    EXPECT_GE(expectEveryShot(script, run), 20u);
    // The heart on her bump, tinted pink by the fourth spray.
    EXPECT_TRUE(probesHold(run.shots / "24_care_end_panel.png", {{"the pink tattoo", 380, 372, 'r'}}));
}

// Runs the same script as the launch test, where the terminal must stay empty. Here the searches
// go to run.log, what the terminal got, and not to the log file.
TEST(EndToEnd, VerboseAlsoPrintsTheDebugAndInfoLines) {
    if (!fs::exists(fs::path(TW_ASSET_DIR) / "MainScreenBG.png"))
        GTEST_SKIP() << "the asset pack is not built";
    const TidewynRun run =
        runTidewyn("verbose", {"--verbose", "--script", std::string(TW_E2E_DIR) + "/launch_to_title.txt"});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_NE(run.log.find("host: running scene Main_Screen"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("Title_Part3->setPosition"), std::string::npos) << run.log;
}

TEST(EndToEnd, AWideWindowIsStretchedOrWithLetterboxBarredAndTapsLandEitherWay) {
    if (!fs::exists(fs::path(TW_ASSET_DIR) / "MainScreenBG.png"))
        GTEST_SKIP() << "the asset pack is not built";
    // The 4:3 picture shows 1066.7 pixels wide between bars of 106.7.
    struct Case {
        const char* name;
        bool letterbox;
        char edges;  // what the window's left and right edges show
    };
    for (const Case& c : {Case{"stretched", false, 'b'}, Case{"letterbox", true, 'k'}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--window", "1280x800", "--script",
                                         std::string(TW_E2E_DIR) + "/launch_to_title.txt"};
        if (c.letterbox) args.push_back("--letterbox");
        const TidewynRun run = runTidewyn(std::string("wide_") + c.name, args);
        ASSERT_EQ(run.exitCode, 0) << run.log;
        // The script's Play tap lands on Play in both.
        EXPECT_EQ(sceneSequence(run.fileLog), wayIn()) << run.fileLog;
        const int playX = c.letterbox ? 107 + 640 * 1067 / 1024 : 640 * 1280 / 1024;
        EXPECT_TRUE(probesHold(run.shots / "title.png",
                               {
                                   {"the left edge", 20, 400, c.edges},
                                   {"the right edge", 1260, 400, c.edges},
                                   {"the Play button", playX, 420 * 800 / 768, 'g'},
                               },
                               1280, 800));
    }
}

TEST(EndToEnd, AnUnusableDataFolderStopsWithOneLineAndExitCodeTwo) {
    const fs::path work = fs::path(TW_E2E_WORK) / "bad_data";
    fs::remove_all(work);
    fs::create_directories(work);
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // first run.
    std::ofstream(work / "a_file") << "not a folder";
    struct Case {
        std::string dir;
        const char* error;
    };
    // Three different failures: the path is a file, the path lies below a file so no folder can be
    // made there, and the folder exists but takes no new files.
    const Case cases[] = {
        {(work / "a_file").string(), "it is not a folder"},
        {(work / "a_file" / "below").string(), "cannot make the data folder"},
        {"/proc", "cannot write in the data folder /proc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        // The run's own folder is bad_data_run, not bad_data, so wiping it between cases leaves
        // a_file in place.
        const TidewynRun run = runTidewyn("bad_data_run", {"--data-dir", c.dir});
        EXPECT_EQ(run.exitCode, 2);
        // rfind with position 0 matches only at the start, so this tests for the prefix.
        EXPECT_EQ(run.log.rfind("tidewyn: ", 0), 0u) << run.log;
        EXPECT_EQ(std::count(run.log.begin(), run.log.end(), '\n'), 1) << "one line: " << run.log;
        EXPECT_NE(run.log.find(c.error), std::string::npos) << run.log;
        // The child inherits the test's working directory, which is where a log opened by bare
        // name would land.
        EXPECT_FALSE(fs::exists(fs::current_path() / "tidewyn.log")) << "nothing written elsewhere instead";
    }
}

TEST(EndToEnd, AMalformedScriptStopsWithItsLineAndExitCodeTwo) {
    const TidewynRun run = runTidewyn("malformed", {"--script", std::string(TW_E2E_DIR) + "/malformed.txt"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.log.find("line 2: expected 'tap X Y'"), std::string::npos) << run.log;
    // No splash shot may exist, although the error sits on the script's second line: the script
    // has to be rejected before its run gets as far as a picture.
    EXPECT_FALSE(fs::exists(run.shots / "splash.png"));
}

TEST(EndToEnd, ABadOptionGetsOneLineAndExitCodeTwo) {
    const TidewynRun run = runTidewyn("bad_option", {"--window", "big"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.log.find("bad --window value 'big'"), std::string::npos) << run.log;
}

}  // namespace

namespace {

// The tour's screenshots, pixel for pixel, as Mesa's llvmpipe draws them on
// Debian bookworm (where CI runs): any change of any pixel of any screen
// fails here, as a pinned determinism hash does in a physics engine. A change
// meant to alter the pictures updates the value with the one this test
// prints, after looking at them (scripts/contact-sheet).
constexpr uint64_t kTourPixelsHash = 0xb33a004caa3a1555ull;

TEST(EndToEnd, TheToursScreenshotsMatchTheirPinnedHash) {
    if (!fs::exists(fs::path(TW_ASSET_DIR) / "MainScreenBG.png"))
        GTEST_SKIP() << "the asset pack is not built";
    const TidewynRun run = runTidewyn("tour_hash", {"--script", std::string(TW_SCRIPTS_DIR) + "/tour.txt"});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    if (run.fileLog.find("llvmpipe") == std::string::npos)
        GTEST_SKIP() << "pinned for llvmpipe; this renderer draws its own pixels";
    std::vector<fs::path> shots;
    for (const auto& entry : fs::directory_iterator(run.shots)) shots.push_back(entry.path());
    std::sort(shots.begin(), shots.end());
    ASSERT_FALSE(shots.empty());
    // FNV-1a over each picture's name, size and decoded pixels: the same
    // whatever the PNG encoder's choices.
    uint64_t h = 1469598103934665603ull;
    const auto add = [&h](const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
    };
    for (const fs::path& shot : shots) {
        engine::RgbaImage img;
        ASSERT_TRUE(engine::decodeImage(shot.string(), img)) << shot;
        const std::string name = shot.filename().string();
        add(name.data(), name.size());
        add(&img.width, sizeof img.width);
        add(&img.height, sizeof img.height);
        add(img.pixels.data(), img.pixels.size());
    }
    EXPECT_EQ(h, kTourPixelsHash) << "the tour's pictures changed: their hash is now 0x" << std::hex << h
                                  << " (" << shots.size() << " screenshots)";
}

}  // namespace
