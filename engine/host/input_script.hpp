#pragma once
// Timed input for a scripted run (format: docs/input_script.md).
//
// Lines: `at SECONDS COMMAND`, `wait SECONDS`, or a bare COMMAND at the
// current time. Commands: tap X Y, down ID X Y, move ID X Y, up ID X Y,
// hold ID X Y SECONDS, drag X1 Y1 X2 Y2 SECONDS, wheel X Y NOTCHES, back,
// background, foreground, screenshot NAME, seed N, quit. '#' starts a
// comment. Coordinates are pixels of the game's picture at 1024x768, y down.
//
// Times land on frame boundaries: a command at t runs before the first frame
// whose start time reaches t (within a thousandth of a frame, so printed
// times of recorded sessions come back to their own frame).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/geometry.hpp"

namespace engine {

class FileReader;

struct ScriptCommand {
    enum class Kind {
        Tap,
        Down,
        Move,
        Up,
        Hold,
        Drag,
        Wheel,
        Back,
        Background,
        Foreground,
        Screenshot,
        Seed,
        Quit
    };
    Kind kind = Kind::Quit;
    int line = 0;
    uint64_t frame = 0;  // frames run before it happens
    int id = 0;
    Vec2 from;            // tap/down/move/up/hold/wheel position, drag start
    Vec2 to;              // drag end
    uint64_t frames = 0;  // drag or hold length in frames (at least 1)
    float notches = 0.f;  // wheel: > 0 rolled away from the player
    std::string name;     // screenshot
    uint32_t seed = 0;
};

struct InputScript {
    std::vector<ScriptCommand> commands;  // in time order

    // False with `error` = "line N: ..." naming what was expected.
    static bool parse(const std::string& text, InputScript& out, std::string& error);
    // Read through `reader`, at most kMaxScriptBytes: a pipe or a device
    // is counted as it comes, a folder is refused.
    static bool load(const FileReader& reader, const std::string& path, InputScript& out, std::string& error);
};

constexpr double kScriptFrameSeconds = 1.0 / 60.0;
// Longest script (a week of game time) and farthest coordinate accepted;
// beyond them a line is refused rather than cast into a wrong frame or place.
constexpr double kMaxScriptSeconds = 7 * 24 * 3600.0;
constexpr double kMaxScriptCoordinate = 100000.0;
// Drags and holds become one move per frame: the sum of their frames is
// bounded (some 28 minutes), and so is the file.
constexpr uint64_t kMaxScriptDragFrames = 100000;
constexpr size_t kMaxScriptBytes = size_t(8) << 20;
uint64_t scriptFrameAt(double seconds);

// Script pixels are those of the game's picture at 1024x768: `picture` is where
// it shows in the view (the whole window, or the box between letterbox bars).
constexpr float kScriptWidth = 1024.f;
constexpr float kScriptHeight = 768.f;
Vec2 scriptToView(Vec2 script, const Rect& picture);
Vec2 viewToScript(Vec2 view, const Rect& picture);

}  // namespace engine
