#include "game/activities/next_scenes.hpp"

#include "engine/base/log.hpp"
#include "game/activities/care/care_view.hpp"
#include "game/screens/level_screen.hpp"

// Until the check-up exists its road leads back to the level selection, so a
// finished hidden-object game never dead-ends.
std::unique_ptr<engine::Scene> checkUpScene() {
    engine::log("check-up not built yet: back to the level selection");
    return Level_Screen::scene();
}

std::unique_ptr<engine::Scene> careScene() {
    return Care_View::scene();
}
