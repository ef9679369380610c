/*
 * Encodes RGBA rows to JPEG through a table of row pointers, so bottom-up input is flipped by
 * ordering pointers. The libjpeg calls run in a helper that errors leave by a jump, while the
 * caller holds the codec state, row table and output buffer. Where libjpeg or its RGBX input is
 * lacking, the pixels go to encodeImage instead.
 */
#include "engine/image/jpeg_encoder.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/image/image_codec.hpp"

#ifdef TW_HAVE_LIBJPEG
#include "engine/image/jpeg_errors.hpp"
#endif

namespace engine {

#if defined(TW_HAVE_LIBJPEG) && defined(JCS_EXTENSIONS)

namespace {

// Only plain data lives across the jump: what it leaves behind is freed by
// the caller.
bool compress(jpeg_compress_struct& cinfo, JpegErrors& err, JSAMPROW* rows, int width, int height,
              int quality, unsigned char** buffer, unsigned long* size) {
    // Set before the create call, which already reports its errors through it.
    cinfo.err = err.manager();
    if (setjmp(err.jump)) return false;
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, buffer, size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 4;
    // Must come before jpeg_set_defaults, which picks the file's colour space from this one.
    cinfo.in_color_space = JCS_EXT_RGBX;
    jpeg_set_defaults(&cinfo);
    // TRUE holds the quantisation values to 255, the baseline limit, at low qualities too.
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // The library advances next_scanline by the rows it took, so a partial write resumes at the
    // right pointer.
    while (cinfo.next_scanline < cinfo.image_height)
        jpeg_write_scanlines(&cinfo, rows + cinfo.next_scanline, cinfo.image_height - cinfo.next_scanline);
    jpeg_finish_compress(&cinfo);
    return true;
}

}  // namespace

bool encodeJpeg(const uint8_t* rgba, int width, int height, bool bottomUp, int quality,
                std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    if (!rgba || width <= 0 || height <= 0) {
        error = "no pixels";
        return false;
    }
    std::vector<JSAMPROW> rows(static_cast<size_t>(height));
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        // With height 3 and bottomUp, output rows 0, 1, 2 read source rows 2, 1, 0.
        const int from = bottomUp ? height - 1 - y : y;
        rows[static_cast<size_t>(y)] = const_cast<JSAMPROW>(rgba + static_cast<size_t>(from) * stride);
    }
    jpeg_compress_struct cinfo{};
    JpegErrors err{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = compress(cinfo, err, rows.data(), width, height, quality, &buffer, &size);
    // Valid even if the create call failed, because cinfo started zeroed and destroy skips a null
    // memory manager.
    jpeg_destroy_compress(&cinfo);
    if (ok && buffer && size > 0) out.assign(buffer, buffer + size);
    // jpeg_mem_dest allocates with malloc, so this must be free and not delete[].
    std::free(buffer);
    if (!ok || out.empty()) {
        error = std::string("encoder failed: ") + (ok ? "no output" : err.message);
        return false;
    }
    return true;
}

#else

bool encodeJpeg(const uint8_t* rgba, int width, int height, bool bottomUp, int quality,
                std::vector<uint8_t>& out, std::string& error) {
    if (!rgba || width <= 0 || height <= 0) {
        error = "no pixels";
        return false;
    }
    if (!bottomUp) return encodeImage(out, rgba, width, height, ImageFormat::Jpeg, false, quality, error);
    // SDL2_image wants rows from the top.
    const size_t stride = static_cast<size_t>(width) * 4;
    // encodeImage takes one block of pixels and no row table, so flipping costs a full copy here.
    std::vector<uint8_t> topDown(stride * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(&topDown[static_cast<size_t>(y) * stride],
                    rgba + static_cast<size_t>(height - 1 - y) * stride, stride);
    return encodeImage(out, topDown.data(), width, height, ImageFormat::Jpeg, false, quality, error);
}

#endif

}  // namespace engine
