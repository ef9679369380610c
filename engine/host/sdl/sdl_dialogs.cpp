#include "engine/host/sdl/sdl_dialogs.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include "engine/base/log.hpp"

namespace engine {

bool SdlDialogs::askYesNo(const std::string& title, const std::string& text, const std::string& yes,
                          const std::string& no) {
    // A key pressed by chance answers no: Enter as well as Escape. Leaving the
    // game takes a click on the yes button.
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, no.c_str()},
        {0, 1, yes.c_str()},
    };
    const SDL_MessageBoxData box = {SDL_MESSAGEBOX_INFORMATION, window_, title.c_str(), text.c_str(),
                                    SDL_arraysize(buttons),     buttons, nullptr};
    int chosen = 0;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        log("host: cannot show the dialog \"%s\" (%s)", title.c_str(), SDL_GetError());
        return false;
    }
    return chosen == 1;
}

void SdlDialogs::openFile(const std::string& path) {
    // Two forks: the grandchild runs the viewer, the child exits at once, so
    // nothing is left to reap and the game never waits for the viewer.
    const pid_t child = fork();
    if (child < 0) {
        log("host: cannot start a viewer for %s", path.c_str());
        return;
    }
    if (child == 0) {
        if (fork() == 0) {
            const char* argv[] = {"xdg-open", path.c_str(), nullptr};
            execvp(argv[0], const_cast<char* const*>(argv));
            _exit(127);
        }
        _exit(0);
    }
    waitpid(child, nullptr, 0);
}

}  // namespace engine
