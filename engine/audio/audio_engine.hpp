#pragma once
// Sound effects with ids and one background music track.
// - Effect ids are never 0 and never reused, so stopping an old id never cuts a
//   newer sound.
// - setEffectsVolume applies to playing and later effects.
// - The music volume is kept when a new background track starts.
// - A missing or undecodable file is logged once and plays nothing; nothing
//   crashes without an audio device.
#include <cstdint>
#include <string>

namespace engine {

class AudioEngine {
public:
    virtual ~AudioEngine() = default;
    virtual unsigned playEffect(const std::string& file, bool loop = false) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float v) = 0;
    virtual float getEffectsVolume() const = 0;

    virtual void playBackgroundMusic(const std::string& file, bool loop = true) = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void setBackgroundMusicVolume(float v) = 0;
    virtual float getBackgroundMusicVolume() const = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;

    // What a host tells a backend that plays on a device, and asks it.
    // Host time in seconds since the last call (a closed device is tried again).
    virtual void update(double /*seconds*/) {}
    // The host saw the output device go away.
    virtual void deviceLost() {}
    // Effects and music tracks that really started playing.
    virtual unsigned effectsStarted() const { return 0; }
    virtual unsigned musicStarted() const { return 0; }
};

}  // namespace engine
