/*
 * Writes a session's events to a text file in the input script's own syntax. open() starts the
 * file afresh with the seed line; touch() and command() then add one line each, beginning with
 * stamp()'s time, and do nothing while no file is open, so callers need not check first.
 */
#include "engine/host/script_recorder.hpp"

#include <cstdio>

#include "engine/host/input_script.hpp"

namespace engine {

bool ScriptRecorder::open(const std::string& path, uint32_t seed, const std::string& program,
                          std::string& error) {
    out_.open(path, std::ios::out | std::ios::trunc);
    if (!out_) {
        error = "cannot write the recording to " + path;
        return false;
    }
    out_ << "# recorded session; replay with: " << program << " --headless --script " << path << "\n";
    out_ << "seed " << seed << "\n";
    return true;
}

void ScriptRecorder::stamp(uint64_t frame) {
    char buf[48];
    // Six decimals are enough to find the frame again: frame 1 prints as 0.016667, which times 60
    // is 1.00002, well within the thousandth of a frame the script's times allow.
    std::snprintf(buf, sizeof buf, "at %.6f ", static_cast<double>(frame) * kScriptFrameSeconds);
    out_ << buf;
}

void ScriptRecorder::touch(uint64_t frame, const char* what, int id, Vec2 p) {
    if (!out_.is_open()) return;
    stamp(frame);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s %d %.2f %.2f  # frame %llu\n", what, id, p.x, p.y,
                  static_cast<unsigned long long>(frame));
    out_ << buf;
    out_.flush();
}

void ScriptRecorder::command(uint64_t frame, const std::string& line) {
    if (!out_.is_open()) return;
    stamp(frame);
    out_ << line << "  # frame " << frame << "\n";
    out_.flush();
}

void ScriptRecorder::close() {
    if (out_.is_open()) out_.close();
}

}  // namespace engine
