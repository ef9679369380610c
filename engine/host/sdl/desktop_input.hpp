#pragma once
// What the desktop window's SDL events mean to the game: mouse as touch 0,
// fingers as touches from 1 (their 0..1 coordinates scaled to the window,
// possibly outside it), no doubled events where SDL turns touches into mouse
// events or the reverse, the wheel, the back key, F11 fullscreen, F12
// screenshots, and minimise / focus loss as the background. Input while in the
// background is dropped: the touches it ended stay ended. Everything that
// reaches the game is also written to the recorder.
//
// A finger resting on a touch screen keeps reporting small moves; a resting
// mouse reports nothing. So while the button is held and the pointer has not
// moved since the last frame, the mouse's place is reported again as a move,
// once a frame (frameStarts()), as a touch screen does.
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
    // Before each frame: a held mouse that did not move repeats its place.
    void frameStarts();
    // The window's size changed (or may have): touches and the design frame follow.
    void noteResize();
    // True once after coming back to the foreground.
    bool resumed();
    // Screenshot names asked for with F12 since the last call.
    std::vector<std::string> takePendingShots();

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
    // Where the held mouse is, and whether it reported this frame.
    Vec2 mouseAt_;
    bool mouseReported_ = false;
    bool resumed_ = false;
    int shotCount_ = 0;
    std::map<SDL_FingerID, int> fingers_;
    std::vector<std::string> pendingShots_;
};

}  // namespace engine
