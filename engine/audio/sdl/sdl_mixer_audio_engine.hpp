#pragma once
// The audio engine that plays for real, on SDL_mixer.
//
// Effect ids count up from 1 and are never reused; each id remembers the
// channel it plays on, and a channel remembers the id it plays now, so stopping
// an id whose sound ended (and whose channel went to a newer sound) does
// nothing. Finished channels are found by polling, not by SDL_mixer's callback,
// which would run on the audio thread and need a global.
//
// Without an audio device everything is accepted and nothing is heard; the
// host calls update() and a closed device is tried again, first after a few
// seconds, then less and less often (a device that went away and came back is
// reopened without stopping the game). The loss is logged once; the retries
// are quiet, the system's own sound library's complaints included.
//
// Only MP3 is played, known by its bytes (engine/audio/mp3_frames.hpp): no
// other decoder of SDL_mixer is ever handed a file, so a MIDI file under an
// MP3's name cannot start a synthesiser that spins on the audio thread with
// the mixer's lock held. An effect is decoded whole, so its length is read
// from its frames first and a long one is refused; music streams.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_engine.hpp"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

struct MixerLibrary;

class SdlMixerAudioEngine : public AudioEngine {
public:
    // When the engine loads SDL_mixer (MixerLibrary) and opens the device
    // (SDL's audio subsystem started if needed): at once, or at the second
    // update() (a host's first update comes before its first frame is drawn,
    // so the first frame does not wait for them). Until then every call is
    // taken as by an engine without a device: the music asked for and the
    // volumes are kept and start with the device, effects are silent.
    enum class Start { Now, AfterFirstFrame };
    explicit SdlMixerAudioEngine(Start start = Start::Now);
    ~SdlMixerAudioEngine() override;
    SdlMixerAudioEngine(const SdlMixerAudioEngine&) = delete;
    SdlMixerAudioEngine& operator=(const SdlMixerAudioEngine&) = delete;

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
    bool isBackgroundMusicPlaying() const override;

    void update(double seconds) override;
    void deviceLost() override;
    bool deviceOpen() const { return open_; }
    // The browser page shows them.
    unsigned effectsStarted() const override { return effectsStarted_; }
    unsigned musicStarted() const override { return musicStarted_; }

    // Longest effect decoded (some 10 MB of samples at the device's rate), and
    // the largest effect file read. Music streams, at any length.
    static constexpr double kMaxEffectSeconds = 60.0;
    static constexpr size_t kMaxSoundFileBytes = size_t(16) << 20;

    // Seconds before the first retry; each failed one doubles the wait, up to the most.
    static constexpr double kReopenInterval = 3.0;
    static constexpr double kMostReopenInterval = 60.0;

private:
    void start();
    bool openDevice();
    void closeDevice();
    Mix_Chunk* chunk(const std::string& file);
    Mix_Chunk* loadEffect(const std::string& file, const std::string& path);
    void reapChannels();
    void logOnce(const std::string& file, const char* what);
    // Brings the live count of playing effects in line with channelOfId_.
    void notePlaying();

    std::unique_ptr<MixerLibrary> mix_;
    bool started_ = false;
    int updatesBeforeStart_ = 0;
    bool ownsAudioSubsystem_ = false;
    bool open_ = false;
    double sinceReopenTry_ = 0.0;
    double reopenInterval_ = kReopenInterval;
    int channels_ = 0;

    std::map<std::string, Mix_Chunk*> chunks_;
    std::set<std::string> reported_;
    unsigned nextId_ = 1;
    std::map<unsigned, int> channelOfId_;
    long counted_ = 0;
    std::vector<unsigned> idOnChannel_;
    bool effectsPaused_ = false;
    float effectsVolume_ = 1.f;

    Mix_Music* music_ = nullptr;
    std::string musicFile_;
    bool musicLoop_ = true;
    bool musicWanted_ = false;  // playing or paused, as the game sees it
    bool musicPaused_ = false;
    float musicVolume_ = 1.f;
    unsigned effectsStarted_ = 0;
    unsigned musicStarted_ = 0;
};

}  // namespace engine
