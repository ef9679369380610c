/*
 * Carries a script's events into the session, frame by frame. Before each step deliver() takes the
 * events due at the session's step count and turns them into touches, wheel turns, keys or state
 * changes. Screenshot names are only queued, for the host to fetch once the frame has been
 * stepped.
 */
#include "engine/host/script_driver.hpp"

#include <utility>

#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/core/director.hpp"
#include "engine/host/host_session.hpp"

namespace engine {

// The player builds its own timeline from the script, but the session is held by reference and
// must outlive the driver.
ScriptDriver::ScriptDriver(const InputScript& script, HostSession& session)
    : player_(script), session_(session) {}

void ScriptDriver::applyLeadingSeeds() {
    for (uint32_t seed : player_.takeLeadingSeeds()) session_.context().random().seed(seed);
}

bool ScriptDriver::deliver() {
    using K = ScriptEvent::Kind;
    for (const ScriptEvent& e : player_.take(session_.steps())) {
        const Vec2 view = scriptToView(e.pos, session_.director().getViewportRect());
        switch (e.kind) {
            case K::Down:
                session_.touches().down(e.id, view);
                break;
            case K::Move:
                session_.touches().move(e.id, view);
                break;
            case K::Up:
                session_.touches().up(e.id, view);
                break;
            case K::Wheel:
                session_.mouseWheel(view, {0.f, e.notches});
                break;
            case K::Back:
                session_.backKey();
                break;
            case K::Background:
                session_.enterBackground();
                break;
            case K::Foreground:
                session_.enterForeground();
                break;
            case K::Screenshot:
                shots_.push_back(e.name);
                break;
            case K::Seed:
                session_.context().random().seed(e.seed);
                break;
            case K::Quit:
                logInfo("host: script says quit");
                // Events after `quit` in the same batch are dropped; screenshot names queued
                // before it stay pending.
                return false;
        }
    }
    return true;
}

std::vector<std::string> ScriptDriver::takeScreenshots() {
    return std::exchange(shots_, {});
}

bool ScriptDriver::done() const {
    // An event on frame 120 is delivered when 120 steps have run, so the script is done at 121.
    return player_.finished() && session_.steps() > player_.lastFrame();
}

}  // namespace engine
