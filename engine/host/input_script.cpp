/*
 * Reads a script of timed input commands into a list that gives each one a frame. load reads a
 * bounded number of bytes and hands the text to parse, which goes line by line and stops at the
 * first mistake with a message that names the line. parse keeps a cursor in seconds: wait, at,
 * hold and drag move it, and scriptFrameAt turns it into each command's frame. The grammar table
 * gives a command its kind and arguments. Two further functions convert points between script
 * coordinates and the picture's place in the view.
 */
#include "engine/host/input_script.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>

#include "engine/assets/file_reader.hpp"

namespace engine {

// Gives the first frame at or after a time. The 1e-3 absorbs rounding errors: a quotient of
// 30.0000001 gives frame 30, not 31, while 30.5 gives 31. The negated test sends NaN to frame 0
// too, and the upper limit keeps the cast in range.
uint64_t scriptFrameAt(double seconds) {
    if (!(seconds > 0)) return 0;
    seconds = std::min(seconds, kMaxScriptSeconds);
    return static_cast<uint64_t>(std::ceil(seconds / kScriptFrameSeconds - 1e-3));
}

// Script coordinates span the picture, whatever its size: half of kScriptWidth on a picture that
// starts at 100 and is 400 wide gives 100 + 200 = 300.
Vec2 scriptToView(Vec2 script, const Rect& picture) {
    return {picture.origin.x + script.x * picture.size.width / kScriptWidth,
            picture.origin.y + script.y * picture.size.height / kScriptHeight};
}

// The inverse of scriptToView. An empty picture counts as 1 wide or high, which avoids a division
// by zero.
Vec2 viewToScript(Vec2 view, const Rect& picture) {
    const float w = picture.size.width > 0.f ? picture.size.width : 1.f;
    const float h = picture.size.height > 0.f ? picture.size.height : 1.f;
    return {(view.x - picture.origin.x) * kScriptWidth / w, (view.y - picture.origin.y) * kScriptHeight / h};
}

namespace {

bool number(const std::string& word, double& out) {
    if (word.empty()) return false;
    std::istringstream in(word);
    in >> out;
    // The eof test makes the whole word count: '12s' reads as 12, but is refused for the letter
    // left over.
    return !in.fail() && in.eof() && std::isfinite(out);
}

bool wholeNumber(const std::string& word, uint64_t max, uint64_t& out) {
    // Digits alone, as stoull would take '-1' and wrap it round. Ten of them at most cannot
    // overflow 64 bits, so the limit can be checked after the conversion.
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos || word.size() > 10)
        return false;
    out = std::stoull(word);
    return out <= max;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> w;
    // A '#' starts a comment anywhere, even within a word; a line without one is taken whole, as
    // npos reaches to its end.
    std::istringstream in(line.substr(0, line.find('#')));
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

// What each command takes after its name.
const std::map<std::string, std::pair<ScriptCommand::Kind, const char*>>& grammar() {
    using K = ScriptCommand::Kind;
    // The argument text does two jobs: arity counts its words, and parse quotes it in the usage
    // message. A new command with arguments also needs a case in parse's switch.
    static const std::map<std::string, std::pair<K, const char*>> g = {
        {"tap", {K::Tap, "X Y"}},
        {"down", {K::Down, "ID X Y"}},
        {"move", {K::Move, "ID X Y"}},
        {"up", {K::Up, "ID X Y"}},
        {"hold", {K::Hold, "ID X Y SECONDS"}},
        {"drag", {K::Drag, "X1 Y1 X2 Y2 SECONDS"}},
        {"wheel", {K::Wheel, "X Y NOTCHES"}},
        {"back", {K::Back, ""}},
        {"background", {K::Background, ""}},
        {"foreground", {K::Foreground, ""}},
        {"screenshot", {K::Screenshot, "NAME"}},
        {"seed", {K::Seed, "N"}},
        {"quit", {K::Quit, ""}},
    };
    return g;
}

size_t arity(const char* args) {
    size_t n = 0;
    std::istringstream in(args);
    for (std::string s; in >> s;) ++n;
    return n;
}

bool validShotName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // No slash passes, so the name stays a plain file name. The cast is needed because isalnum is
    // undefined for negative values of char.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

}  // namespace

bool InputScript::parse(const std::string& text, InputScript& out, std::string& error) {
    // On failure the commands of the lines before the mistake stay in out, so the result must be
    // checked before use.
    out.commands.clear();
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    double cursor = 0.0;
    uint64_t dragFrames = 0;
    const std::string maxSeconds = std::to_string(static_cast<long>(kMaxScriptSeconds));
    const std::string maxCoordinate = std::to_string(static_cast<long>(kMaxScriptCoordinate));
    const auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    // A drag or a hold takes its time (what follows comes after it) and is
    // one move a frame: together they are bounded, as the events they become.
    const auto takeTime = [&](uint64_t frames) {
        dragFrames += frames;
        if (dragFrames > kMaxScriptDragFrames)
            return fail("the drags and holds add up to more than " + std::to_string(kMaxScriptDragFrames) +
                        " frames");
        // Adds whole frames, not the seconds written, so that the next command comes right after
        // the last move: a hold of 3 frames from 0 puts it on frame 3.
        cursor += static_cast<double>(frames) * kScriptFrameSeconds;
        if (cursor > kMaxScriptSeconds) return fail("the script runs past " + maxSeconds + " seconds");
        return true;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::vector<std::string> w = words(raw);
        if (w.empty()) continue;
        size_t at = 0;
        if (w[0] == "wait") {
            double s = 0;
            if (w.size() != 2 || !number(w[1], s) || s < 0 || s > kMaxScriptSeconds)
                return fail("expected 'wait SECONDS' with SECONDS 0.." + maxSeconds);
            cursor += s;
            if (cursor > kMaxScriptSeconds) return fail("the script runs past " + maxSeconds + " seconds");
            continue;
        }
        if (w[0] == "at") {
            double t = 0;
            if (w.size() < 3 || !number(w[1], t) || t < 0 || t > kMaxScriptSeconds)
                return fail("expected 'at SECONDS COMMAND' with SECONDS 0.." + maxSeconds);
            // The 1e-9 forgives sums of waits: 0.1 + 0.2 is slightly more than 0.3 in binary, and
            // 'at 0.3' must still be accepted after them.
            if (t + 1e-9 < cursor) {
                std::ostringstream msg;
                msg << "time " << t << " is before the script's current time " << cursor
                    << " (expected times in order)";
                return fail(msg.str());
            }
            cursor = t;
            at = 2;
        }
        // wait and at are not in the table, so neither can follow 'at SECONDS'.
        const auto rule = grammar().find(w[at]);
        if (rule == grammar().end())
            return fail("unknown command '" + w[at] +
                        "' (expected tap, down, move, up, hold, drag, wheel, back, background, foreground, "
                        "screenshot, seed, quit, wait or at)");
        const auto [kind, args] = rule->second;
        const std::vector<std::string> a(w.begin() + static_cast<long>(at) + 1, w.end());
        const std::string usage = "expected '" + w[at] + (arity(args) ? std::string(" ") + args : "") + "'";
        if (a.size() != arity(args)) return fail(usage);

        ScriptCommand c;
        c.kind = kind;
        c.line = lineNo;
        // Taken before a hold or drag moves the cursor, so this is the frame where it starts.
        c.frame = scriptFrameAt(cursor);
        using K = ScriptCommand::Kind;
        std::vector<double> v;
        if (kind == K::Tap || kind == K::Down || kind == K::Move || kind == K::Up || kind == K::Hold ||
            kind == K::Drag || kind == K::Wheel) {
            for (const auto& s : a) {
                double d = 0;
                if (!number(s, d)) return fail(usage + ", got '" + s + "' where a number belongs");
                // The fifth number of a drag is a time, which the case below checks against its
                // own limit.
                const bool seconds = kind == K::Drag && v.size() == 4;
                if (!seconds && std::abs(d) > kMaxScriptCoordinate)
                    return fail(usage + ", got '" + s + "' (numbers within -" + maxCoordinate + ".." +
                                maxCoordinate + ")");
                v.push_back(d);
            }
        }
        switch (kind) {
            case K::Tap:
                c.from = {static_cast<float>(v[0]), static_cast<float>(v[1])};
                break;
            case K::Down:
            case K::Move:
            case K::Up:
            case K::Hold:
                // Refuses 3.5 and the like, so that the cast to int loses nothing.
                if (v[0] < 0 || v[0] > 1000 || v[0] != std::floor(v[0]))
                    return fail(usage + " with ID a whole number 0..1000");
                c.id = static_cast<int>(v[0]);
                c.from = {static_cast<float>(v[1]), static_cast<float>(v[2])};
                if (kind == K::Hold) {
                    if (v[3] < 0) return fail(usage + " with SECONDS >= 0");
                    // At least one frame, so a hold of 0 seconds still moves time on.
                    c.frames = std::max<uint64_t>(1, scriptFrameAt(v[3]));
                    if (!takeTime(c.frames)) return false;
                }
                break;
            case K::Wheel:
                c.from = {static_cast<float>(v[0]), static_cast<float>(v[1])};
                c.notches = static_cast<float>(v[2]);
                break;
            case K::Drag:
                if (v[4] < 0 || v[4] > kMaxScriptSeconds)
                    return fail(usage + " with SECONDS 0.." + maxSeconds);
                c.from = {static_cast<float>(v[0]), static_cast<float>(v[1])};
                c.to = {static_cast<float>(v[2]), static_cast<float>(v[3])};
                c.frames = std::max<uint64_t>(1, scriptFrameAt(v[4]));
                if (!takeTime(c.frames)) return false;
                break;
            case K::Screenshot:
                if (!validShotName(a[0]))
                    return fail("expected 'screenshot NAME' with NAME of letters, digits, '_', '-', '.'");
                c.name = a[0];
                break;
            case K::Seed: {
                uint64_t s = 0;
                if (!wholeNumber(a[0], UINT32_MAX, s))
                    return fail("expected 'seed N' with N a whole number 0..4294967295");
                c.seed = static_cast<uint32_t>(s);
                break;
            }
            default:
                break;
        }
        out.commands.push_back(std::move(c));
    }
    return true;
}

bool InputScript::load(const FileReader& reader, const std::string& path, InputScript& out,
                       std::string& error) {
    const auto cannot = [&](const std::string& why) {
        error = "cannot read script " + path + " (" + why + ")";
        return false;
    };
    std::string why;
    std::unique_ptr<FileStream> stream = reader.open(path, why);
    if (!stream) return cannot(why);
    // Counted as it comes: a pipe, a terminal or /dev/zero has no size to ask.
    std::vector<uint8_t> bytes;
    switch (readToEnd(*stream, kMaxScriptBytes, bytes, why)) {
        case ReadToEnd::Failed:
            return cannot(why);
        case ReadToEnd::TooLong:
            error = path + ": longer than " + std::to_string(kMaxScriptBytes >> 20) + " MB";
            return false;
        case ReadToEnd::Whole:
            break;
    }
    std::string text(bytes.begin(), bytes.end());
    // Editors on some systems start a UTF-8 file with a byte-order mark.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    if (!parse(text, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace engine
