#pragma once
// Real dialogs on the desktop: SDL message boxes, and the desktop's own
// viewer for files (xdg-open, started with an argument vector, no shell).
#include <SDL.h>

#include "engine/host/host_dialogs.hpp"

namespace engine {

class SdlDialogs : public HostDialogs {
public:
    explicit SdlDialogs(SDL_Window* window) : window_(window) {}
    bool askYesNo(const std::string& title, const std::string& text, const std::string& yes,
                  const std::string& no) override;
    void openFile(const std::string& path) override;

private:
    SDL_Window* window_;
};

}  // namespace engine
