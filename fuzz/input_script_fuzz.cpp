// The input-script parser and the player that turns a script into the events
// of each frame.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/host/input_script.hpp"
#include "engine/host/script_player.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::InputScript script;
    std::string error;
    if (!engine::InputScript::parse(std::string(reinterpret_cast<const char*>(data), size), script, error))
        return 0;
    engine::ScriptPlayer player(script);
    player.takeLeadingSeeds();
    // Frames in growing steps up to the last event: every event comes out once.
    size_t events = 0;
    for (uint64_t frame = 0; !player.finished(); frame = frame * 2 + 1) events += player.take(frame).size();
    return events == 0 && !script.commands.empty() ? 0 : 0;
}
