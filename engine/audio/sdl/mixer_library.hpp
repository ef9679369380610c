#pragma once
// SDL_mixer's functions as the audio engine calls them, found when the
// engine starts rather than by the program's loader. Debian's SDL_mixer
// links every decoder and synthesiser it knows (some thirty libraries, a MIDI
// synthesiser with its desktop and thread libraries among them): loaded with
// the program they cost a few milliseconds before the first frame of a game
// that plays MP3 alone. In the browser the library is linked in and the
// table points into it.
#include <SDL_mixer.h>

#include <memory>
#include <string>

namespace engine {

struct MixerLibrary {
    decltype(&Mix_Init) Init = nullptr;
    decltype(&Mix_Quit) Quit = nullptr;
    decltype(&Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&Mix_LoadMUSType_RW) LoadMUSType_RW = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_FreeMusic) FreeMusic = nullptr;
    decltype(&Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&Mix_PlayMusic) PlayMusic = nullptr;
    decltype(&Mix_Volume) Volume = nullptr;
    decltype(&Mix_VolumeMusic) VolumeMusic = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_HaltMusic) HaltMusic = nullptr;
    decltype(&Mix_Pause) Pause = nullptr;
    decltype(&Mix_Resume) Resume = nullptr;
    decltype(&Mix_PauseMusic) PauseMusic = nullptr;
    decltype(&Mix_ResumeMusic) ResumeMusic = nullptr;
    decltype(&Mix_Playing) Playing = nullptr;
    decltype(&Mix_PlayingMusic) PlayingMusic = nullptr;

    // The library's soname, as Linux distributions install SDL_mixer 2.
    static constexpr const char* kSoname = "libSDL2_mixer-2.0.so.0";
    // Null, with `why`, when the library or one of the functions is missing.
    // The library stays loaded for the rest of the run (its decoders' threads
    // and exit handlers expect it).
    static std::unique_ptr<MixerLibrary> load(std::string& why);
};

}  // namespace engine
