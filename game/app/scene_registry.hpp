#pragma once
// Every screen of the game in one list: its name, how it is built, the level
// picture that leads to it and what follows it by itself. The level
// selection, the screens' ways on, the benches and the tests read it; a new
// activity is a folder of its own and one row here (scene_registry.cpp).
//
// This header knows no screen: kit/ and the screens reach each other through
// names, and only scene_registry.cpp includes them all.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/base/geometry.hpp"
#include "engine/core/director.hpp"
#include "engine/scene/scene.hpp"

// A picture of the level selection, "Level%d.png" with its number.
struct LevelRow {
    int number;
    engine::Vec2 start;  // design coordinates: it waits here, then drops in
    engine::Vec2 rest;   // where it lands
    // The scene played before the activity (the hidden-object game), which
    // reads LevelNo: the picture sets LevelNo to its number first. Null: the
    // picture opens the activity itself and leaves LevelNo alone.
    const char* through;
};

struct SceneRow {
    const char* name;  // what the host's log and the tests call it
    engine::SceneFactory make;
    std::optional<LevelRow> level;
    // The screen that follows it by itself: the splash's title, the
    // check-up's baby scan. A screen that level pictures go through leads on
    // to their activities instead, by LevelNo. Null where only the player
    // leads on.
    const char* next;
};

// The fade of a scene change that fades (the level selection's choices, the
// settings row's Level item, the baby scan over the check-up): to black in
// half of it, from black in the other half.
inline constexpr float kSceneFadeSeconds = 1.f;

// In the order of play: the splash first, then the title, the level
// selection, the hidden-object game and the activities.
const std::vector<SceneRow>& sceneRows();
// Null for a name no row has.
const SceneRow* findScene(std::string_view name);
// The rows with a level picture, by their number.
std::vector<const SceneRow*> levelRows();

// The named screen, built, with its name on the scene. A name no row has
// logs an error and builds nothing (the director then refuses the change).
std::unique_ptr<engine::Scene> makeScene(std::string_view name);
// The same, for the director to call.
engine::SceneFactory sceneNamed(std::string_view name);
// What follows the named screen by itself, as its row says. The screen level
// pictures go through (the hidden-object game) leads to the activity of the
// picture whose number is LevelNo; it plays its second round for any number
// but 1 (its own rule), so any other number leads where the last of those
// pictures does. Empty (and a log line) where nothing follows.
engine::SceneFactory sceneAfter(std::string_view name);
// The name of what sceneAfter builds, read without building it; null where
// nothing follows.
const char* nameAfter(std::string_view name);
