#pragma once
// Where the activities lead. The check-up, the baby scan and the care activity
// come in a later wave: their scenes are reached only through here, so that
// wave fills these in and nothing else has to change.
#include <memory>

#include "engine/scene/scene.hpp"

// After the hidden-object game with LevelNo 1.
std::unique_ptr<engine::Scene> checkUpScene();
// After the hidden-object game with any other LevelNo.
std::unique_ptr<engine::Scene> careScene();
