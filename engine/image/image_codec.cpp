/*
 * Converts between RGBA pixels and PNG or JPEG bytes by choosing among the decoders and leaving
 * the rest to sdl_image. The path overloads only add file access around the in-memory ones. When
 * decoding, a direct decoder may answer NotMine, which passes the bytes on to the general one; its
 * success or failure is otherwise final.
 */
#include "engine/image/image_codec.hpp"

#include <algorithm>

#include "engine/assets/atomic_write.hpp"
#include "engine/image/image_header.hpp"
#include "engine/image/jpeg_decoder.hpp"
#include "engine/image/png_decoder.hpp"
#include "engine/image/sdl/sdl_image_codec.hpp"

namespace engine {

bool encodeImage(std::vector<uint8_t>& out, const uint8_t* rgba, int width, int height, ImageFormat format,
                 bool premultiplied, int jpegQuality, std::string& error) {
    out.clear();
    if (!rgba || width <= 0 || height <= 0) {
        error = "no pixels";
        return false;
    }
    // The pixels belong to the caller and are const, so the alpha is undone on a copy. The sides
    // are widened to size_t before multiplying, which keeps the product out of int.
    std::vector<uint8_t> copy(rgba, rgba + size_t(width) * size_t(height) * 4);
    if (premultiplied) {
        for (size_t i = 0; i < copy.size(); i += 4) {
            const unsigned a = copy[i + 3];
            // Zero alpha would divide by zero and has no colour to recover; at 255 both forms are
            // equal.
            if (a == 0 || a == 255) continue;
            // Adding a / 2 rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128 = 128. A
            // channel larger than its alpha would pass 255, so it is capped.
            for (int c = 0; c < 3; ++c)
                copy[i + c] = uint8_t(std::min(255u, (copy[i + c] * 255u + a / 2) / a));
        }
    }
    return sdl_image::encode(out, copy.data(), width, height, format, jpegQuality, error);
}

bool encodeImage(const std::string& path, const uint8_t* rgba, int width, int height, ImageFormat format,
                 bool premultiplied, int jpegQuality, std::string& error) {
    std::vector<uint8_t> bytes;
    // A failed encode stops here, before the file at the path is touched.
    return encodeImage(bytes, rgba, width, height, format, premultiplied, jpegQuality, error) &&
           writeFileAtomically(path, bytes, error);
}

bool decodeImage(std::span<const uint8_t> bytes, RgbaImage& out, std::string& error, int maxSide,
                 const RowVisitor& eachRow) {
    const ImageKind kind = imageKind(bytes);
    if (kind == ImageKind::Other) {
        error = bytes.empty() ? "empty file" : "not a PNG or JPEG image";
        return false;
    }
    const bool png = kind == ImageKind::Png;
    if (!png) {
        // libjpeg reads its own header; the marker walk below only guards the
        // general decoder where libjpeg is not linked.
        const JpegDecode direct = decodeJpeg(bytes, out, error, maxSide, eachRow);
        if (direct != JpegDecode::NotMine) return direct == JpegDecode::Decoded;
    }
    // PNG bytes pass this check before either PNG decoder sees them.
    if (!(png ? checkPngStructure(bytes, maxSide, error) : checkJpegStructure(bytes, maxSide, error)))
        return false;
    if (png) {
        // The pack's kinds decode straight into the pixels kept; the rest below.
        const PngDecode direct = decodePng(bytes, out, eachRow, error);
        if (direct != PngDecode::NotMine) return direct == PngDecode::Decoded;
    }
    return sdl_image::decode(bytes, png, out, error, maxSide, eachRow);
}

bool decodeImage(const FileReader& reader, const std::string& path, RgbaImage& out, std::string& error,
                 int maxSide, const RowVisitor& eachRow) {
    std::vector<uint8_t> bytes;
    if (!reader.read(path, kMaxImageFileBytes, bytes, error)) return false;
    return decodeImage(bytes, out, error, maxSide, eachRow);
}

bool decodeImage(const std::string& path, RgbaImage& out, std::string& error, int maxSide,
                 const RowVisitor& eachRow) {
    return decodeImage(*diskReader(), path, out, error, maxSide, eachRow);
}

}  // namespace engine
