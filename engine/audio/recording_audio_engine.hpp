#pragma once
// An audio engine that plays nothing and keeps a time-stamped log of every call
// (time = the director's game time), for tests.
#include <string>
#include <vector>

#include "engine/audio/audio_engine.hpp"

namespace engine {

struct AudioCall {
    double time;       // Director::time() at the call
    std::string what;  // "playEffect", "stopEffect", "stopAllEffects", "pauseAllEffects",
                       // "resumeAllEffects", "setEffectsVolume", "playBackgroundMusic",
                       // "stopBackgroundMusic", "pauseBackgroundMusic",
                       // "resumeBackgroundMusic", "setBackgroundMusicVolume"
    std::string file;  // for play calls
    bool loop = false;
    unsigned id = 0;     // returned or passed id
    float volume = 0.f;  // for volume calls
};

class RecordingAudioEngine : public AudioEngine {
public:
    unsigned playEffect(const std::string& file, bool loop = false) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float v) override;
    float getEffectsVolume() const override { return effectsVolume_; }
    void playBackgroundMusic(const std::string& file, bool loop = true) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void setBackgroundMusicVolume(float v) override;
    float getBackgroundMusicVolume() const override { return musicVolume_; }
    bool isBackgroundMusicPlaying() const override { return musicPlaying_ && !musicPaused_; }

    const std::vector<AudioCall>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    // Play calls of `file` (effects and music), in order.
    std::vector<AudioCall> plays(const std::string& file) const;
    size_t countPlays(const std::string& file) const { return plays(file).size(); }
    const std::string& currentMusic() const { return music_; }
    bool musicPaused() const { return musicPaused_; }
    bool effectsPaused() const { return effectsPaused_; }

private:
    std::vector<AudioCall> calls_;
    unsigned nextId_ = 1;
    float effectsVolume_ = 1.f;
    float musicVolume_ = 1.f;
    std::string music_;
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
    bool effectsPaused_ = false;
    void record(AudioCall c);
};

}  // namespace engine
