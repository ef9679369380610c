#pragma once
// SIGTERM, SIGINT and SIGHUP end a run cleanly. The handler only notes the
// signal; the host's frame loop looks between frames, stops, lets the writes
// in flight finish, closes its files and exits with 128 + the signal's number,
// as shells report a process ended by one. A second signal ends the run at
// once, after removing the temporary files being written (TempFiles).
namespace engine {

class StopSignals {
public:
    // Installs the handlers for the three signals. A host on a library that
    // takes them for itself tells it to leave them be.
    static void install();
    // The first stop signal that arrived, or 0.
    static int caught();
    // The exit code for a run stopped by `signal`.
    static int exitCode(int signal) { return 128 + signal; }
};

}  // namespace engine
