/*
 * Keeps the live touches by id and sends their phases to the director. A touch lives from a down
 * on the picture until up() or endAll(); moves and ups for other ids are dropped.
 */
#include "engine/host/touch_tracker.hpp"

#include <vector>

#include "engine/core/director.hpp"

namespace engine {

void TouchTracker::down(int id, Vec2 view) {
    // A second down for a live id first ends the old touch at its last place.
    if (live_.count(id)) up(id, live_[id].location);
    if (!director_.isOnPicture(view)) return;
    Touch t{id, view, view, view};
    live_[id] = t;
    director_.dispatchTouches(TouchPhase::Began, {t});
}

void TouchTracker::move(int id, Vec2 view) {
    auto it = live_.find(id);
    if (it == live_.end()) return;
    Touch& t = it->second;
    t.previousLocation = t.location;
    t.location = view;
    director_.dispatchTouches(TouchPhase::Moved, {t});
}

void TouchTracker::up(int id, Vec2 view) {
    auto it = live_.find(id);
    if (it == live_.end()) return;
    Touch t = it->second;
    // Removed before the dispatch, so a handler calling back finds it gone.
    live_.erase(it);
    t.previousLocation = t.location;
    t.location = view;
    director_.dispatchTouches(TouchPhase::Ended, {t});
}

void TouchTracker::endAll() {
    if (live_.empty()) return;
    std::vector<Touch> ending;
    for (auto& [id, t] : live_) {
        (void)id;
        t.previousLocation = t.location;
        ending.push_back(t);
    }
    live_.clear();
    director_.dispatchTouches(TouchPhase::Ended, ending);
}

}  // namespace engine
