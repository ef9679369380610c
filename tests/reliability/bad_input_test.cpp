// Hostile files, full disks and stuck runs, through the real executable: broken
// files dropped in front of the pack with --assets, numbers out of range,
// signals and frame limits. Each case expects its exit code, its one log line
// and the run going on to the end of its script, without a sanitizer report.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/fixtures/hostile_files.hpp"
#include "tests/reliability/tidewyn_run.hpp"

namespace {

namespace fs = std::filesystem;
using tw_test::Bytes;

// Title at 1.5 s (its sound, the bubbles), Play at 3.2 s into the level
// selection (its particles), the last picture, then quit.
constexpr const char* kTour =
    "seed 1\nat 2.0 screenshot title\nat 3.2 tap 684 430\nat 4.5 screenshot end\nat 4.6 quit\n";
// Ends right after one picture of the title, which is up from 1.5 s, for cases that need nothing
// later in the game.
constexpr const char* kOneShot = "seed 1\nat 2.0 screenshot title\nat 2.1 quit\n";
// Into the hidden-object game, open the settings row and tap Share.
constexpr const char* kShare =
    "seed 1\nat 3.2 tap 684 430\nat 5.6 tap 300 280\nat 8.0 tap 40 74\nat 9.5 tap 336 74\nat 10.0 quit\n";

// A file that cannot be opened gives empty Bytes rather than an error, which is why the tests
// check a size before they use the pack.
Bytes packFile(const std::string& name) {
    std::ifstream in(fs::path(TW_ASSET_DIR) / name, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Rounds down, so 5 bytes give the first 2, and empty input stays empty.
Bytes half(const Bytes& b) {
    return Bytes(b.begin(), b.begin() + long(b.size() / 2));
}

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// The entries go in unescaped, so they must be well-formed XML themselves; otherwise the parser
// would stop before the value under test.
std::string particles(const std::string& entries) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + entries + "</dict></plist>";
}

// Opens and closes the same number of arrays, so the XML stays well-formed and depth is the one
// thing wrong with it: 5000 levels against a limit of 32.
std::string nested(int depth) {
    std::string xml = "<plist><dict><key>emitter</key>";
    for (int i = 0; i < depth; ++i) xml += "<array>";
    for (int i = 0; i < depth; ++i) xml += "</array>";
    return xml + "</dict></plist>";
}

// The tables fill this in by position, so the order of the fields matters. A row that needs a late
// field spells out the ones before it, and a field added in the middle would shift the values of
// existing rows.
struct Case {
    std::string what;
    std::vector<std::pair<std::string, Bytes>> assets;  // dropped into --assets
    std::string line;    // appears exactly once ("" when the case expects no line)
    std::string detail;  // and this on the same line
    // The tables expect 0 for a run that plays to its end, 1 when a screenshot could not be made,
    // 2 for a script that is refused, 3 at the frame limit and 128 plus the number after a signal.
    int exitCode = 0;
    std::string script = kTour;
    std::string ends = "host: script says quit";  // shows the run reached its end ("" if it never starts)
    // Placed after the standard arguments, so an option given here comes second on the command
    // line.
    std::vector<std::string> args = {};
    std::vector<std::string> env = {};
    // Plays the part of a full disk: the cases set 16 * 1024 and expect writing a picture to fail.
    long fileSizeLimit = 0;
    int signal = 0;
    // Texts that must not occur in the log at all, such as a dialog that would report success.
    std::vector<std::string> absent = {};
    std::string inLogFile = "";                                   // the data folder's tidewyn.log holds this
    std::vector<std::pair<std::string, std::string>> links = {};  // name -> target, in --assets
};

// Runs one case from start to end: lays out a work folder, launches the executable on it, then
// compares the exit code, the log and the log file with the case. The checks are EXPECTs, so one
// failure does not hide the others.
void runCase(const Case& c) {
    SCOPED_TRACE(c.what);
    std::string slug;
    // Makes a folder name: "a NaN particle count" becomes "a_NaN_particle_count". Descriptions
    // must therefore differ in more than punctuation, or two cases would share a folder. The cast
    // is needed because isalnum is undefined for negative char values.
    for (char ch : c.what) slug += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    const fs::path work = fs::path(TW_RELIABILITY_WORK) / slug;
    // A tidewyn.log left by an earlier run could otherwise satisfy the inLogFile check.
    fs::remove_all(work);
    // Made even for a case without assets, as the path is passed to --assets regardless.
    fs::create_directories(work / "assets");
    for (const auto& [name, bytes] : c.assets) tw_test::writeAll(work / "assets" / name, bytes);
    // create_symlink throws if the name exists, so a name may stand in assets or in links but not
    // in both.
    for (const auto& [name, target] : c.links) fs::create_symlink(target, work / "assets" / name);
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // the launch.
    std::ofstream(work / "script.txt") << c.script;

    tw_test::Launch launch;
    launch.args = {"--headless", "--mute",
                   "--assets",   (work / "assets").string(),
                   "--data-dir", (work / "data").string(),
                   "--shots",    (work / "shots").string(),
                   "--script",   (work / "script.txt").string()};
    launch.args.insert(launch.args.end(), c.args.begin(), c.args.end());
    launch.env = c.env;
    launch.fileSizeLimit = c.fileSizeLimit;
    launch.signal = c.signal;
    const tw_test::RunResult run = tw_test::runExecutable(TW_TIDEWYN, launch);

    EXPECT_FALSE(run.timedOut) << run.tail();
    EXPECT_EQ(run.exitCode, c.exitCode) << run.tail();
    if (!c.line.empty()) {
        // Exactly one: zero means the fault went unreported, more means it is reported again, for
        // instance on every draw.
        EXPECT_EQ(run.count(c.line), 1u) << "'" << c.line << "' once\n" << run.tail();
        const size_t at = run.log.find(c.line);
        // The EXPECT above does not stop the function, so a missing line still arrives here and
        // has no position to work from.
        if (at != std::string::npos) {
            // Cuts out the whole line around the match. In "a\nbcd\n" with the match at 3, rfind
            // gives 1, start is 2, the next newline is at 5 and the result is "bcd". With no
            // newline before the match, npos + 1 wraps to 0, the start of the log.
            const size_t start = run.log.rfind('\n', at) + 1;
            const std::string line = run.log.substr(start, run.log.find('\n', at) - start);
            // An empty detail is found in every string, so a case without one passes here.
            EXPECT_NE(line.find(c.detail), std::string::npos) << line;
        }
    }
    if (!c.ends.empty()) {
        EXPECT_EQ(run.count(c.ends), 1u) << run.tail();
    }
    for (const std::string& a : c.absent) EXPECT_EQ(run.count(a), 0u) << a << "\n" << run.tail();
    if (!c.inLogFile.empty()) {
        // Read from the data folder, apart from the captured output: a message may reach one and
        // not the other.
        const std::string file = tw_test::readAll(work / "data" / "tidewyn.log");
        EXPECT_NE(file.find(c.inLogFile), std::string::npos) << file;
    }
    // The opening words of reports by the address, leak and undefined-behaviour sanitizers; in a
    // build without them the counts are simply 0.
    for (const char* sanitizer : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
        EXPECT_EQ(run.count(sanitizer), 0u) << run.tail();
}

TEST(BadInput, BrokenImagesAreLoggedOnceAndDrawnAsThePlaceholder) {
    const Bytes background = packFile("MainScreenBG.png");
    // Half of a missing file would be an empty one, and the case would then test something else,
    // so the pack is checked first.
    ASSERT_GT(background.size(), 1000u) << "the asset pack is not built";
    const std::string kSplash = "SplashIPAD.png", kTitle = "MainScreenBG.png";
    // The wording depends on where a picture fails. A wrong signature, too few bytes or a declared
    // side over 8192 gives "broken image", while data that runs past the end gives "renderer:
    // cannot decode image".
    const Case cases[] = {
        {"a PNG chunk past the end of the file (hung the first draw)",
         {{kSplash, tw_test::pngChunkPastTheEnd()}},
         "renderer: cannot decode image SplashIPAD.png",
         "PNG chunk runs past the end of the file"},
        {"a PNG declaring 20000 a side",
         {{kSplash, tw_test::pngHeaderOnly(20000, 20000)}},
         "broken image: SplashIPAD.png",
         "declares 20000x20000, over the limit of 8192 a side"},
        {"a PNG declaring 32768 a side",
         {{kSplash, tw_test::pngHeaderOnly(32768, 32768)}},
         "broken image: SplashIPAD.png",
         "declares 32768x32768"},
        {"a PNG cut in half",
         {{kTitle, half(background)}},
         "renderer: cannot decode image MainScreenBG.png",
         "runs past the end"},
        {"a zero-byte image", {{kTitle, {}}}, "broken image: MainScreenBG.png", "too short for a PNG"},
        {"a GIF under a .png name",
         {{kTitle, tw_test::gifBytes()}},
         "broken image: MainScreenBG.png",
         "not a PNG"},
    };
    for (const Case& c : cases) runCase(c);
}

TEST(BadInput, BrokenSoundsAreLoggedOnceAndPlayNothing) {
    const Bytes title = packFile("Title.mp3");
    ASSERT_GT(title.size(), 1000u) << "the asset pack is not built";
    // Two rows expect no line in the output: the effect cut in half, whose warning is looked for
    // in the log file, and the hour of music. The same 3600 s as an effect is refused, being over
    // the 60 s limit.
    const Case cases[] = {
        {"a zero-byte effect", {{"Title.mp3", {}}}, "cannot decode sound", "Title.mp3"},
        {"an image under an .mp3 name",
         {{"Title.mp3", packFile("Home.png")}},
         "cannot decode sound",
         "Title.mp3"},
        {"an effect cut in half (the decoder's warning reached the terminal only)",
         {{"Title.mp3", half(title)}},
         "",
         "",
         0,
         kTour,
         "host: script says quit",
         {},
         {},
         0,
         0,
         {},
         "warning library: Warning: Xing stream size off"},
        {"a zero-byte music track", {{"Bg_Music.mp3", {}}}, "cannot decode music", "Bg_Music.mp3"},
        {"a MIDI file under the music's name (both hosts hung at the title, deaf to SIGTERM)",
         {{"Bg_Music.mp3", tw_test::midiBytes()}},
         "cannot decode music (not an MP3): Bg_Music.mp3",
         ""},
        {"a MIDI file under an effect's name",
         {{"Title.mp3", tw_test::midiBytes()}},
         "cannot decode sound (not an MP3): Title.mp3",
         ""},
        {"an hour-long effect (decoded whole: 1.3 GB)",
         {{"Title.mp3", tw_test::silentMp3(3600.0)}},
         "cannot decode sound (longer than 60 s, the limit for an effect): Title.mp3",
         ""},
        {"an hour-long music track streams", {{"Bg_Music.mp3", tw_test::silentMp3(3600.0)}}, "", ""},
    };
    for (const Case& c : cases) runCase(c);
}

TEST(BadInput, BrokenParticleFilesAreLoggedOnceAndEmitNothing) {
    const std::string kBubbles = "BackGround_BBl_Particle.plist";
    // Each refused file is reported under this one line, so the rows differ in the detail, which
    // names the key or the limit.
    const std::string kLine = "broken particle file: " + kBubbles;
    const Bytes bubbles = packFile(kBubbles);
    ASSERT_GT(bubbles.size(), 100u) << "the asset pack is not built";
    // The coverage in the 300-point row is 20000 x 300 x 300 = 1.8e9 square points over a screen
    // of 1024 x 768 = 786432, which gives 2288.82 against a limit of 16. A count of 20000 is
    // itself still in range, so the row with just that many expects no complaint, while 100000 is
    // refused on the count before size matters.
    const Case cases[] = {
        {"particles nested 5000 deep (overflowed the stack)",
         {{kBubbles, text(nested(5000))}},
         kLine,
         "nested deeper than 32 levels"},
        {"a NaN particle count",
         {{kBubbles, text(particles("<key>maxParticles</key><real>nan</real>"))}},
         kLine,
         "maxParticles: nan is out of range"},
        {"a blend factor of 1e39",
         {{kBubbles, text(particles("<key>blendSource</key><real>1e39</real>"))}},
         kLine,
         "blendSource: 1e+39 is out of range"},
        {"20000 live particles (drew nothing and logged every frame)",
         {{kBubbles, text(particles("<key>maxParticles</key><integer>20000</integer><key>emissionRate</key>"
                                    "<real>100000</real><key>lifespan</key><real>100</real>"))}},
         "",
         "",
         0,
         kTour,
         "host: script says quit",
         {},
         {},
         0,
         0,
         {"too large"}},
        {"100000 particles of 3000 points, every number in range (12 s a frame, 1.4 GB)",
         {{kBubbles,
           text(particles("<key>maxParticles</key><integer>100000</integer><key>emissionRate</key>"
                          "<real>100000</real><key>lifespan</key><real>1000</real><key>startSize</key>"
                          "<real>3000</real><key>endSize</key><real>3000</real>"))}},
         kLine,
         "maxParticles: 100000 is out of range (0 .. 20000)"},
        {"20000 particles of 300 points",
         {{kBubbles,
           text(particles("<key>maxParticles</key><integer>20000</integer><key>emissionRate</key>"
                          "<real>100000</real><key>lifespan</key><real>1000</real><key>startSize</key>"
                          "<real>300</real>"))}},
         kLine,
         "would cover 2288.82 screens, over the limit of 16"},
        {"a particle file cut in half", {{kBubbles, half(bubbles)}}, kLine, "XML error"},
        {"a zero-byte particle file", {{kBubbles, {}}}, kLine, "XML error"},
        {"an image under a .plist name", {{kBubbles, packFile("Home.png")}}, kLine, "XML error"},
    };
    for (const Case& c : cases) runCase(c);
}

// Into each screen and played there: the hidden-object game of level 1 and
// its skip; the check-up's first tools, or all of them and the baby scan; the
// care activity after level 2's skip, the medicine given (a
// burst) and the headphones (notes); the colouring book painted, a pencil
// picked and the next picture.
constexpr const char* kHiddenObject =
    "seed 1\nat 3.2 tap 684 430\nat 5.6 tap 300 280\nat 8.0 screenshot hidden\nat 8.5 tap 965 72\n"
    "at 10.5 screenshot after\nat 10.6 quit\n";
// Each drag is spelled out as moves 0.1 s apart, about six frames at 60 a second, so the game sees
// the finger at points along the way and not just at its two ends.
constexpr const char* kCare =
    "seed 1\nat 3.2 tap 684 430\nat 5.6 tap 739 278\nat 7.5 tap 965 72\n"
    "at 10.0 down 0 647 598\nwait 0.1\nmove 0 560 500\nwait 0.1\nmove 0 460 400\nwait 0.1\n"
    "move 0 360 300\nwait 0.1\nmove 0 272 222\nup 0 272 222\n"
    "at 12.0 down 0 978 175\nwait 0.1\nmove 0 850 220\nwait 0.1\nmove 0 700 260\nwait 0.1\n"
    "move 0 550 300\nwait 0.1\nmove 0 389 337\nwait 0.1\nup 0 389 337\n"
    "at 14.0 screenshot care\nat 14.1 quit\n";
// Level 1's hidden-object game skipped into the check-up, its first two tools.
constexpr const char* kCheckUp =
    "seed 1\nat 3.2 tap 684 430\nat 5.6 tap 300 280\nat 7.5 tap 965 72\n"
    "at 10.5 drag 543 376 252 118 0.6\nat 11.6 drag 646 380 292 222 0.6\nat 13.0 screenshot checkup\n"
    "at 13.1 quit\n";
// The live-object tour's first round as far as the check-up's end panel: all
// seven tools, the baby scan's two steps and its pop.
std::string checkUpAndScan() {
    const std::string tour = tw_test::readAll(fs::path(TW_RELIABILITY_DIR) / "live_objects_tour.txt");
    // Keeps the tour up to its "at 61 back" and ends it with a picture at 60 s, so the times still
    // rise. If that text is not found, substr keeps the whole tour and the added lines no longer
    // follow in order.
    return tour.substr(0, tour.find("at 61 back\n")) + "at 60 screenshot scanned\nat 60.1 quit\n";
}
// Paints once before the pencil is picked and once after, so the brush is used with both colours
// before the picture changes.
constexpr const char* kColouring =
    "seed 1\nat 3.2 tap 684 430\nat 5.6 tap 512 550\nat 8.0 drag 380 420 620 380 0.6\n"
    "at 9.0 tap 990 330\nat 9.5 drag 300 300 700 500 0.5\nat 10.5 tap 50 603\n"
    "at 11.5 screenshot colouring\nat 11.6 quit\n";

// The cases of one screen (a test each, so that they run side by side): the
// file and what it holds, the line that names it once (and a detail on that
// line), and the road into the screen.
std::vector<Case> brokenFilesOf(const std::string& screen) {
    // Reads the pack on every call, whichever screen is asked for; the rows below choose what is
    // kept.
    const Bytes bubbles = packFile("BackGround_BBl_Particle.plist");
    const Bytes brush = packFile("Brush_1.png");
    const std::string kScan = checkUpAndScan();
    std::vector<Case> cases;
    // Adds a row if it belongs to the requested screen. All rows are written out one after another
    // and their bytes are built each time, but those of other screens are dropped at the first
    // line.
    const auto c = [&](const char* of, std::string what, std::string name, Bytes bytes, std::string line,
                       std::string detail, std::string script) {
        if (screen != of) return;
        // Fills the first four fields by position; the script is set by name because exitCode lies
        // in between.
        Case k{what, {{name, std::move(bytes)}}, line, detail};
        k.script = script;
        cases.push_back(std::move(k));
    };
    // Each row pairs its file with a road that reaches it. A file that is never loaded logs no
    // line, and the count of exactly one would fail.
    c("HiddenObjectGame", "the level selection's particles nested 5000 deep",
      "Level_Selection_Particle.plist", text(nested(5000)),
      "broken particle file: Level_Selection_Particle.plist", "nested deeper than 32 levels", kHiddenObject);
    c("HiddenObjectGame", "the hidden-object background cut in half", "Minigame_bg.png",
      half(packFile("Minigame_bg.png")), "renderer: cannot decode image Minigame_bg.png", "runs past the end",
      kHiddenObject);
    c("HiddenObjectGame", "the hidden-object voice empty", "HiddenObjectVocal.mp3", {}, "cannot decode sound",
      "HiddenObjectVocal.mp3", kHiddenObject);
    c("CheckUp", "the check-up room cut in half", "ChachUp_Bg.png", half(packFile("ChachUp_Bg.png")),
      "renderer: cannot decode image ChachUp_Bg.png", "runs past the end", kCheckUp);
    c("CheckUp", "the check-up voice an image", "Checkupvocal.mp3", packFile("Home.png"),
      "cannot decode sound", "Checkupvocal.mp3", kCheckUp);
    // Takes the long road with all seven tools, since kCheckUp ends after the first two.
    c("CheckUp", "the cuff's pump empty", "Pressure.mp3", {}, "cannot decode sound", "Pressure.mp3", kScan);
    c("BabyScan", "the scan's room empty", "Baby_BG.png", {}, "broken image: Baby_BG.png",
      "too short for a PNG", kScan);
    c("BabyScan", "the baby on the scan a GIF", "Layer_Baby.png", tw_test::gifBytes(),
      "broken image: Layer_Baby.png", "not a PNG", kScan);
    c("CareActivity", "the care room a GIF", "Careview_BG.png", tw_test::gifBytes(),
      "broken image: Careview_BG.png", "not a PNG", kCare);
    // Sound lines are matched by their general text, with the file name as the detail on the same
    // line.
    c("CareActivity", "the care voice empty", "carevocal.mp3", {}, "cannot decode sound", "carevocal.mp3",
      kCare);
    c("CareActivity", "the burst's particles cut in half", "Tool_Cmplt_Particle.plist", half(bubbles),
      "broken particle file: Tool_Cmplt_Particle.plist", "XML error", kCare);
    c("CareActivity", "the headphones' notes an image", "sound_particle.plist", packFile("Home.png"),
      "broken particle file: sound_particle.plist", "XML error", kCare);
    c("ColouringBook", "the brush cut in half (painted with the placeholder)", "Brush_1.png", half(brush),
      "renderer: cannot decode image Brush_1.png", "runs past the end", kColouring);
    c("ColouringBook", "every pencil's picture a GIF", "Pencil2.png", tw_test::gifBytes(),
      "broken image: Pencil2.png", "not a PNG", kColouring);
    c("ColouringBook", "the next picture empty", "colorBook_IMG_2.png", {},
      "broken image: colorBook_IMG_2.png", "too short for a PNG", kColouring);
    // Empty for a name that matches no row, which the test below treats as a failure.
    return cases;
}

// The parameter is the name of a screen, compared as text with the first argument of the rows
// above.
class BrokenFilesOfEachScreen : public testing::TestWithParam<std::string> {};

TEST_P(BrokenFilesOfEachScreen, AreLoggedOnceAndItPlaysOn) {
    ASSERT_GT(packFile("Brush_1.png").size(), 100u) << "the asset pack is not built";
    // Guards the cut made in checkUpAndScan: without this drag the baby scan is never entered, and
    // its rows would fail with nothing to say why.
    ASSERT_NE(checkUpAndScan().find("drag 739 530 530 256"), std::string::npos)
        << "the tour reaches the scan";
    const std::vector<Case> cases = brokenFilesOf(GetParam());
    ASSERT_FALSE(cases.empty());
    for (const Case& k : cases) runCase(k);
}

// The names must match those in brokenFilesOf letter for letter. They also become the end of the
// test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(BadInput, BrokenFilesOfEachScreen,
                         testing::Values("HiddenObjectGame", "CheckUp", "BabyScan", "CareActivity",
                                         "ColouringBook"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// A read that fails (EIO: /proc/self/mem reads so at its start, even as root)
// is one line for every kind of file; a particle file's aborted the game.
TEST(BadInput, FilesWhoseReadFailsAreLoggedOnceAndItPlaysOn) {
    // Puts a link in place of the file, so opening succeeds and the first read fails. The detail
    // is the system's text for EIO and is the same for all kinds of file.
    const auto failing = [](const std::string& name, std::string line) {
        Case c{"a read error on " + name, {}, std::move(line), "cannot read (Input/output error)"};
        c.links = {{name, "/proc/self/mem"}};
        return c;
    };
    const Case cases[] = {
        failing("BackGround_BBl_Particle.plist", "broken particle file: BackGround_BBl_Particle.plist"),
        failing("SplashIPAD.png", "broken image: SplashIPAD.png"),
        failing("Title.mp3", "audio: cannot decode sound"),
    };
    for (const Case& c : cases) runCase(c);
}

TEST(BadInput, ScriptNumbersOutOfRangeStopTheRunBeforeItStarts) {
    const Case cases[] = {
        {"a quit at 1e20 seconds (quit at frame 0)",
         {},
         "line 2: expected 'at SECONDS COMMAND'",
         "SECONDS 0..604800",
         2,
         "at 1 screenshot early\nat 1e20 quit\n",
         ""},
        {"a time of 1e38",
         {},
         "line 1: expected 'at SECONDS COMMAND'",
         "SECONDS 0..604800",
         2,
         "at 1e38 back\n",
         ""},
        {"thirty holds of a day in half a kilobyte (ran out of memory)",
         {},
         "line 2: the drags and holds add up to more than 100000 frames",
         "",
         2,
         [] {
             std::string s = "down 0 1 1\n";
             for (int i = 0; i < 30; ++i) s += "hold 0 1 1 99999\n";
             return s;
         }(),
         ""},
    };
    for (const Case& c : cases) runCase(c);
}

// A script is counted as it is read (a stream has no size to ask), and one
// that cannot be read says why instead of playing as an empty script.
TEST(BadInput, ScriptsThatCannotBeReadSayWhyAndStopTheRunBeforeItStarts) {
    // Gives a second --script behind the standard one, and the cases expect the later path to be
    // used. The kTour in these rows is still written to the work folder but is not what the run
    // reads.
    const auto script = [](const std::string& path) { return std::vector<std::string>{"--script", path}; };
    // The last row differs from the rest: the mark in front of the first line is to be skipped, so
    // the script plays to its end, takes its picture and exits with 0.
    const Case cases[] = {
        {"/dev/zero as the script (read without bound: 2.1 GB in 1.7 s)",
         {},
         "tidewyn: /dev/zero: longer than 8 MB",
         "",
         2,
         kTour,
         "",
         script("/dev/zero")},
        {"a folder as the script (said it was longer than 8 MB)",
         {},
         "tidewyn: cannot read script / (a folder, not a file)",
         "",
         2,
         kTour,
         "",
         script("/")},
        {"a script whose read fails (played as an empty script, exit 0)",
         {},
         "tidewyn: cannot read script /proc/self/mem (Input/output error)",
         "",
         2,
         kTour,
         "",
         script("/proc/self/mem")},
        {"a script that is not there",
         {},
         "tidewyn: cannot read script /nonexistent/script.txt (No such file or directory)",
         "",
         2,
         kTour,
         "",
         script("/nonexistent/script.txt")},
        {"a byte-order mark before the first line (failed line 1)",
         {},
         "host: screenshot ",
         "title.png",
         0,
         std::string("\xEF\xBB\xBF") + kOneShot},
    };
    for (const Case& c : cases) runCase(c);
}

TEST(BadInput, RunsEndCleanlyOnSignalsLimitsAndFailedPictures) {
    // Quits at 600 s, so that the signal and not the script ends the run.
    const std::string kLong = "seed 1\nat 2.0 screenshot title\nat 600 quit\n";
    // Expected in place of the script's own quit line, to show that a stopped run still goes
    // through its normal ending.
    const std::string kEnds = "host: headless run ends after";
    // A signal ends the run with 128 plus its number, so SIGTERM, 15, gives 143. With the same
    // size limit on files, a failed screenshot makes the exit code 1, while a failed Share in the
    // game leaves it at 0 and must not bring up the dialog.
    const Case cases[] = {
        {"SIGTERM", {}, "host: stopped by signal 15", "", 128 + SIGTERM, kLong, kEnds, {}, {}, 0, SIGTERM},
        {"SIGINT", {}, "host: stopped by signal 2", "", 128 + SIGINT, kLong, kEnds, {}, {}, 0, SIGINT},
        {"SIGHUP (a closed terminal: ended without a line)",
         {},
         "host: stopped by signal 1",
         "",
         128 + SIGHUP,
         kLong,
         kEnds,
         {},
         {},
         0,
         SIGHUP},
        {"a frame limit",
         {},
         "host: stopped at the frame limit of 30 frames",
         "",
         3,
         kTour,
         kEnds,
         {"--max-frames", "30"}},
        {"a screenshot on the quit's frame (was dropped)",
         {},
         "host: screenshot ",
         "last.png",
         0,
         "seed 1\nat 2.0 screenshot last\nat 2.0 quit\n"},
        {"no GL (exited 0 without its screenshots)",
         {},
         "host: no screenshot",
         "title.png",
         1,
         kOneShot,
         "host: script says quit",
         {},
         {"__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/none.json"}},
        {"a screenshot on a full disk",
         {},
         "host: could not write screenshot",
         "title.png: write",
         1,
         kOneShot,
         "host: script says quit",
         {},
         {},
         16 * 1024},
        {"share on a full disk (destroyed the picture and said it was saved)",
         {},
         "could not save picture to",
         "Image_Save.png: write",
         0,
         kShare,
         "host: script says quit",
         {},
         {},
         16 * 1024,
         0,
         {"dialog \"Your picture\""}},
    };
    for (const Case& c : cases) runCase(c);
}

}  // namespace
