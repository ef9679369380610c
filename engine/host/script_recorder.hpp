#pragma once
// Writes what the player does as an input script, one `at` line per event,
// stamped with the frame it happened before (see input_script.hpp), so that a
// recorded session replays frame for frame. Positions are converted to the
// script's 1024x768 view pixels.
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/base/geometry.hpp"

namespace engine {

class ScriptRecorder {
public:
    // False (with `error`) when the file cannot be written. The first line
    // says how `program` replays it.
    bool open(const std::string& path, uint32_t seed, const std::string& program, std::string& error);
    bool isOpen() const { return out_.is_open(); }
    // `what` is "down", "move" or "up"; `scriptPos` already in script pixels.
    void touch(uint64_t frame, const char* what, int id, Vec2 scriptPos);
    // A command without arguments ("back", "background", ...) or with its own.
    void command(uint64_t frame, const std::string& line);
    void close();

private:
    void stamp(uint64_t frame);
    std::ofstream out_;
};

}  // namespace engine
