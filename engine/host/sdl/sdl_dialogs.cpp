#include "engine/host/sdl/sdl_dialogs.hpp"

#include <SDL_syswm.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/log.hpp"
#include "engine/host/stop_signals.hpp"

namespace engine {

namespace {

constexpr const char* kDialogArgument = "--yes-no-dialog";
// The helper's answers.
constexpr int kYes = 10, kNo = 11, kNoDialog = 12;

// A key pressed by chance answers no: Enter as well as Escape. Leaving the
// game takes a click on the yes button.
int showBox(SDL_Window* parent, const std::string& title, const std::string& text, const std::string& yes,
            const std::string& no, std::string& error) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, no.c_str()},
        {0, 1, yes.c_str()},
    };
    const SDL_MessageBoxData box = {SDL_MESSAGEBOX_INFORMATION, parent,  title.c_str(), text.c_str(),
                                    SDL_arraysize(buttons),     buttons, nullptr};
    int chosen = 0;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        error = SDL_GetError();
        return kNoDialog;
    }
    return chosen == 1 ? kYes : kNo;
}

#if defined(SDL_VIDEO_DRIVER_X11) && !defined(__EMSCRIPTEN__)
// The game's X window, for a dialog in another process to stand over.
unsigned long x11WindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}
#endif

}  // namespace

bool SdlDialogs::askYesNo(const std::string& title, const std::string& text, const std::string& yes,
                          const std::string& no) {
    std::string error;
#if defined(SDL_VIDEO_DRIVER_X11) && !defined(__EMSCRIPTEN__)
    // A message box runs its own event loop until it is answered, deaf to the
    // stop signals the frame loop looks for: on X it runs in a process of its
    // own (this executable again), which this one waits for while it watches
    // for a signal, and ends when one comes.
    if (const unsigned long parent = x11WindowOf(window_)) {
        const std::string id = std::to_string(parent);
        const char* argv[] = {program_.c_str(), kDialogArgument, id.c_str(), title.c_str(),
                              text.c_str(),     yes.c_str(),     no.c_str(), nullptr};
        // A group of its own: SDL shows the box in a process it forks, and
        // both go when the group is ended.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        pid_t child = 0;
        const int spawned = posix_spawn(&child, "/proc/self/exe", nullptr, &attributes,
                                        const_cast<char* const*>(argv), environ);
        posix_spawnattr_destroy(&attributes);
        if (spawned == 0) {
            int status = 0;
            while (waitpid(child, &status, WNOHANG) == 0) {
                if (const int signal = StopSignals::caught()) {
                    kill(-child, SIGKILL);
                    waitpid(child, &status, 0);
                    logInfo("host: the dialog \"%s\" closed by signal %d", title.c_str(), signal);
                    return false;
                }
                SDL_Delay(20);
            }
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : kNoDialog;
            if (code == kYes || code == kNo) return code == kYes;
            log("host: cannot show the dialog \"%s\" (its process ended with %d)", title.c_str(), code);
            return false;
        }
    }
#endif
    const int answer = showBox(window_, title, text, yes, no, error);
    if (answer == kNoDialog) log("host: cannot show the dialog \"%s\" (%s)", title.c_str(), error.c_str());
    return answer == kYes;
}

int SdlDialogs::runDialogProcess(int argc, char** argv) {
    if (argc != 7 || std::string(argv[1]) != kDialogArgument) return -1;
    // Ended by the game's process, never turned into a quit event that no one reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) _exit(kNoDialog);
    SDL_Window* parent = nullptr;
#if defined(SDL_VIDEO_DRIVER_X11) && !defined(__EMSCRIPTEN__)
    const unsigned long id = std::strtoul(argv[2], nullptr, 10);
    if (id != 0) parent = SDL_CreateWindowFrom(reinterpret_cast<void*>(id));
#endif
    std::string error;
    const int answer = showBox(parent, argv[3], argv[4], argv[5], argv[6], error);
    if (answer == kNoDialog)
        std::fprintf(stderr, "%s: cannot show the dialog (%s)\n", argv[0], error.c_str());
    // No leak check or exit handlers: the game's process has its own.
    _exit(answer);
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
