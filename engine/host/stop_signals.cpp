#include "engine/host/stop_signals.hpp"

#include <csignal>

#include "engine/assets/temp_files.hpp"

namespace engine {

namespace {

// A signal handler can only reach state like this: one flag, set once.
volatile std::sig_atomic_t g_caught = 0;

// The first signal asks for a clean stop (writes in flight finish); a second
// one, when the first did not end the run, ends it now: the temporary files
// being written are removed and the signal is taken as the system would.
extern "C" void noteStopSignal(int signal) {
    if (g_caught == 0) {
        g_caught = signal;
        return;
    }
    TempFiles::unlinkAll();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

void StopSignals::install() {
    struct sigaction action {};
    action.sa_handler = noteStopSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    // A closed terminal (SIGHUP) is a stop like any other.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

int StopSignals::caught() {
    return g_caught;
}

}  // namespace engine
