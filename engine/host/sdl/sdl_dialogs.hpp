#pragma once
// Real dialogs on the desktop: SDL message boxes, and the desktop's own
// viewer for files (xdg-open, started with an argument vector, no shell).
// On X a message box runs in a process of its own, over the game's window, so
// that a stop signal ends the run while a dialog waits for its answer.
#include <SDL.h>

#include <string>

#include "engine/host/host_dialogs.hpp"

namespace engine {

class SdlDialogs : public HostDialogs {
public:
    // `program`: how the executable calls itself (the dialog's process too).
    SdlDialogs(SDL_Window* window, std::string program) : window_(window), program_(std::move(program)) {}
    bool askYesNo(const std::string& title, const std::string& text, const std::string& yes,
                  const std::string& no) override;
    void openFile(const std::string& path) override;
    // In the executable's main, first: when its arguments are a dialog's
    // (the process a dialog runs in), shows it and exits with its answer;
    // otherwise returns -1 and the game starts.
    static int runDialogProcess(int argc, char** argv);

private:
    SDL_Window* window_;
    std::string program_;
};

}  // namespace engine
