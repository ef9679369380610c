#pragma once
// How many engine objects are alive: nodes, actions, textures, render targets
// and playing sound effects. Each counted object carries a LiveCounted member;
// the counts are process-wide on purpose (an object may be made under one
// context and freed under another). Tests read them to show that a scene
// change frees what the old scene had and that a run ends with none; debug
// builds print them at every settled scene change and at quit.
#include <atomic>
#include <string>

namespace engine {

enum class LiveKind { Node, Action, Texture, RenderTarget, PlayingEffect, Count };

class LiveObjects {
public:
    static long count(LiveKind kind) { return counts()[int(kind)].load(std::memory_order_relaxed); }
    static void add(LiveKind kind, long delta) {
        counts()[int(kind)].fetch_add(delta, std::memory_order_relaxed);
    }
    // "nodes 12, actions 3, textures 40, render targets 0, playing effects 1"
    static std::string describe();

private:
    static std::atomic<long>* counts();
};

template <LiveKind K>
class LiveCounted {
public:
    LiveCounted() { LiveObjects::add(K, 1); }
    LiveCounted(const LiveCounted&) { LiveObjects::add(K, 1); }
    LiveCounted& operator=(const LiveCounted&) { return *this; }
    ~LiveCounted() { LiveObjects::add(K, -1); }
};

}  // namespace engine
