#pragma once
// The application object the host creates and runs.
#include "engine/host/application.hpp"

class GameApplication : public engine::Application {
public:
    // SoundsOff (the player's --mute) starts the run with both switches of the
    // settings row off, as if the child had switched them off there: silent
    // from the first frame, the row showing them off and able to turn them on.
    enum class Start { SoundsOn, SoundsOff };
    explicit GameApplication(Start start = Start::SoundsOn) : start_(start) {}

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

private:
    Start start_;
};
