#include "engine/image/png_decoder.hpp"

#ifdef TW_HAVE_LIBPNG
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>
#endif

namespace engine {

#ifdef TW_HAVE_LIBPNG

namespace {

struct Source {
    const uint8_t* data;
    size_t size;
    size_t at;
    // No read may end past this offset: set when the last row is read, so that
    // libpng's look for the end of the image data (it inflates whatever
    // follows, 4 GiB of it for a 4 MB file) stops soon after the pixels.
    size_t end = SIZE_MAX;
};

// Compressed bytes the last row may still take, past its own: a few of
// libpng's 8 KB reads.
constexpr size_t kTailBytes = 64 * 1024;

struct ErrorExit {
    std::jmp_buf jump;
    char message[160];
};

void onError(png_structp png, png_const_charp message) {
    auto* e = static_cast<ErrorExit*>(png_get_error_ptr(png));
    std::snprintf(e->message, sizeof e->message, "%s", message ? message : "unknown error");
    std::longjmp(e->jump, 1);
}

void quiet(png_structp, png_const_charp) {}

void onRead(png_structp png, png_bytep out, size_t n) {
    auto* s = static_cast<Source*>(png_get_io_ptr(png));
    if (s->size - s->at < n) png_error(png, "file cut short");
    if (s->at + n > s->end) png_error(png, "image data inflates past the size its header declares");
    std::memcpy(out, s->data + s->at, n);
    s->at += n;
}

// Only plain data lives across the jump: the pixels and row pointers belong
// to the caller, who frees them whichever way this returns.
PngDecode readRows(png_structp png, png_infop info, ErrorExit& err, Source& source, RgbaImage& image,
                   std::vector<png_bytep>& rows, const RowVisitor& eachRow) {
    if (setjmp(err.jump)) return PngDecode::Failed;
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, type = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &type, &interlace, nullptr, nullptr);
    // Every kind becomes 8-bit RGBA, as SDL2_image gives it: palettes and
    // small greys expanded, a transparent colour made alpha, 16 bits cut to 8.
    const bool key = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // A row's own bytes in the file (its filter byte included).
    const size_t fileRow = (size_t(w) * png_get_channels(png, info) * size_t(depth) + 7) / 8 + 1;
    png_set_expand(png);
    if (depth == 16) png_set_strip_16(png);
    if (!(type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    if (!(type & PNG_COLOR_MASK_ALPHA) && !key) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t stride = size_t(w) * 4;
    if (png_get_rowbytes(png, info) != stride) png_error(png, "unexpected row size");
    image.width = int(w);
    image.height = int(h);
    image.pixels.resize(stride * h);
    uint8_t* pixels = image.pixels.data();
    const auto beforeLastRow = [&] { source.end = source.at + fileRow + kTailBytes; };
    if (passes == 1) {
        for (png_uint_32 y = 0; y < h; ++y) {
            if (y + 1 == h) beforeLastRow();
            png_read_row(png, pixels + y * stride, nullptr);
            if (eachRow) eachRow(int(w), int(h), int(y), pixels + y * stride);
        }
        return PngDecode::Decoded;
    }
    // Interlaced rows are final only after the last pass.
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels + y * stride;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < h; ++y) {
            if (pass + 1 == passes && y + 1 == h) beforeLastRow();
            png_read_row(png, rows[y], nullptr);
        }
    if (eachRow)
        for (png_uint_32 y = 0; y < h; ++y) eachRow(int(w), int(h), int(y), rows[y]);
    return PngDecode::Decoded;
}

}  // namespace

PngDecode decodePng(std::span<const uint8_t> bytes, RgbaImage& out, const RowVisitor& eachRow,
                    std::string& error) {
    ErrorExit err{};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, onError, quiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(png ? &png : nullptr, nullptr, nullptr);
        error = "cannot decode: out of memory";
        return PngDecode::Failed;
    }
    Source source{bytes.data(), bytes.size(), 0};
    png_set_read_fn(png, &source, onRead);
    RgbaImage image;
    std::vector<png_bytep> rows;
    const PngDecode result = readRows(png, info, err, source, image, rows, eachRow);
    png_destroy_read_struct(&png, &info, nullptr);
    if (result == PngDecode::Failed) error = std::string("cannot decode: ") + err.message;
    if (result == PngDecode::Decoded) out = std::move(image);
    return result;
}

#else

PngDecode decodePng(std::span<const uint8_t>, RgbaImage&, const RowVisitor&, std::string&) {
    return PngDecode::NotMine;
}

#endif

}  // namespace engine
