#pragma once
// The root of a screen's node tree; window-sized, like a layer.
#include <memory>

#include "engine/scene/node.hpp"

namespace engine {

class Scene : public Node {
public:
    Scene();
    static std::unique_ptr<Scene> create() { return std::make_unique<Scene>(); }
};

}  // namespace engine
