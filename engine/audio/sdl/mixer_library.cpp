/*
 * Fills a table of SDL_mixer function pointers, from the linked-in library under Emscripten and
 * through dlopen and dlsym elsewhere. One macro hides the difference, so both builds share the
 * list of functions. The caller gets the table only if each lookup in that list succeeded.
 */
#include "engine/audio/sdl/mixer_library.hpp"

#include <type_traits>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace engine {

std::unique_ptr<MixerLibrary> MixerLibrary::load(std::string& why) {
    auto mix = std::make_unique<MixerLibrary>();
#ifdef __EMSCRIPTEN__
    (void)why;
#define TW_MIXER_FIND(name) (mix->name = &Mix_##name, true)
#else
    void* library = ::dlopen(kSoname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library) {
        const char* error = ::dlerror();
        why = error ? error : kSoname;
        return nullptr;
    }
    // The cast takes its type from the slot, so it cannot disagree with the field's declaration.
    const auto find = [&](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)> >(::dlsym(library, name));
        if (!slot) why = std::string("no ") + name + " in " + kSoname;
        return slot != nullptr;
    };
#define TW_MIXER_FIND(name) find(mix->name, "Mix_" #name)
#endif
    // The chain stops at the first function not found, so `why` names that one. A field added to
    // the struct must be added here too, or it stays null.
    const bool all = TW_MIXER_FIND(Init) && TW_MIXER_FIND(Quit) && TW_MIXER_FIND(OpenAudio) &&
                     TW_MIXER_FIND(CloseAudio) && TW_MIXER_FIND(QuerySpec) &&
                     TW_MIXER_FIND(AllocateChannels) && TW_MIXER_FIND(LoadWAV_RW) &&
                     TW_MIXER_FIND(LoadMUSType_RW) && TW_MIXER_FIND(FreeChunk) && TW_MIXER_FIND(FreeMusic) &&
                     TW_MIXER_FIND(PlayChannel) && TW_MIXER_FIND(PlayMusic) && TW_MIXER_FIND(Volume) &&
                     TW_MIXER_FIND(VolumeMusic) && TW_MIXER_FIND(HaltChannel) && TW_MIXER_FIND(HaltMusic) &&
                     TW_MIXER_FIND(Pause) && TW_MIXER_FIND(Resume) && TW_MIXER_FIND(PauseMusic) &&
                     TW_MIXER_FIND(ResumeMusic) && TW_MIXER_FIND(Playing) && TW_MIXER_FIND(PlayingMusic);
#undef TW_MIXER_FIND
    if (!all) return nullptr;
    return mix;
}

}  // namespace engine
