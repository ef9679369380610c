/*
 * Turns the argument list into a HostOptions, builds the help text and works out how many frames a
 * run may last. parseCommandLine walks the arguments once from left to right, stores each value as
 * it meets it and stops at the first error or help request, so the options may be partly filled
 * then. Rules that tie two options together wait until the walk is over.
 */
#include "engine/host/command_line.hpp"

#include <charconv>

namespace engine {

namespace {

// Accepts plain decimal digits only: from_chars takes no leading space or sign here, and the end
// check refuses leftovers, so "12a" fails. A number above max fails too but has already been
// stored in out, so callers pass a local and copy it after success.
bool parseUint(const std::string& s, uint64_t max, uint64_t& out) {
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && out <= max;
}

bool parseWindow(const std::string& s, int& w, int& h) {
    // Splits at the first lower-case x: "1024x768" gives "1024" and "768". With "1024x768x2" the
    // second half is "768x2", which parseUint refuses.
    const auto x = s.find('x');
    if (x == std::string::npos) return false;
    uint64_t a = 0, b = 0;
    if (!parseUint(s.substr(0, x), 16384, a) || !parseUint(s.substr(x + 1), 16384, b)) return false;
    if (a < 16 || b < 16) return false;
    // Both sides are checked before either is written, so a bad value leaves the previous size in
    // place.
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

}  // namespace

std::string commandLineHelp(const std::string& program, const std::string& logFile) {
    return "usage: " + program +
           " [options]\n"
           "  --assets DIR     look for images and sounds in DIR before the built pack\n"
           "  --data-dir DIR   where the game writes its picture and " +
           logFile +
           " (default: your data "
           "folder)\n"
           "  --window WxH     window size in pixels (default 1024x768; shrunk to fit the screen)\n"
           "  --fullscreen     start in desktop fullscreen (F11 toggles)\n"
           "  --letterbox      keep the picture's 4:3 shape, with black bars, instead of stretching it\n"
           "  --headless       no window: offscreen drawing, silent audio device\n"
           "  --script FILE    play an input script (see docs/input_script.md), then exit\n"
           "  --record FILE    write this session's input as a script (window only)\n"
           "  --shots DIR      where script screenshots go (default: current folder)\n"
           "  --seed N         seed of the random source (default 1)\n"
           "  --max-frames N   stop after N frames with exit code 3 (a script stops\n"
           "                   after an hour of game time unless this is given)\n"
           "  --finish-frames  headless: finish every frame before the next (for timing)\n"
           "  --frame-times FILE\n"
           "                   each frame's time (steps, drawing finished, shown) in ms into FILE,\n"
           "                   a summary into the log (for timing)\n"
           "  --mute           start with sound and music switched off (the settings row turns them on)\n"
           "  --verbose        also print the game's debug lines (they always go to " +
           logFile +
           ")\n"
           "  --help           this text\n";
}

// With a script and no explicit limit this gives 60 * 60 * 60 = 216000 frames. The 0 for a session
// without a script is what FrameLoop takes as no limit.
uint64_t frameLimit(const HostOptions& options) {
    if (options.maxFrames) return *options.maxFrames;
    return options.scriptFile.empty() ? 0 : kScriptFrameCeiling;
}

ParseOutcome parseCommandLine(const std::vector<std::string>& args, HostOptions& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // Splits at the first '=' only, so "--shots=a=b" gives the name "--shots" and the value
        // "a=b". Arguments without the leading dashes stay whole.
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        // Guards the plain switches: "--mute=1" is an error rather than a silently dropped value.
        const auto flag = [&]() {
            if (inlineValue) {
                error = "option " + name + " takes no value";
                return false;
            }
            return true;
        };
        // Takes the inline value first, else consumes the next argument by advancing i, so that
        // the loop does not read it as an option. A value that begins with two dashes can only be
        // given inline, as in "--assets=--odd".
        const auto value = [&](std::string& v) {
            if (inlineValue) {
                v = *inlineValue;
            } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
                // "--assets --mute" lacks a folder; it does not name one "--mute".
                v = args[++i];
            } else {
                error = "option " + name + " needs a value";
                return false;
            }
            // Catches "--data-dir=" and an empty quoted argument. An empty string means "not
            // given" in several options, so it would otherwise pass unnoticed.
            if (v.empty()) {
                error = "option " + name + " needs a value";
                return false;
            }
            return true;
        };
        std::string v;
        if (name == "--help" || name == "-h") {
            // Returns at once: later arguments are not looked at, and the checks below the loop
            // are skipped.
            return ParseOutcome::Help;
        } else if (name == "--assets") {
            if (!value(out.assetOverrideDir)) return ParseOutcome::Error;
        } else if (name == "--data-dir") {
            if (!value(out.dataDir)) return ParseOutcome::Error;
        } else if (name == "--window") {
            if (!value(v)) return ParseOutcome::Error;
            if (!parseWindow(v, out.windowWidth, out.windowHeight)) {
                error = "bad --window value '" + v + "' (expected WxH, e.g. 1024x768, each 16..16384)";
                return ParseOutcome::Error;
            }
        } else if (name == "--fullscreen") {
            if (!flag()) return ParseOutcome::Error;
            out.fullscreen = true;
        } else if (name == "--letterbox") {
            if (!flag()) return ParseOutcome::Error;
            out.letterbox = true;
        } else if (name == "--headless") {
            if (!flag()) return ParseOutcome::Error;
            out.headless = true;
        } else if (name == "--script") {
            if (!value(out.scriptFile)) return ParseOutcome::Error;
        } else if (name == "--record") {
            if (!value(out.recordFile)) return ParseOutcome::Error;
        } else if (name == "--shots") {
            if (!value(out.shotsDir)) return ParseOutcome::Error;
        } else if (name == "--seed") {
            if (!value(v)) return ParseOutcome::Error;
            uint64_t s = 0;
            if (!parseUint(v, UINT32_MAX, s)) {
                error = "bad --seed value '" + v + "' (expected a whole number 0..4294967295)";
                return ParseOutcome::Error;
            }
            // The bound passed to parseUint makes this narrowing lossless.
            out.seed = static_cast<uint32_t>(s);
        } else if (name == "--max-frames") {
            if (!value(v)) return ParseOutcome::Error;
            uint64_t n = 0;
            // Zero is refused because frameLimit would hand it on and FrameLoop would read it as
            // no limit.
            if (!parseUint(v, 1000000000000ull, n) || n == 0) {
                error = "bad --max-frames value '" + v + "' (expected a whole number 1..1000000000000)";
                return ParseOutcome::Error;
            }
            out.maxFrames = n;
        } else if (name == "--finish-frames") {
            if (!flag()) return ParseOutcome::Error;
            out.finishFrames = true;
        } else if (name == "--frame-times") {
            if (!value(out.frameTimesFile)) return ParseOutcome::Error;
        } else if (name == "--mute") {
            if (!flag()) return ParseOutcome::Error;
            out.mute = true;
        } else if (name == "--verbose") {
            if (!flag()) return ParseOutcome::Error;
            out.verbose = true;
        } else {
            // Shows the argument as typed, with any "=value" part that was cut off name.
            error = "unknown option '" + args[i] + "' (see --help)";
            return ParseOutcome::Error;
        }
    }
    // Checked after the loop because the options may come in either order.
    if (out.headless && !out.recordFile.empty()) {
        error = "--record needs a window (it records what the player does); drop --headless";
        return ParseOutcome::Error;
    }
    if (out.headless && out.fullscreen) {
        error = "--fullscreen needs a window; drop --headless";
        return ParseOutcome::Error;
    }
    return ParseOutcome::Run;
}

}  // namespace engine
