// The input-script parser, with its real limits, and the player that turns a
// script into the events of each frame. The parser must bound what the player
// expands (a move per frame of every drag and hold); past that check the
// player gets each drag and hold cut to a few frames: a long one only runs the
// same loop longer, and expanding and sorting a hundred thousand moves made
// most runs slow ones.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/host/input_script.hpp"
#include "engine/host/script_player.hpp"

namespace {

constexpr uint64_t kFuzzDragFrames = 8;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

bool inRange(engine::Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) <= engine::kMaxScriptCoordinate &&
           std::abs(p.y) <= engine::kMaxScriptCoordinate;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using K = engine::ScriptCommand::Kind;
    engine::InputScript script;
    std::string error;
    if (!engine::InputScript::parse(std::string(reinterpret_cast<const char*>(data), size), script, error)) {
        // A refusal names its line.
        check(error.rfind("line ", 0) == 0);
        return 0;
    }
    // What the parser accepts lies within its limits, in time order.
    const uint64_t lastFrame = engine::scriptFrameAt(engine::kMaxScriptSeconds);
    // A drag or a hold takes its time: what follows comes after its last move.
    uint64_t frame = 0, afterDrag = 0, dragFrames = 0, events = 0, end = 0, leadingSeeds = 0;
    bool leading = true;
    for (engine::ScriptCommand& c : script.commands) {
        check(c.frame >= frame && c.frame >= afterDrag && c.frame <= lastFrame);
        frame = c.frame;
        check(inRange(c.from) && inRange(c.to) && c.id >= 0 && c.id <= 1000);
        check(std::isfinite(c.notches) && std::abs(c.notches) <= engine::kMaxScriptCoordinate);
        leading = leading && c.frame == 0 && c.kind == K::Seed;
        leadingSeeds += leading;
        events += c.kind == K::Tap ? 2 : 1;
        end = std::max(end, c.frame);
        if (c.kind != K::Drag && c.kind != K::Hold) continue;
        check(c.frames >= 1);
        dragFrames += c.frames;
        afterDrag = c.frame + c.frames;
        c.frames = std::min(c.frames, kFuzzDragFrames);
        // A drag: its down, a move a frame and its up; a hold: a move a frame.
        events += c.kind == K::Drag ? c.frames + 1 : c.frames - 1;
        end = std::max(end, c.frame + c.frames);
    }
    check(dragFrames <= engine::kMaxScriptDragFrames);

    // Every event comes out once, none before its frame.
    engine::ScriptPlayer player(script);
    check(player.takeLeadingSeeds().size() == leadingSeeds);
    check(player.lastFrame() == end);
    uint64_t taken = leadingSeeds;
    for (uint64_t f = 0; !player.finished(); f = f * 2 + 1) {
        taken += player.take(f).size();
        check(f <= 2 * end + 1);
    }
    check(taken == events);
    return 0;
}
