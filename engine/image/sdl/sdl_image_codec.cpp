/*
 * Decodes PNG and JPEG bytes into tightly packed RGBA rows and encodes such rows back, with
 * SDL2_image working on memory alone. Encoding wraps the caller's pixels in a surface and gives
 * the encoder a hand-made SDL stream, whose callbacks find their VectorStream through
 * hidden.unknown.data1 and grow the output vector. Decoding reads through SDL's own memory stream,
 * converts the surface if it is not RGBA32 yet, then copies it row by row. Both run initCodecs
 * before they call a codec.
 */
#include "engine/image/sdl/sdl_image_codec.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "engine/image/image_header.hpp"

namespace engine::sdl_image {

namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// An SDL stream that appends to a byte vector (the encoders write through it).
struct VectorStream {
    std::vector<uint8_t>* bytes;
    size_t pos = 0;
};

Sint64 streamSize(SDL_RWops* rw) {
    return Sint64(static_cast<VectorStream*>(rw->hidden.unknown.data1)->bytes->size());
}

// The position may go past the end: nothing grows here, and a later write fills the gap with zeros
// through resize. With 10 bytes held, RW_SEEK_END and -4 give position 6.
Sint64 streamSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    auto* s = static_cast<VectorStream*>(rw->hidden.unknown.data1);
    const Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? Sint64(s->pos) : streamSize(rw);
    if (base + offset < 0) return SDL_SetError("seek before the start");
    s->pos = size_t(base + offset);
    return Sint64(s->pos);
}

size_t streamRead(SDL_RWops*, void*, size_t, size_t) {
    return 0;
}

// Overwrites what lies at the position and grows the vector only for what reaches past its end: at
// position 6 of 10 bytes, writing 8 makes 14.
size_t streamWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* s = static_cast<VectorStream*>(rw->hidden.unknown.data1);
    const size_t n = size * count;
    if (s->bytes->size() < s->pos + n) s->bytes->resize(s->pos + n);
    std::memcpy(s->bytes->data() + s->pos, data, n);
    s->pos += n;
    return count;
}

int streamClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

// Loads the codec libraries once: images decode on worker threads too, and
// IMG_Init keeps its state in plain globals.
void initCodecs() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

}  // namespace

bool encode(std::vector<uint8_t>& out, uint8_t* rgba, int width, int height, ImageFormat format,
            int jpegQuality, std::string& error) {
    // The surface borrows `rgba`: SDL_FreeSurface leaves such pixels to the caller.
    SurfacePtr surface(
        SDL_CreateRGBSurfaceWithFormatFrom(rgba, width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32));
    SDL_RWops* rw = surface ? SDL_AllocRW() : nullptr;
    if (!rw) {
        error = SDL_GetError();
        return false;
    }
    VectorStream stream{&out};
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &stream;
    rw->size = streamSize;
    rw->seek = streamSeek;
    rw->read = streamRead;
    rw->write = streamWrite;
    rw->close = streamClose;
    initCodecs();
    // The 1 has the encoder close `rw` itself, through streamClose, so it must not be used or
    // closed again below.
    const int rc = format == ImageFormat::Png ? IMG_SavePNG_RW(surface.get(), rw, 1)
                                              : IMG_SaveJPG_RW(surface.get(), rw, 1, jpegQuality);
    if (rc != 0 || out.empty()) {
        error = std::string("encoder failed: ") + IMG_GetError();
        out.clear();
        return false;
    }
    return true;
}

bool decode(std::span<const uint8_t> bytes, bool png, RgbaImage& out, std::string& error, int maxSide,
            const RowVisitor& eachRow) {
    initCodecs();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    SurfacePtr loaded(!rw ? nullptr : png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw));
    // The loaders leave the stream open, so it is closed here whether they succeeded or not.
    if (rw) SDL_RWclose(rw);
    if (!loaded) {
        error = std::string("cannot decode: ") + IMG_GetError();
        return false;
    }
    // The decoder may disagree with the header we read; its size is the one that counts.
    if (!sidesFit(uint32_t(loaded->w), uint32_t(loaded->h), maxSide, error)) return false;
    // Most images decode as RGBA already: then no converted copy is made.
    SurfacePtr converted;
    SDL_Surface* rgba = loaded.get();
    if (loaded->format->format != SDL_PIXELFORMAT_RGBA32) {
        converted.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
        rgba = converted.get();
    }
    if (!rgba || SDL_LockSurface(rgba) != 0) {
        error = std::string("cannot convert: ") + SDL_GetError();
        return false;
    }
    // Built aside and moved into `out` at the very end, so a failure leaves `out` untouched.
    RgbaImage image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.pixels.resize(size_t(image.width) * size_t(image.height) * 4);
    for (int y = 0; y < image.height; ++y) {
        // Copied by rows because a surface's pitch may exceed width * 4, while the image has no
        // gaps: at width 3 a row begins every 12 bytes.
        uint8_t* row = image.pixels.data() + size_t(y) * size_t(image.width) * 4;
        std::memcpy(row, static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                    size_t(image.width) * 4);
        if (eachRow) eachRow(image.width, image.height, y, row);
    }
    SDL_UnlockSurface(rgba);
    out = std::move(image);
    return true;
}

}  // namespace engine::sdl_image
