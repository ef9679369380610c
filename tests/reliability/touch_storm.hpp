#pragma once
// A touch storm written as an input script: up to ten fingers at once, ups
// without downs, an id going down twice, strays far off the window, back keys
// and trips to the background. Each visit walks from the title to one screen
// by its buttons and storms it where its buttons and tools are, so the storm
// plays the screen instead of bouncing off the title.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tw_test {

// View pixels of the 1024x768 window, y down (as input scripts take them).
struct ViewPoint {
    float x = 0, y = 0;
};

struct StormScreen {
    std::string scene;  // its name in the scene registry, which the host logs
    // A line of the road: an input-script command (a drag becomes its own
    // downs, moves and up, on touch 0) `wait` seconds after the one before.
    struct Step {
        double wait;
        std::string command;
    };
    std::vector<Step> road;                              // from a settled title screen to this one
    std::vector<ViewPoint> buttons;                      // what the storm taps
    std::vector<ViewPoint> exits;                        // buttons that leave the screen: tapped now and then
    std::vector<std::pair<ViewPoint, ViewPoint>> drags;  // a tool and where it goes
    std::string deep;                                    // a log line only play inside the screen brings
};

struct StormPlan {
    std::string script;
    double seconds = 0;               // of game time, to the quit
    std::vector<std::string> visits;  // the screens, in the order walked to
};

// At least `seconds` of storm, the same for the same seed.
StormPlan touchStorm(const std::vector<StormScreen>& screens, uint32_t seed, double seconds);

}  // namespace tw_test
