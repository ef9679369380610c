#pragma once
// No window: GLES2 on an offscreen EGL context (llvmpipe on machines without a
// GPU), SDL's dummy audio driver with real decoding, and an input script that
// drives the game frame by frame as fast as the machine goes. Screenshots are
// PNGs named NAME.png in the shots folder. Returns the process exit code:
// 0 when the script ran out or quit; 1 when a screenshot it asked for could
// not be written (no GL, a full disk); 2 for a script that does not parse;
// 3 (kFrameLimitExit) when it reached its frame limit; 128 + N when stopped
// by signal N (SIGTERM, SIGINT).
#include "engine/host/command_line.hpp"
#include "engine/host/host_session.hpp"

namespace engine {

class HeadlessHost {
public:
    // Game time run when there is no script.
    static constexpr double kDefaultSeconds = 5.0;
    static int run(const Platform& platform, const HostOptions& options, const ApplicationFactory& makeApp);
};

}  // namespace engine
