#pragma once
// An SDL stream over a FileStream (engine/assets/file_reader.hpp): SDL_mixer
// reads music through it as the music plays, so a track comes through the
// platform's reader a piece at a time, never read whole.
#include <memory>

struct SDL_RWops;

namespace engine {

class FileStream;

// Owns `stream`; closing the SDL stream frees it. Null (SDL's error set) when
// SDL has no stream to give.
SDL_RWops* rwopsFromStream(std::unique_ptr<FileStream> stream);

}  // namespace engine
