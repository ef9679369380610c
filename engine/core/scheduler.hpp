#pragma once
// Timers keyed by (target, key). Time is handed in by the director, one fixed
// step per frame; nothing reads a clock.
//
// Rules the screens rely on:
// - A timer of d seconds fires on the first update at which its accumulated time
//   reaches d (compared with a tolerance of 1e-6 s), so 0.1 s is 6 frames.
// - Timers run in the order they were scheduled, then the action manager runs.
// - scheduleOnce for a (target, key) that is still pending moves it to the new
//   delay; it still fires once.
// - Timers of an inactive target (Node::pause(), or a target not in a running
//   scene) do not advance. A target's timers end with the target (Node's destructor).
// - Unscheduling from inside a timer callback is safe, also of the timer itself.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Node;

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr double kTolerance = 1e-6;

    // Repeating: fires every `interval` seconds (interval 0: every frame), the
    // first time after `delay` (default: one interval).
    void schedule(Node* target, const std::string& key, Callback cb, float interval, float delay = -1.f);
    void scheduleOnce(Node* target, const std::string& key, Callback cb, float delay);
    // The target's update(dt) every frame, before other timers of later targets
    // (update timers run in the order they were scheduled like any other).
    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAllForTarget(Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;

    // One step of all timers whose target is active (Node::isActive(): in a
    // running scene and not paused). Timers with a null target always run.
    void update(float dt);

    // Number of live timers (tests).
    size_t timerCount() const;
    // True while update() runs the timers (call-backs are inside a frame).
    bool isUpdating() const { return updating_; }

private:
    struct Timer {
        Node* target;
        std::string key;
        Callback cb;
        double interval;
        double elapsed;
        double firstDelay;
        bool once;
        bool fired;
        bool dead;
        bool isUpdate;
        uint64_t order;
        // (Re)armed during an update: starts counting with the next update.
        bool fresh;
    };
    std::vector<Timer> timers_;
    uint64_t nextOrder_ = 0;
    bool updating_ = false;
    void sweep();
    Timer* find(const Node* target, const std::string& key);
};

}  // namespace engine
