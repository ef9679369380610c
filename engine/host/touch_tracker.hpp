#pragma once
// Keeps each live touch's previous and start location and hands touch sets to
// the director. Ids are the host's small ints (mouse 0, fingers from 1). A
// touch still down when the game goes to the background ends there.
//
// A finger resting on glass is still a touch, and the game counts its reports
// (a dwell over a spot, a stamp of paint); but a resting mouse button, many
// touch screens and the browser report nothing while it does not move. So at
// the start of each frame every live touch that has not moved since the last
// one reports its place once more (frameStarts()), whatever device it came
// from, and an input script's `down` followed by a wait rests the same way.
#include <map>

#include "engine/core/touch.hpp"

namespace engine {

class Director;

class TouchTracker {
public:
    explicit TouchTracker(Director& director) : director_(director) {}
    // Positions in view coordinates (window pixels, y down). A down on a live
    // id ends the old touch first; a move or up of an unknown id is dropped.
    // A touch that begins off the picture (on a letterbox bar, outside the
    // window) goes nowhere, for its whole life; one that began on it is
    // followed wherever it goes. Every move reaches the game, also one to the
    // same place: a resting finger keeps reporting where it is, and the game
    // counts those reports (a dwell over a spot, a stamp of paint).
    void down(int id, Vec2 view);
    void move(int id, Vec2 view);
    void up(int id, Vec2 view);
    // Ends every live touch where it is (background, focus loss).
    void endAll();
    // Before each frame's tick: a live touch that sent nothing since the last
    // frame (nor began in it) moves to where it is.
    void frameStarts();
    bool isDown(int id) const { return live_.count(id) != 0; }
    size_t liveCount() const { return live_.size(); }

private:
    struct Live {
        Touch touch;
        bool reported = true;  // since the last frameStarts()
    };
    Director& director_;
    std::map<int, Live> live_;
};

}  // namespace engine
