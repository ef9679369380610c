#pragma once
// SIGTERM and SIGINT end a run cleanly. The handler only notes the signal; the
// host's frame loop looks between frames, stops, closes its files and exits
// with 128 + the signal's number, as shells report a process ended by one.
namespace engine {

class StopSignals {
public:
    // Installs the handlers for both signals, and tells SDL (which would turn
    // them into a quit event that a headless run never reads) to leave them be.
    // Call before SDL is initialised.
    static void install();
    // The first stop signal that arrived, or 0.
    static int caught();
    // Forgets it (tests run several hosts in one process).
    static void reset();
    // The exit code for a run stopped by `signal`.
    static int exitCode(int signal) { return 128 + signal; }
};

}  // namespace engine
