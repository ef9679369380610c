#pragma once
// A touch as the host delivers it: view coordinates (window pixels, y down).
#include "engine/base/geometry.hpp"

namespace engine {

enum class TouchPhase { Began, Moved, Ended };

struct Touch {
    int id = 0;
    Vec2 location;          // view coordinates, now
    Vec2 previousLocation;  // view coordinates, at the previous event of this touch
    Vec2 startLocation;     // view coordinates, where the touch began
};

}  // namespace engine
