#pragma once
// Plays a script's events into a host session, from the script's pixels to
// where the picture shows in the session's view (the whole window, or between
// letterbox bars; it follows resizes), and collects the screenshot names due
// this frame.
#include <string>
#include <vector>

#include "engine/host/script_player.hpp"

namespace engine {

class HostSession;

class ScriptDriver {
public:
    ScriptDriver(const InputScript& script, HostSession& session);
    // Seeds the random source with the script's opening `seed` lines (before launch).
    void applyLeadingSeeds();
    // Delivers what is due before the session's next frame. False after `quit`.
    bool deliver();
    // Screenshot names asked for since the last call.
    std::vector<std::string> takeScreenshots();
    bool screenshotsPending() const { return !shots_.empty(); }
    // All events delivered and the frame after the last one run.
    bool done() const;

private:
    ScriptPlayer player_;
    HostSession& session_;
    std::vector<std::string> shots_;
};

}  // namespace engine
