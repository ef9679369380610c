/*
 * Turns SDL events into calls on the host session and, for what the player does, into lines of the
 * recording. handle() takes one event at a time; mouse and finger events go on through touch(),
 * which records script pixels but delivers view pixels. The recording is stamped with
 * session_.steps() just before the session is told, so a replay acts before the same frame.
 * Resuming, uncovering and screenshots are only noted here, for the host's loop to pick up.
 */
#include "engine/host/sdl/desktop_input.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "engine/assets/file_utils.hpp"
#include "engine/audio/audio_engine.hpp"
#include "engine/base/log.hpp"
#include "engine/core/director.hpp"
#include "engine/host/host_session.hpp"
#include "engine/host/input_script.hpp"
#include "engine/host/script_recorder.hpp"

namespace engine {

DesktopInput::DesktopInput(SDL_Window* window, HostSession& session, ScriptRecorder& recorder)
    : window_(window), session_(session), recorder_(recorder) {
    SDL_GetWindowSize(window_, &viewW_, &viewH_);
}

// The size is in window units, as mouse positions are, not in drawable pixels; finger positions
// are scaled by it. The session is told even when nothing changed: the first call comes right
// after the constructor read the same size, and only the log line depends on a difference.
void DesktopInput::noteResize() {
    const int oldW = viewW_, oldH = viewH_;
    SDL_GetWindowSize(window_, &viewW_, &viewH_);
    session_.setFrameSize(viewW_, viewH_);
    if (viewW_ != oldW || viewH_ != oldH) logInfo("host: window %dx%d", viewW_, viewH_);
}

// Reading clears the flag, so one return to the front resets the host's frame clock once.
bool DesktopInput::resumed() {
    return std::exchange(resumed_, false);
}

std::string DesktopInput::shotPath(const std::string& name) const {
    return session_.context().files().getWritablePath() + name + ".png";
}

std::vector<std::string> DesktopInput::takePendingShots() {
    return std::exchange(pendingShots_, {});
}

// The picture's rectangle is asked for at each call, so positions stay right after a resize moves
// the letterbox bars.
Vec2 DesktopInput::toScript(Vec2 view) const {
    return viewToScript(view, session_.director().getViewportRect());
}

void DesktopInput::wheel(const SDL_MouseWheelEvent& e) {
    if (e.which == SDL_TOUCH_MOUSEID) return;
    float notches = e.preciseY;
    // A flipped wheel reports the opposite sign: -1 becomes 1 here, so that a positive number
    // means rolled away from the player, as in the script. A purely sideways scroll has no notches
    // and ends at the next line.
    if (e.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
    if (notches == 0.f) return;
    const Vec2 view{static_cast<float>(e.mouseX), static_cast<float>(e.mouseY)};
    const Vec2 p = toScript(view);
    char line[80];
    std::snprintf(line, sizeof line, "wheel %.2f %.2f %.3f", p.x, p.y, notches);
    recorder_.command(session_.steps(), line);
    session_.mouseWheel(view, {0.f, notches});
}

void DesktopInput::touch(const char* what, int id, Vec2 view) {
    recorder_.touch(session_.steps(), what, id, toScript(view));
    // Only the first letter is looked at: 'd' is a down, 'm' a move, anything else an up.
    if (what[0] == 'd')
        session_.touches().down(id, view);
    else if (what[0] == 'm')
        session_.touches().move(id, view);
    else
        session_.touches().up(id, view);
}

void DesktopInput::background() {
    // Minimising can also bring a loss of focus; the second event stops here, so the recording
    // gets one "background" line.
    if (session_.inBackground()) return;
    recorder_.command(session_.steps(), "background");
    session_.enterBackground();
}

void DesktopInput::foreground() {
    // Focus gained while the window is still minimised does not count as coming back.
    if (!session_.inBackground() || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) return;
    recorder_.command(session_.steps(), "foreground");
    session_.enterForeground();
    resumed_ = true;
}

// SDL's finger ids can be any 64-bit number, so each finger gets a small one for as long as it is
// down. With 1 and 2 held, lifting 1 frees it, and the next finger is 1 again.
int DesktopInput::fingerId(SDL_FingerID finger) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) return it->second;
    // Mouse is touch 0; fingers get the smallest free id from 1.
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& f) { return f.second == id; }))
        ++id;
    fingers_[finger] = id;
    return id;
}

// False only when SDL asks to quit, which ends the host's loop.
bool DesktopInput::handle(const SDL_Event& e) {
    // A press or a finger while away would start a touch nobody ends.
    const bool away = session_.inBackground();
    switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_KEYDOWN: {
            const SDL_Keycode key = e.key.keysym.sym;
            // A key held down is one press, not a stream of back commands or fullscreen switches.
            if (e.key.repeat) break;
            if (key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK) {
                recorder_.command(session_.steps(), "back");
                session_.backKey();
            } else if (key == SDLK_F11) {
                const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                // The new size is taken at once, without waiting for the window's size event.
                noteResize();
            } else if (key == SDLK_F12) {
                // A name no earlier run left in the data folder.
                std::string name;
                do {
                    // The count goes up even when the name is free: a second F12 before the first
                    // picture is written finds no file yet, and still gets another name.
                    name = "shot" + std::to_string(++shotCount_);
                } while (std::filesystem::exists(shotPath(name)));
                recorder_.command(session_.steps(), "screenshot " + name);
                // Taken after the next frame is drawn, as a replay takes it.
                pendingShots_.push_back(name);
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (away || e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            // Moves and releases pass only after a press that was accepted here, so a click
            // ignored while away leaves no stray move or up behind.
            mouseDown_ = true;
            touch("down", 0, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            touch("move", 0, {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            break;
        case SDL_MOUSEWHEEL:
            if (!away) wheel(e.wheel);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
                break;
            mouseDown_ = false;
            touch("up", 0, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // synthesised from the mouse
            // 0..1 of the window, possibly outside it.
            const Vec2 view{e.tfinger.x * static_cast<float>(viewW_),
                            e.tfinger.y * static_cast<float>(viewH_)};
            // A finger whose down was ignored while away is not in the map, and its moves and its
            // up are dropped.
            const bool known = fingers_.count(e.tfinger.fingerId) != 0;
            if (e.type == SDL_FINGERDOWN) {
                if (!away) touch("down", fingerId(e.tfinger.fingerId), view);
            } else if (known && e.type == SDL_FINGERMOTION) {
                touch("move", fingers_[e.tfinger.fingerId], view);
            } else if (known) {
                touch("up", fingers_[e.tfinger.fingerId], view);
                // Erased only after the up is sent, since the id is looked up there; from now on
                // it is free for another finger.
                fingers_.erase(e.tfinger.fingerId);
            }
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    noteResize();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    uncovered_ = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    background();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    foreground();
                    break;
                default:
                    break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            background();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            foreground();
            break;
        case SDL_AUDIODEVICEREMOVED:
            // The loss of a recording device does not concern the game's sound.
            if (!e.adevice.iscapture) session_.audio().deviceLost();
            break;
        default:
            break;
    }
    // Checked after the event is handled, so the one that led to the background clears them too. A
    // finger still resting on the screen at the return is unknown until it goes down again.
    if (!session_.inBackground()) return true;
    // Touches that the background ended are gone for good.
    mouseDown_ = false;
    fingers_.clear();
    return true;
}

}  // namespace engine
