#pragma once
// The application object the host creates and runs.
#include "engine/host/application.hpp"

class GameApplication : public engine::Application {
public:
    // Launch: design frame from the window size (exact fit), 60 fps, music,
    // splash scene. Returns true.
    bool applicationDidFinishLaunching() override;
    // Stops the frame loop; pauses music and effects.
    void applicationDidEnterBackground() override;
    // Starts the frame loop; resumes music and effects.
    void applicationWillEnterForeground() override;

    // Host services by name; a service the host lacks is skipped silently.
    static void ShowFullAd();
    static void MoreApps();
    static void ExitPopUp();
    static void ShowShareDailog();
};
