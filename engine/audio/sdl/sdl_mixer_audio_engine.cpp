/*
 * Plays effects on mixer channels and streams one music track, and goes on silently when the
 * library or the device is missing. start() loads the library and opens the device; update() then
 * clears finished effects, or retries the device while it is closed. Volumes, pauses and the
 * wanted track are stored even with no device open, and later playback picks them up. channelOfId_
 * and idOnChannel_ link effects and channels both ways and are kept in step, since the mixer
 * reuses channels.
 */
#include "engine/audio/sdl/sdl_mixer_audio_engine.hpp"

#include <SDL.h>
#ifdef TW_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/assets/file_utils.hpp"
#include "engine/audio/mp3_frames.hpp"
#include "engine/audio/sdl/mixer_library.hpp"
#include "engine/audio/sdl/stream_rwops.hpp"
#include "engine/base/live_objects.hpp"
#include "engine/base/log.hpp"
#include "engine/core/context.hpp"

namespace engine {

namespace {

constexpr int kChannels = 32;

#ifdef TW_HAVE_ALSA
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

// SDL_mixer's other decoders stay unloaded and unused (Debian's library links
// them all; these hints keep each from being set up or chosen). Set before
// Mix_Init and the first Mix_OpenAudio.
void onlyMp3Decoders() {
    for (const char* tag :
         {"CMD", "WAVE", "AIFF", "VOC", "MODPLUG", "XMP", "MIKMOD", "NATIVEMIDI", "FLUIDSYNTH", "TIMIDITY",
          "OGG", "STB_VORBIS", "OPUS", "FLAC", "DRFLAC", "WAVPACK", "GME"}) {
        const std::string hint = std::string("SDL_MIXER_DISABLE_") + tag;
        SDL_SetHint(hint.c_str(), "1");
    }
}

std::string sizeInMb(size_t bytes) {
    return std::to_string(bytes >> 20) + " MB";
}

// The start of a music file: its ID3v2 tag skipped, the first frames read.
bool musicStartsAsMp3(const FileReader& reader, const std::string& path, std::string& why) {
    std::vector<uint8_t> head;
    if (!reader.readHead(path, 10, head, why)) return false;
    const size_t tag = id3v2Length(head);
    // The tag's 28-bit length can claim about 256 MB, so it is checked before that much is read.
    if (tag > SdlMixerAudioEngine::kMaxSoundFileBytes) {
        why = "a tag of over " + sizeInMb(SdlMixerAudioEngine::kMaxSoundFileBytes);
        return false;
    }
    // 4096 bytes past the tag hold the first frame and the next header: the longest frame
    // readHeader can compute is 2881 bytes (1152 / 8 * 160000 / 8000 + 1), and the header takes 4.
    if (!reader.readHead(path, tag + 4096, head, why)) return false;
    Mp3Frames frames;
    return scanMp3(head, frames, why, 0.0);
}

int mixVolume(float v) {
    // 0.5 gives 64, and 1 or more gives 128. The clamp also matters below 0, because the mixer
    // takes a negative volume as a query.
    return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME));
}

}  // namespace

// Any start other than Now lets one update pass and starts in the second.
SdlMixerAudioEngine::SdlMixerAudioEngine(Start start) : updatesBeforeStart_(start == Start::Now ? 0 : 1) {
    if (start == Start::Now) this->start();
}

void SdlMixerAudioEngine::start() {
    // Set even if the steps below fail, so a missing library is not looked for at each update.
    started_ = true;
    std::string why;
    mix_ = MixerLibrary::load(why);
    if (!mix_) {
        log("audio: no SDL_mixer (%s); the game runs silent", why.c_str());
        return;
    }
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log("audio: no audio subsystem (%s); the game runs silent", SDL_GetError());
            mix_.reset();
            return;
        }
        ownsAudioSubsystem_ = true;
    }
    onlyMp3Decoders();
    mix_->Init(MIX_INIT_MP3);
    if (!openDevice())
        log("audio: no audio device (%s); the game runs silent and tries again now and then", Mix_GetError());
}

SdlMixerAudioEngine::~SdlMixerAudioEngine() {
    closeDevice();
    channelOfId_.clear();
    notePlaying();
    if (!mix_) return;
    mix_->Quit();
    if (ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlMixerAudioEngine::openDevice() {
    if (mix_->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) return false;
    open_ = true;
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    mix_->QuerySpec(&frequency, &format, &channels);
    logInfo("audio: device open (%s driver, %d Hz, %d channels)", SDL_GetCurrentAudioDriver(), frequency,
            channels);
    channels_ = mix_->AllocateChannels(kChannels);
    idOnChannel_.assign(static_cast<size_t>(channels_), 0);
    channelOfId_.clear();
    notePlaying();
    mix_->Volume(-1, mixVolume(effectsVolume_));
    mix_->VolumeMusic(mixVolume(musicVolume_));
    // Music the game still wants starts again; lost effects stay lost.
    if (musicWanted_ && !musicFile_.empty()) {
        // playBackgroundMusic clears musicPaused_, so the pause is saved here and put back. That
        // call also needs open_, set above, and plays the track from its beginning.
        const bool paused = musicPaused_;
        playBackgroundMusic(musicFile_, musicLoop_);
        if (paused) pauseBackgroundMusic();
    }
    return true;
}

void SdlMixerAudioEngine::closeDevice() {
    if (!open_) return;
    // Playback stops before the music and chunks are freed, and both are freed before the device
    // closes.
    mix_->HaltChannel(-1);
    mix_->HaltMusic();
    if (music_) mix_->FreeMusic(music_);
    music_ = nullptr;
    // Chunks are converted to the device's format: a new device decodes them again.
    for (auto& [name, c] : chunks_) {
        (void)name;
        // Null entries are files that failed to load. Clearing the map drops them too, so they are
        // looked for again on the next device, but reported_ keeps each to one log line.
        if (c) mix_->FreeChunk(c);
    }
    chunks_.clear();
    channelOfId_.clear();
    notePlaying();
    idOnChannel_.clear();
    mix_->CloseAudio();
    open_ = false;
    sinceReopenTry_ = 0.0;
}

void SdlMixerAudioEngine::deviceLost() {
    if (!open_) return;
    log("audio: the output device went away; the game goes on silent");
    closeDevice();
    reopenInterval_ = kReopenInterval;
}

void SdlMixerAudioEngine::update(double seconds) {
    if (!started_) {
        // The first update comes before the first frame is drawn.
        if (updatesBeforeStart_-- > 0) return;
        start();
        return;
    }
    if (!mix_) return;
    if (open_) {
        reapChannels();
        return;
    }
    sinceReopenTry_ += seconds;
    if (sinceReopenTry_ < reopenInterval_) return;
    sinceReopenTry_ = 0.0;
#ifdef TW_HAVE_ALSA
    // ALSA prints why it found no card on every try; the loss is logged already.
    snd_lib_error_set_handler(quietAlsa);
#endif
    const bool reopened = openDevice();
#ifdef TW_HAVE_ALSA
    snd_lib_error_set_handler(nullptr);
#endif
    if (reopened) {
        reopenInterval_ = kReopenInterval;
        logInfo("audio: output device open again");
    } else {
        // Each failure doubles the wait: from an interval of n seconds the next waits are 2n, 4n
        // and so on, up to the cap.
        reopenInterval_ = std::min(reopenInterval_ * 2, kMostReopenInterval);
    }
}

void SdlMixerAudioEngine::logOnce(const std::string& file, const char* what) {
    // Keyed by file alone: a second problem with the same file, even as music instead of an
    // effect, is not logged.
    if (reported_.insert(file).second) log("audio: %s %s", what, file.c_str());
}

Mix_Chunk* SdlMixerAudioEngine::chunk(const std::string& file) {
    auto it = chunks_.find(file);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    const std::string path = context().files().fullPathForFilename(file);
    if (path.empty()) {
        logOnce(file, "missing sound file");
    } else {
        c = loadEffect(file, path);
    }
    chunks_[file] = c;  // a failure is remembered too: logged once, never retried
    return c;
}

Mix_Chunk* SdlMixerAudioEngine::loadEffect(const std::string& file, const std::string& path) {
    const auto refuse = [&](const std::string& why) {
        logOnce(file, ("cannot decode sound (" + why + "):").c_str());
        return nullptr;
    };
    std::vector<uint8_t> bytes;
    std::string why;
    if (!context().files().readFile(path, bytes, why, kMaxSoundFileBytes))
        return refuse(why.rfind("file is over", 0) == 0 ? "larger than " + sizeInMb(kMaxSoundFileBytes)
                                                        : why);
    // By content, not by suffix: one effect is an MP3 without an extension.
    Mp3Frames frames;
    if (!scanMp3(bytes, frames, why, kMaxEffectSeconds)) return refuse(why);
    if (frames.seconds() > kMaxEffectSeconds) {
        char limit[96];
        std::snprintf(limit, sizeof limit, "longer than %.0f s, the limit for an effect", kMaxEffectSeconds);
        return refuse(limit);
    }
    // Only the frames counted: the decoder plays what was measured.
    Mix_Chunk* c =
        mix_->LoadWAV_RW(SDL_RWFromConstMem(bytes.data() + frames.begin, int(frames.end - frames.begin)), 1);
    // The sound is fully decoded by now, so the chunk does not need `bytes` after the return. The
    // 1 passed above makes the mixer free the RWops, on failure too.
    if (!c) return refuse(Mix_GetError());
    return c;
}

void SdlMixerAudioEngine::notePlaying() {
    const long now = static_cast<long>(channelOfId_.size());
    // Passes on only the change: going from 3 effects to 5 adds 2, and clearing them then adds -5.
    LiveObjects::add(LiveKind::PlayingEffect, now - counted_);
    counted_ = now;
}

void SdlMixerAudioEngine::reapChannels() {
    for (auto it = channelOfId_.begin(); it != channelOfId_.end();) {
        const int ch = it->second;
        // An entry is stale when its effect has ended or a newer effect took its channel. Sounds
        // end on the mixer's own thread, so a channel can be reused before this has run. Paused
        // channels count as playing and stay.
        if (idOnChannel_[static_cast<size_t>(ch)] != it->first || !mix_->Playing(ch)) {
            if (idOnChannel_[static_cast<size_t>(ch)] == it->first) idOnChannel_[static_cast<size_t>(ch)] = 0;
            it = channelOfId_.erase(it);
        } else {
            ++it;
        }
    }
    notePlaying();
}

unsigned SdlMixerAudioEngine::playEffect(const std::string& file, bool loop) {
    // An id is used up even when nothing plays; stopEffect ignores ids that are not in
    // channelOfId_.
    const unsigned id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;  // 0 means "no sound" to the game
    if (!open_) {
        // Silent, but a missing file is still worth its line.
        if (!reported_.count(file) && !context().files().exists(file)) logOnce(file, "missing sound file");
        return id;
    }
    Mix_Chunk* c = chunk(file);
    if (!c) return id;
    reapChannels();
    int ch = mix_->PlayChannel(-1, c, loop ? -1 : 0);
    if (ch < 0) {
        // Every channel busy: grow rather than drop the sound.
        channels_ = mix_->AllocateChannels(channels_ * 2);
        idOnChannel_.resize(static_cast<size_t>(channels_), 0);
        // New channels start at full volume, so after growing, say from 32 to 64, the volume is
        // set again on all.
        mix_->Volume(-1, mixVolume(effectsVolume_));
        ch = mix_->PlayChannel(-1, c, loop ? -1 : 0);
    }
    if (ch < 0) return id;
    ++effectsStarted_;
    // A sound started during a pause takes its channel now but is held until resumeAllEffects.
    if (effectsPaused_) mix_->Pause(ch);
    idOnChannel_[static_cast<size_t>(ch)] = id;
    channelOfId_[id] = ch;
    notePlaying();
    return id;
}

void SdlMixerAudioEngine::stopEffect(unsigned id) {
    auto it = channelOfId_.find(id);
    if (it == channelOfId_.end()) return;
    const int ch = it->second;
    // The channel may already play a newer effect, which must not be cut; then only this id's
    // entry goes.
    if (open_ && idOnChannel_[static_cast<size_t>(ch)] == id) {
        mix_->HaltChannel(ch);
        idOnChannel_[static_cast<size_t>(ch)] = 0;
    }
    channelOfId_.erase(it);
    notePlaying();
}

void SdlMixerAudioEngine::stopAllEffects() {
    if (open_) mix_->HaltChannel(-1);
    std::fill(idOnChannel_.begin(), idOnChannel_.end(), 0u);
    channelOfId_.clear();
    notePlaying();
}

void SdlMixerAudioEngine::pauseAllEffects() {
    // Pause(-1) reaches only the channels in use now, so playEffect reads this flag for later
    // ones.
    effectsPaused_ = true;
    if (open_) mix_->Pause(-1);
}

void SdlMixerAudioEngine::resumeAllEffects() {
    effectsPaused_ = false;
    if (open_) mix_->Resume(-1);
}

void SdlMixerAudioEngine::setEffectsVolume(float v) {
    effectsVolume_ = std::clamp(v, 0.f, 1.f);
    if (open_) mix_->Volume(-1, mixVolume(effectsVolume_));
}

void SdlMixerAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    // The wish is recorded before the device check, so openDevice can start the track once a
    // device is there.
    musicFile_ = file;
    musicLoop_ = loop;
    musicWanted_ = true;
    musicPaused_ = false;
    if (!open_) return;
    mix_->HaltMusic();
    if (music_) mix_->FreeMusic(music_);
    music_ = nullptr;
    const std::string path = context().files().fullPathForFilename(file);
    if (path.empty()) {
        logOnce(file, "missing music file");
        return;
    }
    std::string why;
    if (!musicStartsAsMp3(*context().files().reader(), path, why)) {
        logOnce(file, ("cannot decode music (" + why + "):").c_str());
        return;
    }
    // Streamed through the reader as it plays: a long track is never read whole.
    std::unique_ptr<FileStream> stream = context().files().reader()->open(path, why);
    if (!stream) {
        logOnce(file, ("cannot decode music (" + why + "):").c_str());
        return;
    }
    SDL_RWops* rw = rwopsFromStream(std::move(stream));
    // The 1 hands `rw` to the mixer, which closes it with the music or when loading fails.
    music_ = rw ? mix_->LoadMUSType_RW(rw, MUS_MP3, 1) : nullptr;
    if (!music_) {
        logOnce(file, (std::string("cannot decode music (") + Mix_GetError() + "):").c_str());
        return;
    }
    mix_->VolumeMusic(mixVolume(musicVolume_));
    // PlayMusic counts plays, so once is 1; PlayChannel counts repeats, so once is 0 there.
    if (mix_->PlayMusic(music_, loop ? -1 : 1) == 0) ++musicStarted_;
}

void SdlMixerAudioEngine::stopBackgroundMusic() {
    // With the wish cleared, a reopened device stays quiet. The loaded music is kept until the
    // next track or closeDevice.
    musicWanted_ = false;
    musicPaused_ = false;
    if (open_) mix_->HaltMusic();
}

void SdlMixerAudioEngine::pauseBackgroundMusic() {
    // Ignored when no track is wanted. With the device closed only the flag is set, and openDevice
    // pauses the track after restarting it.
    if (!musicWanted_) return;
    musicPaused_ = true;
    if (open_) mix_->PauseMusic();
}

void SdlMixerAudioEngine::resumeBackgroundMusic() {
    if (!musicWanted_) return;
    musicPaused_ = false;
    if (open_) mix_->ResumeMusic();
}

void SdlMixerAudioEngine::setBackgroundMusicVolume(float v) {
    musicVolume_ = std::clamp(v, 0.f, 1.f);
    if (open_) mix_->VolumeMusic(mixVolume(musicVolume_));
}

bool SdlMixerAudioEngine::isBackgroundMusicPlaying() const {
    if (!musicWanted_ || musicPaused_) return false;
    // A track played once has ended when the mixer says so.
    if (open_ && music_ && !musicLoop_) return mix_->PlayingMusic() != 0;
    // Here the answer is what the game asked for: a looping track, or one wanted while the device
    // is closed, counts as playing.
    return true;
}

}  // namespace engine
