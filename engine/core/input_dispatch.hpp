#pragma once
// Delivers touch sets and the back key to the running scene: menus first (a
// touch that begins on a visible, enabled item is captured by it for its whole
// life), then every touch-enabled layer, top-most first. Recipients are chosen
// when an event starts; one that is destroyed during the event is skipped.
#include <vector>

#include "engine/core/touch.hpp"

namespace engine {

class Director;
class Layer;
class MenuItem;
class Node;
class Scene;

class InputDispatch {
public:
    explicit InputDispatch(const Director& director) : director_(director) {}

    void touches(Scene& running, TouchPhase phase, const std::vector<Touch>& touches);
    void backKey(Scene& running);
    // To every touch-enabled layer, top-most first; menus take no wheel.
    void mouseWheel(Scene& running, Vec2 view, Vec2 notches);
    // Captured touches end without firing (scene changes); each stays claimed,
    // without an item, until its end arrives or its id begins again.
    void cancelCaptures();
    // Ends the captures of these touches without firing (their end arrived
    // while input was shut).
    void dropCaptures(const std::vector<Touch>& touches);
    // A node is being destroyed: no capture or pending delivery may keep it.
    void nodeGone(const Node* node);

    size_t captureCount() const { return captures_.size(); }

private:
    struct Capture {
        int touchId;
        MenuItem* item;
    };
    const Director& director_;
    std::vector<Capture> captures_;
    std::vector<Layer*> recipients_;  // of the event being delivered

    bool inside(const MenuItem& item, const Touch& touch) const;
    MenuItem* itemUnder(Scene& running, const Touch& touch) const;
    // Layers of the scene, top-most first, filtered by `want`.
    template <class Want>
    void collectLayers(Scene& running, Want want);
};

// Children of a node in drawing order (z, then arrival), for any node.
const std::vector<Node*>& childrenInDrawOrder(const Node& node);

}  // namespace engine
