#include "engine/host/stop_signals.hpp"

#include <SDL.h>

#include <csignal>

namespace engine {

namespace {

// A signal handler can only reach state like this: one flag, set once.
volatile std::sig_atomic_t g_caught = 0;

extern "C" void noteStopSignal(int signal) {
    if (g_caught == 0) g_caught = signal;
}

}  // namespace

void StopSignals::install() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = noteStopSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int StopSignals::caught() {
    return g_caught;
}

void StopSignals::reset() {
    g_caught = 0;
}

}  // namespace engine
