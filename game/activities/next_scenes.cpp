/*
 * Builds the scenes that follow the game, so its code needs neither view's header.
 */
#include "game/activities/next_scenes.hpp"

#include "game/activities/care/care_view.hpp"
#include "game/activities/checkup/check_up_view.hpp"

std::unique_ptr<engine::Scene> checkUpScene() {
    return CheckUp_View::scene();
}

std::unique_ptr<engine::Scene> careScene() {
    return Care_View::scene();
}
