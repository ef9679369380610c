/*
 * Passes each screen request on to GameApplication, which calls the host service by name.
 */
#include "game/app/m_helper.hpp"

#include "game/app/game_application.hpp"

void mHelper::showFullScreenAd() {
    GameApplication::ShowFullAd();
}

void mHelper::MoreApps() {
    GameApplication::MoreApps();
}

void mHelper::shareImage() {
    GameApplication::ShowShareDailog();
}
