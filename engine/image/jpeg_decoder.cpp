#include "engine/image/jpeg_decoder.hpp"

#ifdef TW_HAVE_LIBJPEG
#include <cstdio>

#include "engine/image/jpeg_errors.hpp"
#endif

namespace engine {

#if defined(TW_HAVE_LIBJPEG) && defined(JCS_EXTENSIONS)

namespace {

// Between scans of a multi-scan file: past the limit the decode stops.
void countScans(j_common_ptr info) {
    auto* d = reinterpret_cast<j_decompress_ptr>(info);
    if (d->input_scan_number > kMaxJpegScans) {
        auto* e = reinterpret_cast<JpegErrors*>(info->err);
        std::snprintf(e->message, sizeof e->message, "more than %d scans", kMaxJpegScans);
        std::longjmp(e->jump, 1);
    }
}

// Only plain data lives across the jump: the pixels belong to the caller, who
// frees them whichever way this returns.
JpegDecode readRows(jpeg_decompress_struct& cinfo, JpegErrors& err, jpeg_progress_mgr& progress,
                    std::span<const uint8_t> bytes, int maxSide, RgbaImage& image, const RowVisitor& eachRow,
                    std::string& sidesError) {
    if (setjmp(err.jump)) return JpegDecode::Failed;
    jpeg_create_decompress(&cinfo);
    // After the create, which clears all but the error manager.
    cinfo.progress = &progress;
    cinfo.mem->max_memory_to_use = long(kMaxJpegDecoderBytes);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        std::snprintf(err.message, sizeof err.message, "no image in the file");
        return JpegDecode::Failed;
    }
    // Checked before jpeg_start_decompress, which sizes its buffers by it.
    if (!sidesFit(cinfo.image_width, cinfo.image_height, maxSide, sidesError)) return JpegDecode::Failed;
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    const size_t stride = size_t(cinfo.output_width) * 4;
    image.width = int(cinfo.output_width);
    image.height = int(cinfo.output_height);
    image.pixels.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        JSAMPROW row = image.pixels.data() + size_t(y) * stride;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
        if (eachRow) eachRow(image.width, image.height, y, row);
    }
    // What follows the last row (further scans' ends, trailing markers) is not
    // read: the picture is complete.
    return JpegDecode::Decoded;
}

}  // namespace

bool readJpegHeader(std::span<const uint8_t> bytes, int& width, int& height) {
    jpeg_decompress_struct cinfo{};
    JpegErrors err{};
    cinfo.err = err.manager();
    volatile bool ok = false;
    if (setjmp(err.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
        ok = jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK;
    }
    if (ok) {
        width = int(cinfo.image_width);
        height = int(cinfo.image_height);
    }
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

JpegDecode decodeJpeg(std::span<const uint8_t> bytes, RgbaImage& out, std::string& error, int maxSide,
                      const RowVisitor& eachRow) {
    jpeg_decompress_struct cinfo{};
    JpegErrors err{};
    cinfo.err = err.manager();
    jpeg_progress_mgr progress{};
    progress.progress_monitor = countScans;
    RgbaImage image;
    std::string sidesError;
    const JpegDecode result = readRows(cinfo, err, progress, bytes, maxSide, image, eachRow, sidesError);
    // A frame read before the file failed still says what it would have been.
    if (result == JpegDecode::Failed && sidesError.empty() && cinfo.image_width > 0)
        sidesFit(cinfo.image_width, cinfo.image_height, maxSide, sidesError);
    jpeg_destroy_decompress(&cinfo);
    if (result == JpegDecode::Failed)
        error = !sidesError.empty() ? sidesError : std::string("cannot decode: ") + err.message;
    if (result == JpegDecode::Decoded) out = std::move(image);
    return result;
}

#else

bool readJpegHeader(std::span<const uint8_t>, int&, int&) {
    return false;
}

JpegDecode decodeJpeg(std::span<const uint8_t>, RgbaImage&, std::string&, int, const RowVisitor&) {
    return JpegDecode::NotMine;
}

#endif

}  // namespace engine
