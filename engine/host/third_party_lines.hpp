#pragma once
// What the libraries under the game print (mpg123's notes, libpng's and SDL's
// warnings, a sound server's complaints) goes into the game's log instead of
// past it: the process's stderr is a pipe that a thread of this class reads,
// and a library's own log can be sent the same way (note(); the platform
// does it for SDL's). The lines wait, under a lock, until
// the session's frame takes them into its log as warnings ("library: ...").
//
// A library can print thousands of lines a second (a synthesiser that spins,
// a decoder that resyncs at every frame): a line repeated is logged once with
// its count, and a run logs at most kMaxLines of them, then one line that
// says the rest are left out. The log's own echo goes to the terminal the
// process was started with, never back into the pipe; so do the sanitizers'
// reports, which must survive the process they end. A line the program itself
// prints for the terminal ("NAME: ...") goes on to it untouched.
#include <cstddef>
#include <string>

namespace engine {

class Log;

class ThirdPartyLines {
public:
    static constexpr size_t kMaxLines = 100;
    // Waiting lines kept at most between two frames; more are counted only.
    static constexpr size_t kMaxWaiting = 1000;

    // Sends stderr here; a line that starts with `ownPrefix` is the
    // program's own. False (and nothing changed) when the pipe or the thread
    // cannot be had. Once per process.
    static bool start(const std::string& ownPrefix);
    // Puts stderr back (what is still waiting goes to the terminal), ends the thread.
    static void stop();
    static bool running();
    // From any thread: a line as a library printed it.
    static void note(const std::string& line);
    // On the engine's thread: the waiting lines into `log`, within the limits;
    // `last` at the end of the run (a repeat still counting is logged).
    static void takeInto(Log& log, bool last = false);
};

}  // namespace engine
