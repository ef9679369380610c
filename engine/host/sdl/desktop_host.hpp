#pragma once
// The SDL2 desktop host: a resizable window with the platform's title and a
// GLES2 context, mouse and touch screen as touches, Escape / Backspace / the
// Android back key as the back key, minimise or focus loss as the background,
// F11 for desktop fullscreen, F12 for a screenshot into the data folder.
// Fixed 1/60 s steps from real time. With --script it plays the script as
// well (and exits at its end); with --record it writes what the player does as
// a script; a script's dialogs are answered at once, never shown. Returns the
// exit code, as the headless host's: 1 also when there is no window or GL
// context.
#include "engine/host/command_line.hpp"
#include "engine/host/host_session.hpp"

namespace engine {

class DesktopHost {
public:
    static int run(const Platform& platform, const HostOptions& options, const ApplicationFactory& makeApp);
};

}  // namespace engine
