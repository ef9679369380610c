#include "tests/reliability/touch_storm.hpp"

#include <algorithm>
#include <cstdio>
#include <random>

#include "game/app/scene_registry.hpp"

namespace tw_test {

namespace {

constexpr double kFps = 60.0;
constexpr int kFingers = 10;

uint64_t frames(double seconds) {
    return static_cast<uint64_t>(seconds * kFps + 0.5);
}

class Storm {
public:
    explicit Storm(uint32_t seed) : rng_(seed) {}

    // Back keys until the title whatever the storm left open (a fade, the
    // settings row, a screen the storm tapped its way into); on the title
    // they ask for the exit dialog, which a scripted run answers no.
    uint64_t home(uint64_t f) {
        for (int i = 0; i < 4; ++i, f += frames(1.3)) add(f, "back");
        return f + frames(0.7);
    }

    uint64_t walk(const StormScreen& s, uint64_t f) {
        for (const auto& step : s.road) {
            f += frames(step.wait);
            ViewPoint from, to;
            double seconds = 0;
            if (std::sscanf(step.command.c_str(), "drag %f %f %f %f %lf", &from.x, &from.y, &to.x, &to.y,
                            &seconds) == 5) {
                // One move a frame, as the player of a drag line: a drop is
                // seen on the move that brings a tool onto its target.
                const uint64_t n = std::max<uint64_t>(1, frames(seconds));
                add(f, at("down", 0, from));
                for (uint64_t k = 1; k <= n; ++k) {
                    const float t = static_cast<float>(k) / static_cast<float>(n);
                    add(f + k, at("move", 0, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}));
                }
                add(f + n, at("up", 0, to));
            } else {
                add(f, step.command);
            }
        }
        return f + frames(1.5);
    }

    // Gestures, overlapping, from `f` until `end`.
    void storm(const StormScreen& s, uint64_t f, uint64_t end) {
        while (f + frames(0.5) < end) {
            const uint64_t len = gesture(s, f, end);
            // Often the next gesture starts while this one's fingers are down.
            f += chance(0.4) ? between(0, len) : len + frames(real(0.05, 0.8));
        }
    }

    void add(uint64_t f, const std::string& command) { events_.emplace_back(f, command); }

    std::string script() {
        std::stable_sort(events_.begin(), events_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string out = "# A generated touch storm (tests/reliability/touch_storm.cpp).\nseed 1\n";
        char line[96];
        for (const auto& [f, command] : events_) {
            std::snprintf(line, sizeof line, "at %.5f %s\n", static_cast<double>(f) / kFps, command.c_str());
            out += line;
        }
        return out;
    }

    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    uint64_t between(uint64_t lo, uint64_t hi) {
        return std::uniform_int_distribution<uint64_t>(lo, hi)(rng_);
    }
    template <typename T>
    const T& pick(const std::vector<T>& v) {
        return v[between(0, v.size() - 1)];
    }
    std::mt19937& rng() { return rng_; }

private:
    ViewPoint near(ViewPoint p, float spread = 14.f) {
        return {p.x + static_cast<float>(real(-spread, spread)),
                p.y + static_cast<float>(real(-spread, spread))};
    }

    // Mostly on the window, now and then far off it.
    ViewPoint anywhere() {
        if (chance(0.05))
            return {static_cast<float>(real(-5000, 6000)), static_cast<float>(real(-5000, 6000))};
        return {static_cast<float>(real(0, 1024)), static_cast<float>(real(0, 768))};
    }

    ViewPoint target(const StormScreen& s) {
        if (!s.buttons.empty() && chance(0.7)) return near(pick(s.buttons));
        if (!s.drags.empty() && chance(0.5)) return near(pick(s.drags).first);
        return anywhere();
    }

    static std::string at(const char* what, int id, ViewPoint p) {
        char text[64];
        std::snprintf(text, sizeof text, "%s %d %.1f %.1f", what, id, p.x, p.y);
        return text;
    }

    void tap(uint64_t f, ViewPoint p, int id) {
        add(f, at("down", id, p));
        add(f, at("up", id, p));
    }

    // One finger along a path: a move every frame or two, sometimes holding
    // still at the end (the hidden-object spots count how long the pointer
    // stays), sometimes never lifted.
    struct Stroke {
        int id;
        ViewPoint from, to;
        double seconds = 0, hold = 0;
        bool lift = true;
    };
    uint64_t stroke(uint64_t f, const Stroke& s) {
        const auto [id, from, to, seconds, hold, lift] = s;
        add(f, at("down", id, from));
        const uint64_t n = std::max<uint64_t>(1, frames(seconds));
        const uint64_t every = between(1, 2);
        uint64_t k = 0;
        for (; k < n; k += every) {
            const float t = static_cast<float>(k) / static_cast<float>(n);
            add(f + k,
                at("move", id, near({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, 4.f)));
        }
        for (uint64_t h = 0; h < frames(hold); h += 3) add(f + k + h, at("move", id, near(to, 3.f)));
        k += frames(hold);
        if (lift) add(f + k, at("up", id, near(to, 3.f)));
        return k;
    }

    int finger() { return static_cast<int>(between(0, kFingers - 1)); }

    // Returns the frames the gesture spans.
    uint64_t gesture(const StormScreen& s, uint64_t f, uint64_t end) {
        std::discrete_distribution<int> kind({
            6,                           // a tap on a button
            s.exits.empty() ? 0 : 0.12,  // a tap on a way out (rare: the storm stays a while)
            2,                           // a tap anywhere
            s.drags.empty() ? 0 : 6.0,   // a tool carried where it goes
            2,                           // a scribble
            3,                           // many fingers
            1,                           // an id down twice
            1,                           // ups and moves of fingers that are not down
            0.12,                        // the back key (as rare)
            0.8,                         // a trip to the background
        });
        const uint64_t room = end - f;
        switch (kind(rng_)) {
            case 0: {
                const ViewPoint p = near(s.buttons.empty() ? anywhere() : pick(s.buttons));
                const int id = finger();
                const uint64_t hold = between(0, 6);
                add(f, at("down", id, p));
                add(f + hold, at("up", id, p));
                return hold;
            }
            case 1: {
                const ViewPoint p = near(pick(s.exits), 6.f);
                tap(f, p, finger());
                return 0;
            }
            case 2: {
                const ViewPoint p = anywhere();
                tap(f, p, finger());
                return 0;
            }
            case 3: {
                const auto& [tool, to] = pick(s.drags);
                Stroke k{finger(), near(tool, 8.f), {}};
                k.to = near(to, 10.f);
                k.seconds = std::min(real(0.3, 1.5), room / kFps * 0.5);
                k.hold = chance(0.6) ? real(0.2, 0.8) : 0;
                k.lift = chance(0.9);
                return stroke(f, k);
            }
            case 4: {
                Stroke k{finger(), target(s), {}};
                k.to = anywhere();
                k.seconds = std::min(real(0.2, 2.0), room / kFps * 0.5);
                k.lift = chance(0.9);
                return stroke(f, k);
            }
            case 5: {
                // Two to ten fingers, down one after another, moving, lifted
                // in another order; some stay down, some ids come twice.
                const int n = static_cast<int>(between(2, kFingers));
                std::vector<int> ids(kFingers);
                for (int i = 0; i < kFingers; ++i) ids[i] = i;
                std::shuffle(ids.begin(), ids.end(), rng_);
                ids.resize(n);
                if (chance(0.2)) ids.back() = ids.front();
                uint64_t longest = 0;
                for (int id : ids) {
                    const uint64_t start = f + between(0, 10);
                    Stroke k{id, target(s), {}};
                    k.to = anywhere();
                    k.seconds = std::min(real(0.1, 2.0), room / kFps * 0.5);
                    k.lift = chance(0.85);
                    longest = std::max(longest, start - f + stroke(start, k));
                }
                if (chance(0.3)) {
                    const int stray = static_cast<int>(between(kFingers, 1000));
                    add(f + longest, at("up", stray, anywhere()));
                }
                return longest;
            }
            case 6: {
                const int id = finger();
                add(f, at("down", id, target(s)));
                const uint64_t again = between(0, 8);
                add(f + again, at("down", id, target(s)));
                add(f + again + 2, at("move", id, anywhere()));
                add(f + again + 4, at("up", id, anywhere()));
                return again + 4;
            }
            case 7: {
                const int id = static_cast<int>(chance(0.5) ? between(0, kFingers - 1) : between(0, 1000));
                add(f, at("up", id, anywhere()));
                add(f + 1, at("move", id, anywhere()));
                add(f + 2, at("up", id, anywhere()));
                return 2;
            }
            case 8:
                add(f, "back");
                return 0;
            default: {
                // Fingers down as the game leaves; some input while it is
                // away; now and then a doubled event.
                const uint64_t away = std::min<uint64_t>(frames(real(0.1, 3.0)), room - 2);
                const int id = finger();
                add(f, at("down", id, target(s)));
                add(f + 1, "background");
                if (chance(0.3)) add(f + 2, "background");
                if (chance(0.5)) {
                    const ViewPoint p = target(s);
                    tap(f + away / 2, p, finger());
                }
                if (chance(0.2)) add(f + away / 2, "back");
                add(f + away, "foreground");
                if (chance(0.2)) add(f + away + 1, "foreground");
                return away + 1;
            }
        }
    }

    std::mt19937 rng_;
    std::vector<std::pair<uint64_t, std::string>> events_;
};

}  // namespace

StormPlan touchStorm(const std::vector<StormScreen>& screens, uint32_t seed, double seconds) {
    Storm storm(seed);
    StormPlan plan;
    // The splash and the title's first seconds get a short storm too.
    const StormScreen start{sceneRows().front().name, {}, {{684, 430}, {512, 384}}, {}, {}, ""};
    storm.storm(start, 0, frames(3.0));
    uint64_t f = frames(3.0);
    std::vector<const StormScreen*> order;
    while (static_cast<double>(f) / kFps < seconds) {
        if (order.empty()) {
            for (const StormScreen& s : screens) order.push_back(&s);
            std::shuffle(order.begin(), order.end(), storm.rng());
        }
        const StormScreen& s = *order.back();
        order.pop_back();
        // A picture as the storm starts and one as it ends: the log then
        // tells which screen each walk reached and where the storm left it.
        const std::string n = std::to_string(plan.visits.size());
        plan.visits.push_back(s.scene);
        f = storm.walk(s, storm.home(f));
        storm.add(f, "screenshot walk" + n);
        const uint64_t end = f + frames(storm.real(35, 70));
        storm.storm(s, f + 1, end);
        storm.add(end, "screenshot left" + n);
        f = end + frames(0.5);
    }
    storm.add(f, "quit");
    plan.seconds = static_cast<double>(f) / kFps;
    plan.script = storm.script();
    return plan;
}

}  // namespace tw_test
