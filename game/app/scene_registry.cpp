/*
 * Keeps the table of screens and answers questions about it by name. sceneAfter asks nameAfter for
 * a name and wraps it with sceneNamed, whose factory calls makeScene when it is run. LevelNo is
 * read while nameAfter runs, not when the factory does, so it must be set before sceneAfter is
 * called.
 */
#include "game/app/scene_registry.hpp"

#include <algorithm>
#include <string>

#include "engine/base/log.hpp"
#include "game/activities/baby_scan/baby_view.hpp"
#include "game/activities/care/care_view.hpp"
#include "game/activities/checkup/check_up_view.hpp"
#include "game/activities/colouring/playarea.hpp"
#include "game/activities/hidden_object/minigame.hpp"
#include "game/app/globals.hpp"
#include "game/screens/level_screen.hpp"
#include "game/screens/main_screen.hpp"
#include "game/screens/splash_screen.hpp"

namespace {

constexpr const char* kHiddenObject = "Minigame";

}  // namespace

// Name, how it is built, its level picture {number, start, rest, the screen
// played first} and what follows it by itself. Level pictures show in the
// order of their numbers.
const std::vector<SceneRow>& sceneRows() {
    // Built on the first call and kept until the program ends, so the row pointers and names
    // handed out below stay valid.
    static const std::vector<SceneRow> kRows = {
        {"SplashScreen", &SplashScreen::scene, {}, "Main_Screen"},
        {"Main_Screen", &Main_Screen::scene, {}, "Level_Screen"},
        {"Level_Screen", &Level_Screen::scene, {}, nullptr},
        {kHiddenObject, &Minigame::scene, {}, nullptr},
        {"CheckUp_View", &CheckUp_View::scene,
         LevelRow{1, {230.38f, 1200.f}, {230.38f, 418.86f}, kHiddenObject}, "Baby_View"},
        {"Baby_View", &Baby_View::scene, {}, nullptr},
        {"Care_View", &Care_View::scene, LevelRow{2, {814.53f, 1200.f}, {814.53f, 418.86f}, kHiddenObject},
         nullptr},
        {"Playarea", &Playarea::scene, LevelRow{3, {512.97f, -300.f}, {512.97f, 143.32f}, nullptr}, nullptr},
    };
    return kRows;
}

const SceneRow* findScene(std::string_view name) {
    for (const SceneRow& row : sceneRows())
        if (name == row.name) return &row;
    return nullptr;
}

std::vector<const SceneRow*> levelRows() {
    std::vector<const SceneRow*> rows;
    for (const SceneRow& row : sceneRows())
        if (row.level) rows.push_back(&row);
    // The loop kept only rows with a level, so the comparison may read it. Pictures with the same
    // number would keep their table order.
    std::stable_sort(rows.begin(), rows.end(), [](const SceneRow* a, const SceneRow* b) {
        return a->level->number < b->level->number;
    });
    return rows;
}

std::unique_ptr<engine::Scene> makeScene(std::string_view name) {
    const SceneRow* row = findScene(name);
    if (!row) {
        engine::log("no screen is called %.*s", static_cast<int>(name.size()), name.data());
        return nullptr;
    }
    auto scene = row->make();
    if (scene) scene->setName(row->name);
    return scene;
}

engine::SceneFactory sceneNamed(std::string_view name) {
    // The view's text may be gone by the time the director calls the factory, so the factory
    // carries its own copy.
    return [name = std::string(name)] { return makeScene(name); };
}

const char* nameAfter(std::string_view name) {
    const SceneRow* row = findScene(name);
    if (!row) return nullptr;
    if (row->next) return row->next;
    // For Minigame, CheckUp_View (1) and Care_View (2) qualify, and Playarea, which has no
    // through, is skipped. LevelNo 1 stops at CheckUp_View; 2 passes it and stops at Care_View; 5
    // matches neither and keeps the last one seen, Care_View.
    const SceneRow* to = nullptr;
    for (const SceneRow* picture : levelRows()) {
        const char* through = picture->level->through;
        if (!through || name != through) continue;
        to = picture;
        if (picture->level->number == LevelNo) break;
    }
    return to ? to->name : nullptr;
}

engine::SceneFactory sceneAfter(std::string_view name) {
    const char* next = nameAfter(name);
    if (!next) {
        engine::log("nothing follows %.*s by itself", static_cast<int>(name.size()), name.data());
        return {};
    }
    return sceneNamed(next);
}
