/*
 * Flattens script commands into one timeline of single events, each paired with its frame, then
 * hands them out through an index that moves forward. Leading seeds have to be taken before the
 * first take(), which would otherwise return them as ordinary events.
 */
#include "engine/host/script_player.hpp"

#include <algorithm>

namespace engine {

ScriptPlayer::ScriptPlayer(const InputScript& script) {
    using C = ScriptCommand::Kind;
    using E = ScriptEvent::Kind;
    // The returned pointer lets the caller fill in an extra field; the next add may reallocate the
    // timeline, so it must not be kept.
    const auto add = [this](uint64_t frame, E kind, int id = 0, Vec2 pos = {}) {
        ScriptEvent e;
        e.kind = kind;
        e.id = id;
        e.pos = pos;
        timeline_.emplace_back(frame, std::move(e));
        return &timeline_.back().second;
    };
    for (const ScriptCommand& c : script.commands) {
        switch (c.kind) {
            case C::Tap:
                add(c.frame, E::Down, 0, c.from);
                add(c.frame, E::Up, 0, c.from);
                break;
            case C::Down:
                add(c.frame, E::Down, c.id, c.from);
                break;
            case C::Move:
                add(c.frame, E::Move, c.id, c.from);
                break;
            case C::Up:
                add(c.frame, E::Up, c.id, c.from);
                break;
            case C::Hold:
                for (uint64_t k = 1; k <= c.frames; ++k) add(c.frame + k, E::Move, c.id, c.from);
                break;
            case C::Wheel:
                add(c.frame, E::Wheel, 0, c.from)->notches = c.notches;
                break;
            case C::Drag:
                add(c.frame, E::Down, 0, c.from);
                // For a start on frame 60 and 30 frames, the down is on 60, the moves on 61 to 90
                // and the up on 90. Move 15 is halfway, and the last one has t = 1, so the finger
                // is at the end point before it lifts.
                for (uint64_t k = 1; k <= c.frames; ++k) {
                    const float t = static_cast<float>(k) / static_cast<float>(c.frames);
                    add(c.frame + k, E::Move, 0, c.from + (c.to - c.from) * t);
                }
                add(c.frame + c.frames, E::Up, 0, c.to);
                break;
            case C::Back:
                add(c.frame, E::Back);
                break;
            case C::Background:
                add(c.frame, E::Background);
                break;
            case C::Foreground:
                add(c.frame, E::Foreground);
                break;
            case C::Screenshot:
                add(c.frame, E::Screenshot)->name = c.name;
                break;
            case C::Seed:
                add(c.frame, E::Seed)->seed = c.seed;
                break;
            case C::Quit:
                add(c.frame, E::Quit);
                break;
        }
    }
    // take() stops at the first event not yet due, so frames must ascend. Stability keeps script
    // order within a frame: a tap's down stays before its up.
    std::stable_sort(timeline_.begin(), timeline_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::vector<uint32_t> ScriptPlayer::takeLeadingSeeds() {
    std::vector<uint32_t> seeds;
    // Stops at the first other event, so a seed written after a tap on frame 0 is left for take().
    while (next_ < timeline_.size() && timeline_[next_].first == 0 &&
           timeline_[next_].second.kind == ScriptEvent::Kind::Seed)
        seeds.push_back(timeline_[next_++].second.seed);
    return seeds;
}

std::vector<ScriptEvent> ScriptPlayer::take(uint64_t framesRun) {
    std::vector<ScriptEvent> due;
    // Uses <=, so events of frames the caller skipped are still returned, oldest first.
    while (next_ < timeline_.size() && timeline_[next_].first <= framesRun)
        due.push_back(timeline_[next_++].second);
    return due;
}

}  // namespace engine
