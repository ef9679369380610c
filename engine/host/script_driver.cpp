#include "engine/host/script_driver.hpp"

#include <utility>

#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/host/host_session.hpp"

namespace engine {

ScriptDriver::ScriptDriver(const InputScript& script, HostSession& session, int viewWidth, int viewHeight)
    : player_(script), session_(session) {
    setViewSize(viewWidth, viewHeight);
}

void ScriptDriver::setViewSize(int w, int h) {
    sx_ = static_cast<float>(w) / 1024.f;
    sy_ = static_cast<float>(h) / 768.f;
}

void ScriptDriver::applyLeadingSeeds() {
    for (uint32_t seed : player_.takeLeadingSeeds()) session_.context().random().seed(seed);
}

bool ScriptDriver::deliver() {
    using K = ScriptEvent::Kind;
    for (const ScriptEvent& e : player_.take(session_.steps())) {
        const Vec2 view{e.pos.x * sx_, e.pos.y * sy_};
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
                log("host: script says quit");
                return false;
        }
    }
    return true;
}

std::vector<std::string> ScriptDriver::takeScreenshots() {
    return std::exchange(shots_, {});
}

bool ScriptDriver::done() const {
    return player_.finished() && session_.steps() > player_.lastFrame();
}

}  // namespace engine
