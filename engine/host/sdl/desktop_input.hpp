#pragma once
// What the desktop window's SDL events mean to the game: mouse as touch 0,
// fingers as touches from 1 (their 0..1 coordinates scaled to the window,
// possibly outside it), no doubled events where SDL turns touches into mouse
// events or the reverse, the wheel, the back key, F11 fullscreen, F12
// screenshots, and minimise / focus loss as the background. Input while in the
// background is dropped: the touches it ended stay ended. Everything that
// reaches the game is also written to the recorder. A held button or a finger
// that rests reports nothing here; the session's touches repeat it each frame
// (touch_tracker.hpp), in a replay too, so the repeats are not recorded.
#include <SDL.h>

#include <map>
#include <string>
#include <vector>

#include "engine/base/geometry.hpp"

namespace engine {

class HostSession;
class ScriptRecorder;

class DesktopInput {
public:
    DesktopInput(SDL_Window* window, HostSession& session, ScriptRecorder& recorder);

    // False when the player closed the window.
    bool handle(const SDL_Event& e);
    // The window's size changed (or may have): touches and the design frame follow.
    void noteResize();
    // True once after coming back to the foreground.
    bool resumed();
    // Whether the window was uncovered (its picture must be shown again)
    // since the last call.
    bool takeUncovered() {
        const bool was = uncovered_;
        uncovered_ = false;
        return was;
    }
    // Screenshot names asked for with F12 since the last call; each goes to
    // shotPath(name), in the data folder (a replay of the recording writes
    // the same names into its --shots folder).
    std::vector<std::string> takePendingShots();
    std::string shotPath(const std::string& name) const;

private:
    Vec2 toScript(Vec2 view) const;
    void wheel(const SDL_MouseWheelEvent& e);
    void touch(const char* what, int id, Vec2 view);
    void background();
    void foreground();
    int fingerId(SDL_FingerID finger);

    SDL_Window* window_;
    HostSession& session_;
    ScriptRecorder& recorder_;
    int viewW_ = 1, viewH_ = 1;
    bool mouseDown_ = false;
    bool resumed_ = false;
    bool uncovered_ = false;
    int shotCount_ = 0;
    std::map<SDL_FingerID, int> fingers_;
    std::vector<std::string> pendingShots_;
};

}  // namespace engine
