/*
 * Wraps a FileStream in SDL's table of stream callbacks, so that SDL code can size, seek and read
 * it but not write. rwopsFromStream hangs an Adapter on the SDL_RWops, and the callbacks that need
 * the stream find it there again. Seeks and reads share the Adapter's position, and the close
 * callback frees both objects.
 */
#include "engine/audio/sdl/stream_rwops.hpp"

#include <SDL.h>

#include <string>

#include "engine/assets/file_reader.hpp"

namespace engine {

namespace {

// position is the offset of the next byte to read, kept here so that relative seeks can be worked
// out.
struct Adapter {
    std::unique_ptr<FileStream> stream;
    uint64_t position = 0;
};

Adapter& adapter(SDL_RWops* rw) {
    return *static_cast<Adapter*>(rw->hidden.unknown.data1);
}

Sint64 streamSize(SDL_RWops* rw) {
    const std::optional<uint64_t> size = adapter(rw).stream->size();
    return size ? Sint64(*size) : -1;
}

Sint64 streamSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    Adapter& a = adapter(rw);
    Sint64 base = 0;
    if (whence == RW_SEEK_CUR) {
        base = Sint64(a.position);
    } else if (whence == RW_SEEK_END) {
        base = streamSize(rw);
        if (base < 0) return SDL_SetError("a stream without a length");
    }
    // At position 100, an offset of -30 with RW_SEEK_CUR gives 70. A failed seek leaves position
    // as it was.
    const Sint64 to = base + offset;
    if (to < 0) return SDL_SetError("seek before the start");
    // Asking where it is moves nothing (and works on a pipe too).
    if (uint64_t(to) != a.position && !a.stream->seek(uint64_t(to))) return SDL_SetError("cannot seek");
    a.position = uint64_t(to);
    return to;
}

// Whole objects, as a file's fread gives them: short only at the end or on
// a failed read.
size_t streamRead(SDL_RWops* rw, void* into, size_t size, size_t count) {
    Adapter& a = adapter(rw);
    if (size == 0 || count == 0) return 0;
    const size_t want = size * count;
    size_t got = 0;
    std::string error;
    while (got < want) {
        const int64_t n = a.stream->read(static_cast<char*>(into) + got, want - got, error);
        if (n < 0) {
            SDL_SetError("%s", error.c_str());
            break;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    a.position += got;
    // Only whole objects count: 10 bytes of 4-byte objects give 2, though position has moved by
    // all 10.
    return got / size;
}

size_t streamWrite(SDL_RWops*, const void*, size_t, size_t) {
    SDL_SetError("a stream for reading");
    return 0;
}

int streamClose(SDL_RWops* rw) {
    // The Adapter goes first, since it is reached through rw.
    delete &adapter(rw);
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

SDL_RWops* rwopsFromStream(std::unique_ptr<FileStream> stream) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = new Adapter{std::move(stream)};
    rw->size = streamSize;
    rw->seek = streamSeek;
    rw->read = streamRead;
    rw->write = streamWrite;
    rw->close = streamClose;
    return rw;
}

}  // namespace engine
