/*
 * Collects what the host needs to know about the game: its names, icon, dialog texts and services.
 */
#include "game/app/game_platform.hpp"

#include "game/kit/setting_pannel.hpp"

engine::Platform gamePlatform() {
    engine::Platform p;
    p.programName = "tidewyn";
    p.title = "Tidewyn Vaskel Checkup";
    p.logFileName = "tidewyn.log";
    p.iconImage = "fish_1.png";
    // The same constants that GameApplication calls by, so the names offered and the names called
    // cannot drift apart.
    p.services = {game_services::kExitDialog, game_services::kShareDialog, game_services::kFullScreenAd,
                  game_services::kMoreApps};
    p.dialogs.exitText = "Do you want to leave the game?";
    p.dialogs.exitYes = "Yes";
    p.dialogs.exitNo = "No";
    p.dialogs.shareTitle = "Your picture";
    p.dialogs.shareText = "Your picture was saved as\n{path}\n\nOpen it now?";
    p.dialogs.shareOpen = "Open";
    p.dialogs.shareClose = "Close";
    p.sharePicture = SettingPannel::kPictureName;
    return p;
}
