#include "engine/core/scheduler.hpp"

#include <algorithm>

#include "engine/core/context.hpp"
#include "engine/core/director.hpp"
#include "engine/scene/node.hpp"

namespace engine {

namespace {
// Cannot collide with a member-pointer key: those are raw pointer bytes of a
// fixed, larger size.
const std::string kUpdateKey = "\x01update";

// The director refuses scene changes from scenes that are not running; it needs
// to know whose timer is calling.
class ActingScene {
public:
    explicit ActingScene(Node* target) {
        context().director().setActingScene(target ? target->getScene() : nullptr);
    }
    ~ActingScene() { context().director().setActingScene(nullptr); }
    ActingScene(const ActingScene&) = delete;
    ActingScene& operator=(const ActingScene&) = delete;
};
}  // namespace

Scheduler::Timer* Scheduler::find(const Node* target, const std::string& key) {
    for (Timer& t : timers_)
        if (!t.dead && t.target == target && t.key == key) return &t;
    return nullptr;
}

void Scheduler::schedule(Node* target, const std::string& key, Callback cb, float interval, float delay) {
    const double every = std::max(0.f, interval);
    if (Timer* t = find(target, key)) {
        // Already repeating: take the new interval and call-back, keep the phase.
        t->cb = std::move(cb);
        t->interval = every;
        if (t->once) {
            t->once = false;
            t->elapsed = 0.0;
            t->firstDelay = delay < 0.f ? every : delay;
            t->fired = false;
            t->fresh = updating_;
        }
        return;
    }
    timers_.push_back(Timer{target, key, std::move(cb), every, 0.0, delay < 0.f ? every : delay, false, false,
                            false, false, nextOrder_++, updating_});
}

void Scheduler::scheduleOnce(Node* target, const std::string& key, Callback cb, float delay) {
    const double wait = std::max(0.f, delay);
    if (Timer* t = find(target, key)) {
        // Still pending: the new delay counts from now, and it fires only once.
        t->cb = std::move(cb);
        t->once = true;
        t->fired = false;
        t->elapsed = 0.0;
        t->firstDelay = wait;
        t->interval = 0.0;
        t->fresh = updating_;
        return;
    }
    timers_.push_back(Timer{target, key, std::move(cb), 0.0, 0.0, wait, true, false, false, false,
                            nextOrder_++, updating_});
}

void Scheduler::scheduleUpdate(Node* target) {
    if (!target || find(target, kUpdateKey)) return;
    timers_.push_back(Timer{target, kUpdateKey, [target](float dt) { target->update(dt); }, 0.0, 0.0, 0.0,
                            false, false, false, true, nextOrder_++, updating_});
}

void Scheduler::unscheduleUpdate(Node* target) {
    unschedule(target, kUpdateKey);
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    if (Timer* t = find(target, key)) t->dead = true;
    if (!updating_) sweep();
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    for (Timer& t : timers_)
        if (t.target == target) t.dead = true;
    if (!updating_) sweep();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    for (const Timer& t : timers_)
        if (!t.dead && t.target == target && t.key == key) return true;
    return false;
}

size_t Scheduler::timerCount() const {
    return static_cast<size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.dead; }));
}

void Scheduler::update(float dt) {
    updating_ = true;
    // Timers added by call-backs sit past `count` and wait for the next update.
    const size_t count = timers_.size();
    for (size_t i = 0; i < count; ++i) {
        if (timers_[i].dead || timers_[i].fresh) continue;
        Node* target = timers_[i].target;
        if (target && !target->isActive()) continue;
        timers_[i].elapsed += dt;
        // A long step may owe several firings of a repeating timer; a zero
        // interval fires once per update.
        for (int owed = 0; owed < 1000; ++owed) {
            Timer& t = timers_[i];
            if (t.dead || t.fresh) break;
            const double due = t.fired ? t.interval : t.firstDelay;
            if (t.elapsed < due - kTolerance) break;
            const double passed = t.isUpdate || due <= 0.0 ? static_cast<double>(dt) : due;
            t.elapsed = due > 0.0 ? t.elapsed - due : 0.0;
            t.fired = true;
            const bool repeatAgain = !t.once && t.interval > 0.0;
            if (t.once) t.dead = true;
            // A copy: the call-back may schedule more timers and move the vector.
            Callback cb = t.cb;
            {
                ActingScene acting(target);
                cb(static_cast<float>(passed));
            }
            if (!repeatAgain) break;
        }
    }
    for (Timer& t : timers_) t.fresh = false;
    updating_ = false;
    sweep();
}

void Scheduler::sweep() {
    std::erase_if(timers_, [](const Timer& t) { return t.dead; });
}

}  // namespace engine
