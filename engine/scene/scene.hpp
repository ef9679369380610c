#pragma once
// The root of a screen's node tree; window-sized, like a layer.
#include <memory>
#include <string>

#include "engine/scene/node.hpp"

namespace engine {

class Scene : public Node {
public:
    Scene();
    static std::unique_ptr<Scene> create() { return std::make_unique<Scene>(); }

    // What the host calls the scene in its log ("host: running scene NAME");
    // the game names its screens. Empty until set.
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

private:
    std::string name_;
};

}  // namespace engine
