/*
 * Turns raw pointer reports into Began, Moved and Ended sets for the director, with live_ as the
 * only record of which ids are down. A touch enters the map in down() and leaves it in up() or
 * endAll(), in both cases before the Ended dispatch.
 */
#include "engine/host/touch_tracker.hpp"

#include <vector>

#include "engine/core/director.hpp"

namespace engine {

void TouchTracker::down(int id, Vec2 view) {
    if (live_.count(id)) up(id, live_[id].touch.location);
    if (!director_.isOnPicture(view)) return;
    Touch t{id, view, view, view};
    live_[id] = Live{t};
    director_.dispatchTouches(TouchPhase::Began, {t});
}

void TouchTracker::move(int id, Vec2 view) {
    auto it = live_.find(id);
    if (it == live_.end()) return;
    it->second.reported = true;
    Touch& t = it->second.touch;
    t.previousLocation = t.location;
    t.location = view;
    director_.dispatchTouches(TouchPhase::Moved, {t});
}

void TouchTracker::up(int id, Vec2 view) {
    auto it = live_.find(id);
    if (it == live_.end()) return;
    Touch t = it->second.touch;
    live_.erase(it);
    t.previousLocation = t.location;
    t.location = view;
    director_.dispatchTouches(TouchPhase::Ended, {t});
}

void TouchTracker::endAll() {
    if (live_.empty()) return;
    std::vector<Touch> ending;
    for (auto& [id, live] : live_) {
        (void)id;
        live.touch.previousLocation = live.touch.location;
        ending.push_back(live.touch);
    }
    live_.clear();
    director_.dispatchTouches(TouchPhase::Ended, ending);
}

void TouchTracker::frameStarts() {
    for (auto& [id, live] : live_) {
        if (!live.reported) move(id, live.touch.location);
        // Cleared after the move, which sets the flag itself; the other order would leave a
        // resting touch marked as reported and silence it on every second frame.
        live.reported = false;
    }
}

}  // namespace engine
