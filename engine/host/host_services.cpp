#include "engine/host/host_services.hpp"

namespace engine {

bool HostServices::call(const std::string& name) {
    // The older half goes when it is twice as long as kept: a copy now and then, not per call.
    if (log_.size() >= 2 * kKeptCalls) log_.erase(log_.begin(), log_.begin() + kKeptCalls);
    log_.push_back(name);
    auto it = services_.find(name);
    if (it == services_.end()) return false;
    // A copy: the service may unregister itself while it runs.
    auto fn = it->second;
    if (fn) fn();
    return true;
}

}  // namespace engine
