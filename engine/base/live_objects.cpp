/*
 * Keeps the table of counters, one per LiveKind, and prints it as one line. Each counter is read
 * on its own, so the line is no single snapshot while other threads count.
 */
#include "engine/base/live_objects.hpp"

namespace engine {

std::atomic<long>* LiveObjects::counts() {
    static std::atomic<long> values[int(LiveKind::Count)] = {};
    return values;
}

std::string LiveObjects::describe() {
    return "nodes " + std::to_string(count(LiveKind::Node)) + ", actions " +
           std::to_string(count(LiveKind::Action)) + ", textures " +
           std::to_string(count(LiveKind::Texture)) + ", render targets " +
           std::to_string(count(LiveKind::RenderTarget)) + ", playing effects " +
           std::to_string(count(LiveKind::PlayingEffect));
}

}  // namespace engine
