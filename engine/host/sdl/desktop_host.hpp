#pragma once
// The SDL2 desktop host: a resizable window "Tidewyn Vaskel Checkup" with a
// GLES2 context, mouse and touch screen as touches, Escape / Backspace / the
// Android back key as the back key, minimise or focus loss as the background,
// F11 for desktop fullscreen, F12 for a screenshot. Fixed 1/60 s steps from
// real time. With --script it plays the script as well (and exits at its end);
// with --record it writes what the player does as a script. Returns the exit code.
#include "engine/host/command_line.hpp"
#include "engine/host/host_session.hpp"

namespace engine {

class DesktopHost {
public:
    static int run(const HostOptions& options, const ApplicationFactory& makeApp);
};

}  // namespace engine
