/*
 * Converts between RGBA pixels and PNG or JPEG bytes in memory; the overloads that take a path
 * only add the file access around that. To decode, the leading bytes pick the format, a walk over
 * the file's structure vets it, and a PNG is offered to decodePng before SDL2_image gets what that
 * declines. To encode, a private copy of the pixels is wrapped in an SDL surface and the library
 * writes through a small stream that grows a vector. Both directions pass through initCodecs
 * before they call SDL2_image.
 */
#include "engine/render/image_codec.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>

#include "engine/assets/atomic_write.hpp"
#include "engine/render/png_decoder.hpp"

namespace engine {

namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Each byte is widened before its shift: a plain uint8_t promotes to signed int, where a top byte
// of 0x80 or more would not fit after moving up 24 bits. The bytes 00 00 01 00 give 256.
uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint32_t be16(const uint8_t* p) {
    return (uint32_t(p[0]) << 8) | uint32_t(p[1]);
}

// The sides stay unsigned, so a declared value of 2^31 or more compares as too large and not as
// negative.
bool sidesFit(uint32_t w, uint32_t h, int maxSide, std::string& error) {
    if (w == 0 || h == 0) {
        error = "declares an empty image";
        return false;
    }
    if (w > uint32_t(maxSide) || h > uint32_t(maxSide)) {
        error = "declares " + std::to_string(w) + "x" + std::to_string(h) + ", over the limit of " +
                std::to_string(maxSide) + " a side";
        return false;
    }
    return true;
}

// Walks the chunks: each must lie inside the buffer, IHDR first, IEND last.
// The decoder then never asks for bytes the file does not have.
bool checkPng(std::span<const uint8_t> b, int maxSide, std::string& error) {
    // Starts behind the 8-byte signature, which decodeImage has already matched.
    size_t at = 8;
    bool first = true;
    while (at < b.size()) {
        // A chunk takes 12 bytes besides its data: length, type and checksum, 4 each. The loop
        // condition keeps `at` below the size, so the subtraction cannot wrap.
        if (b.size() - at < 12) {
            error = "PNG chunk runs past the end of the file";
            return false;
        }
        const uint32_t length = be32(&b[at]);
        const std::string type(reinterpret_cast<const char*>(&b[at + 4]), 4);
        // Compared against what is left, not by adding to `at`, so a huge length cannot overflow
        // the sum. With 100 bytes and `at` at 33, a chunk may hold at most 55 bytes of data.
        if (length > b.size() - at - 12) {
            error = "PNG chunk '" + type + "' runs past the end of the file";
            return false;
        }
        if (first) {
            // The fixed length of 13 also guarantees that the width and height read next lie
            // inside the buffer.
            if (type != "IHDR" || length != 13) {
                error = "PNG does not start with its header chunk";
                return false;
            }
            if (!sidesFit(be32(&b[at + 8]), be32(&b[at + 12]), maxSide, error)) return false;
            first = false;
        }
        if (type == "IEND") return true;
        // The header chunk at 8 with its 13 data bytes puts the next chunk at 33.
        at += 12 + size_t(length);
    }
    error = "PNG is cut short (no end chunk)";
    return false;
}

// Finds the frame header (SOFn) before the scan data and checks its size.
bool checkJpeg(std::span<const uint8_t> b, int maxSide, std::string& error) {
    size_t at = 2;
    // Four bytes are needed for a look at a segment: two of marker and two of length.
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF) {
            error = "JPEG has bytes outside a segment";
            return false;
        }
        const uint8_t marker = b[at + 1];
        // Moves one byte, not two, because the second 0xFF may itself begin the real marker.
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) break;  // end or scan data before any frame header
        // The length counts its own two bytes but not the marker, so a segment ends at at + 2 +
        // length and a value under 2 is invalid.
        const uint32_t length = be16(&b[at + 2]);
        if (length < 2 || at + 2 + length > b.size()) {
            error = "JPEG segment runs past the end of the file";
            return false;
        }
        // 0xC4, 0xC8 and 0xCC fall inside the SOFn range but are not frame headers: they mark
        // Huffman tables, a reserved extension and arithmetic coding conditions.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Eight bytes cover the length, the sample precision, both sides and the component
            // count, so the reads up to at + 8 stay inside the segment.
            if (length < 8) break;
            // JPEG stores the height before the width, hence the later offset comes first here.
            return sidesFit(be16(&b[at + 7]), be16(&b[at + 5]), maxSide, error);
        }
        at += 2 + length;
    }
    error = "JPEG has no frame header";
    return false;
}

// An SDL stream that appends to a byte vector (the encoders write through it).
struct VectorStream {
    // Borrowed: the vector must outlive the stream.
    std::vector<uint8_t>* bytes;
    // May lie past the end after a seek; the next write then fills the gap with zeros.
    size_t pos = 0;
};

Sint64 streamSize(SDL_RWops* rw) {
    return Sint64(static_cast<VectorStream*>(rw->hidden.unknown.data1)->bytes->size());
}

// Any `whence` other than SET or CUR counts from the end. SDL_SetError returns -1, which is how a
// seek reports failure.
Sint64 streamSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    auto* s = static_cast<VectorStream*>(rw->hidden.unknown.data1);
    const Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? Sint64(s->pos) : streamSize(rw);
    if (base + offset < 0) return SDL_SetError("seek before the start");
    s->pos = size_t(base + offset);
    return Sint64(s->pos);
}

// The stream is for writing only, so a read reports that no objects were read.
size_t streamRead(SDL_RWops*, void*, size_t, size_t) {
    return 0;
}

// Overwrites from the current position and grows the vector only for what goes past its end: 4
// bytes written at position 8 of 10 leave 12. The result counts objects, not bytes, as SDL
// expects.
size_t streamWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* s = static_cast<VectorStream*>(rw->hidden.unknown.data1);
    const size_t n = size * count;
    if (s->bytes->size() < s->pos + n) s->bytes->resize(s->pos + n);
    std::memcpy(s->bytes->data() + s->pos, data, n);
    s->pos += n;
    return count;
}

// Loads the codec libraries once: images decode on worker threads too, and
// IMG_Init keeps its state in plain globals.
void initCodecs() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

// Frees only the SDL handle; the vector and the VectorStream belong to encodeImage.
int streamClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

bool encodeImage(std::vector<uint8_t>& out, const uint8_t* rgba, int width, int height, ImageFormat format,
                 bool premultiplied, int jpegQuality, std::string& error) {
    out.clear();
    if (!rgba || width <= 0 || height <= 0) {
        error = "no pixels";
        return false;
    }
    // The surface below uses this buffer in place, so it is declared first and outlives the
    // surface. Being a copy, it can also be changed without touching the caller's pixels.
    std::vector<uint8_t> copy(rgba, rgba + size_t(width) * size_t(height) * 4);
    if (premultiplied) {
        for (size_t i = 0; i < copy.size(); i += 4) {
            const unsigned a = copy[i + 3];
            // Zero alpha would divide by zero, and full alpha leaves the colour as it is.
            if (a == 0 || a == 255) continue;
            // Adding half of alpha rounds to nearest: colour 64 at alpha 128 gives (16320 + 64) /
            // 128 = 128. The cap holds a colour larger than its alpha at 255 instead of letting it
            // wrap.
            for (int c = 0; c < 3; ++c)
                copy[i + c] = uint8_t(std::min(255u, (copy[i + c] * 255u + a / 2) / a));
        }
    }
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(copy.data(), width, height, 32, width * 4,
                                                          SDL_PIXELFORMAT_RGBA32));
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
    // The argument 1 makes the library close the stream, which runs streamClose, so `rw` must not
    // be used or freed after this.
    const int rc = format == ImageFormat::Png ? IMG_SavePNG_RW(surface.get(), rw, 1)
                                              : IMG_SaveJPG_RW(surface.get(), rw, 1, jpegQuality);
    // A save that reports success but wrote nothing counts as a failure too, and partial output is
    // dropped.
    if (rc != 0 || out.empty()) {
        error = std::string("encoder failed: ") + IMG_GetError();
        out.clear();
        return false;
    }
    return true;
}

bool encodeImage(const std::string& path, const uint8_t* rgba, int width, int height, ImageFormat format,
                 bool premultiplied, int jpegQuality, std::string& error) {
    std::vector<uint8_t> bytes;
    // The file is written only once encoding has succeeded.
    return encodeImage(bytes, rgba, width, height, format, premultiplied, jpegQuality, error) &&
           writeFileAtomically(path, bytes, error);
}

bool decodeImage(std::span<const uint8_t> bytes, RgbaImage& out, std::string& error, int maxSide,
                 const RowVisitor& eachRow) {
    static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const bool png = bytes.size() >= 8 && std::equal(kPng, kPng + 8, bytes.begin());
    const bool jpeg = bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
    if (!png && !jpeg) {
        error = bytes.empty() ? "empty file" : "not a PNG or JPEG image";
        return false;
    }
    if (!(png ? checkPng(bytes, maxSide, error) : checkJpeg(bytes, maxSide, error))) return false;
    if (png) {
        // The pack's kinds decode straight into the pixels kept; the rest below.
        const PngDecode direct = decodePng(bytes, out, eachRow, error);
        // Only NotMine falls through to SDL2_image; a failure in decodePng is final and keeps the
        // error it gave.
        if (direct != PngDecode::NotMine) return direct == PngDecode::Decoded;
    }
    initCodecs();
    // Reads the caller's bytes where they lie, so they must stay valid until the close below.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    SurfacePtr loaded(!rw ? nullptr : png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw));
    // These loaders leave the stream open, so it is closed here whether or not the decode worked.
    if (rw) SDL_RWclose(rw);
    if (!loaded) {
        error = std::string("cannot decode: ") + IMG_GetError();
        return false;
    }
    // The decoder may disagree with the header we read; its size is the one that counts.
    if (!sidesFit(uint32_t(loaded->w), uint32_t(loaded->h), maxSide, error)) return false;
    // Most images decode as RGBA already: then no converted copy is made.
    SurfacePtr converted;
    // Points at whichever surface holds RGBA; `loaded` and `converted` keep the ownership and free
    // them on every return.
    SDL_Surface* rgba = loaded.get();
    if (loaded->format->format != SDL_PIXELFORMAT_RGBA32) {
        converted.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
        rgba = converted.get();
    }
    // A failed conversion leaves this null, and SDL requires the lock before pixels are read from
    // surfaces that need it.
    if (!rgba || SDL_LockSurface(rgba) != 0) {
        error = std::string("cannot convert: ") + SDL_GetError();
        return false;
    }
    RgbaImage image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.pixels.resize(size_t(image.width) * size_t(image.height) * 4);
    // Copied row by row because a surface's pitch may exceed width * 4, while the result has no
    // gaps between rows.
    for (int y = 0; y < image.height; ++y) {
        uint8_t* row = image.pixels.data() + size_t(y) * size_t(image.width) * 4;
        std::memcpy(row, static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                    size_t(image.width) * 4);
        // The visitor gets the row in the result, not in the surface, so its changes are kept.
        if (eachRow) eachRow(image.width, image.height, y, row);
    }
    SDL_UnlockSurface(rgba);
    out = std::move(image);
    return true;
}

bool decodeImage(const std::string& path, RgbaImage& out, std::string& error, int maxSide,
                 const RowVisitor& eachRow) {
    // Opened at the end, so tellg gives the size before anything is allocated.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot open";
        return false;
    }
    const std::streamoff size = in.tellg();
    // The sign is tested first: a failed tellg gives -1, which would turn into a huge size_t.
    if (size < 0 || size_t(size) > kMaxImageFileBytes) {
        error = size < 0 ? "cannot read" : "file is over " + std::to_string(kMaxImageFileBytes >> 20) + " MB";
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    // Fails as well when fewer bytes arrive than were measured. An empty file reads its zero bytes
    // without error and is refused by decodeImage as empty.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        error = "cannot read";
        return false;
    }
    return decodeImage(bytes, out, error, maxSide, eachRow);
}

}  // namespace engine
