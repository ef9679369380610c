#pragma once
// A drag belongs to the finger that started it. Children press with several
// fingers and palms rest on the glass: a screen that carries something keeps
// the id of the touch that picked it up here, and reads only that touch until
// it ends. With nothing held, a handler reads the first touch of the set, as
// before.
#include <optional>
#include <vector>

#include "engine/core/touch.hpp"

class DragFinger {
public:
    // The touch a handler reads from this set: the holding finger's while one
    // holds (null when that finger is not in the set: the event is another
    // finger's and is ignored), else the first of the set.
    const engine::Touch* pick(const std::vector<engine::Touch>& touches) const {
        if (!id_) return touches.empty() ? nullptr : &touches.front();
        for (const engine::Touch& t : touches)
            if (t.id == *id_) return &t;
        return nullptr;
    }
    // Begins carry new fingers. Another finger's begin while one holds is
    // ignored; the holder's own id beginning again means its end was lost, so
    // that touch starts afresh.
    const engine::Touch* pickBegan(const std::vector<engine::Touch>& touches) {
        if (id_) {
            const engine::Touch* own = pick(touches);
            if (!own) return nullptr;
            id_.reset();
            return own;
        }
        return pick(touches);
    }
    void hold(const engine::Touch& touch) { id_ = touch.id; }
    void release() { id_.reset(); }
    bool holding() const { return id_.has_value(); }

private:
    std::optional<int> id_;
};
