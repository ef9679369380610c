#pragma once
// The host's services, by name (the game names them; the platform says which
// the host offers). Calls return at once and pass nothing back; a name the
// host does not have is skipped silently.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

class HostServices {
public:
    void registerService(const std::string& name, std::function<void()> fn) {
        services_[name] = std::move(fn);
    }
    void unregisterService(const std::string& name) { services_.erase(name); }
    bool has(const std::string& name) const { return services_.count(name) != 0; }
    // True when the host had the service.
    bool call(const std::string& name);
    // The latest calls made, also of unknown names, oldest first: at least the
    // last kKeptCalls (a game that runs for hours calls without end).
    const std::vector<std::string>& callLog() const { return log_; }
    static constexpr size_t kKeptCalls = 256;

private:
    std::map<std::string, std::function<void()>> services_;
    std::vector<std::string> log_;
};

}  // namespace engine
