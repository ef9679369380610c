#pragma once
// Turns a parsed input script into the events of each frame: a tap is a down
// and an up in the same frame (touch 0), a drag a down, one move per frame and
// an up at its end (touch 0), a hold one move to the same place per frame
// after its start, as a resting finger reports.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/geometry.hpp"
#include "engine/host/input_script.hpp"

namespace engine {

struct ScriptEvent {
    enum class Kind { Down, Move, Up, Wheel, Back, Background, Foreground, Screenshot, Seed, Quit };
    Kind kind = Kind::Quit;
    int id = 0;
    Vec2 pos;  // script coordinates (pixels of the picture at 1024x768)
    float notches = 0.f;
    std::string name;
    uint32_t seed = 0;
};

class ScriptPlayer {
public:
    explicit ScriptPlayer(const InputScript& script);
    // The events due once `framesRun` frames have run (before the next one), in order.
    std::vector<ScriptEvent> take(uint64_t framesRun);
    // `seed` lines at the very start of the script: the host applies them
    // before the game launches, as the recorded session did.
    std::vector<uint32_t> takeLeadingSeeds();
    bool finished() const { return next_ == timeline_.size(); }
    // The frame of the last event (0 for an empty script).
    uint64_t lastFrame() const { return timeline_.empty() ? 0 : timeline_.back().first; }

private:
    std::vector<std::pair<uint64_t, ScriptEvent>> timeline_;
    size_t next_ = 0;
};

}  // namespace engine
