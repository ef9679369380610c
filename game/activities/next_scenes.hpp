#pragma once
// Where the hidden-object game leads: the one place that names the scenes that
// follow it.
#include <memory>

#include "engine/scene/scene.hpp"

// After the hidden-object game with LevelNo 1.
std::unique_ptr<engine::Scene> checkUpScene();
// After the hidden-object game with any other LevelNo.
std::unique_ptr<engine::Scene> careScene();
