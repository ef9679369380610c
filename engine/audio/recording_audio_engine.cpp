/*
 * Answers the audio interface from a few flags and volumes instead of a device. Calls that change
 * something update that state first and then append an entry through record, so a test can check
 * both the order of calls and where they led. Calls are logged even when they have no effect.
 */
#include "engine/audio/recording_audio_engine.hpp"

#include <algorithm>

#include "engine/core/context.hpp"
#include "engine/core/director.hpp"

namespace engine {

// Callers pass 0.0 as the time and it is overwritten here, so the context and its director must
// exist before any logged call.
void RecordingAudioEngine::record(AudioCall c) {
    c.time = context().director().time();
    calls_.push_back(std::move(c));
}

unsigned RecordingAudioEngine::playEffect(const std::string& file, bool loop) {
    // Ids count up from 1 and are never handed out twice.
    const unsigned id = nextId_++;
    record({0.0, "playEffect", file, loop, id, 0.f});
    return id;
}

void RecordingAudioEngine::stopEffect(unsigned id) {
    // The id is not checked: one that was never handed out is logged just the same.
    record({0.0, "stopEffect", "", false, id, 0.f});
}

void RecordingAudioEngine::stopAllEffects() {
    record({0.0, "stopAllEffects", "", false, 0, 0.f});
}

void RecordingAudioEngine::pauseAllEffects() {
    effectsPaused_ = true;
    record({0.0, "pauseAllEffects", "", false, 0, 0.f});
}

void RecordingAudioEngine::resumeAllEffects() {
    effectsPaused_ = false;
    record({0.0, "resumeAllEffects", "", false, 0, 0.f});
}

void RecordingAudioEngine::setEffectsVolume(float v) {
    // The log gets the clamped value: a call with 1.5 is recorded as 1.
    effectsVolume_ = std::clamp(v, 0.f, 1.f);
    record({0.0, "setEffectsVolume", "", false, 0, effectsVolume_});
}

void RecordingAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    music_ = file;
    musicPlaying_ = true;
    // A new track starts unpaused even if the last one was paused.
    musicPaused_ = false;
    record({0.0, "playBackgroundMusic", file, loop, 0, 0.f});
}

void RecordingAudioEngine::stopBackgroundMusic() {
    musicPlaying_ = false;
    musicPaused_ = false;
    music_.clear();
    record({0.0, "stopBackgroundMusic", "", false, 0, 0.f});
}

void RecordingAudioEngine::pauseBackgroundMusic() {
    // Without a track the flag stays false, so a later track is not affected.
    if (musicPlaying_) musicPaused_ = true;
    record({0.0, "pauseBackgroundMusic", "", false, 0, 0.f});
}

void RecordingAudioEngine::resumeBackgroundMusic() {
    musicPaused_ = false;
    record({0.0, "resumeBackgroundMusic", "", false, 0, 0.f});
}

void RecordingAudioEngine::setBackgroundMusicVolume(float v) {
    musicVolume_ = std::clamp(v, 0.f, 1.f);
    record({0.0, "setBackgroundMusicVolume", "", false, 0, musicVolume_});
}

// Returns copies, which stay valid after clear().
std::vector<AudioCall> RecordingAudioEngine::plays(const std::string& file) const {
    std::vector<AudioCall> out;
    for (const auto& c : calls_)
        if ((c.what == "playEffect" || c.what == "playBackgroundMusic") && c.file == file) out.push_back(c);
    return out;
}

}  // namespace engine
