/*
 * Recognises PNG and JPEG bytes and reads their declared size without decoding any pixels. The two
 * structure checks walk a file from one length field to the next, proving that each block fits in
 * the buffer before stepping over it, and both leave the verdict on the size to sidesFit().
 * readPngSize() needs only the first bytes of a file and skips the walk.
 */
#include "engine/image/image_header.hpp"

#include <algorithm>
#include <vector>

#include "engine/assets/file_utils.hpp"

namespace engine {

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// The signature, then the header chunk's length and type, then its width and height.
constexpr size_t kPngHeadBytes = 24;

uint32_t be32(const uint8_t* p) {
    // Each byte is widened first: as a promoted int, a top byte of 0x80 or more shifted by 24
    // would not fit.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint32_t be16(const uint8_t* p) {
    return (uint32_t(p[0]) << 8) | uint32_t(p[1]);
}

}  // namespace

ImageKind imageKind(std::span<const uint8_t> b) {
    if (b.size() >= 8 && std::equal(kPngSignature, kPngSignature + 8, b.begin())) return ImageKind::Png;
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return ImageKind::Jpeg;
    return ImageKind::Other;
}

bool sidesFit(uint32_t w, uint32_t h, int maxSide, std::string& error) {
    if (w == 0 || h == 0) {
        error = "declares an empty image";
        return false;
    }
    // Compared as unsigned, so a declared side of 2^31 or more counts as too large and not as
    // negative. Sides that pass therefore fit an int.
    if (w > uint32_t(maxSide) || h > uint32_t(maxSide)) {
        error = "declares " + std::to_string(w) + "x" + std::to_string(h) + ", over the limit of " +
                std::to_string(maxSide) + " a side";
        return false;
    }
    return true;
}

bool readPngHeader(std::span<const uint8_t> head, int maxSide, int& width, int& height, std::string& error) {
    if (head.size() < kPngHeadBytes) {
        error = "too short for a PNG";
        return false;
    }
    if (imageKind(head) != ImageKind::Png) {
        error = "not a PNG";
        return false;
    }
    if (head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R') {
        error = "no PNG header chunk";
        return false;
    }
    // The sizes are written out only once both have passed, so a failure leaves the caller's width
    // and height alone.
    const uint32_t w = be32(&head[16]), h = be32(&head[20]);
    if (!sidesFit(w, h, maxSide, error)) return false;
    width = int(w);
    height = int(h);
    return true;
}

// Walks the chunks: each must lie inside the buffer, IHDR first, IEND last.
// The decoder then never asks for bytes the file does not have.
bool checkPngStructure(std::span<const uint8_t> b, int maxSide, std::string& error) {
    size_t at = 8;
    bool first = true;
    while (at < b.size()) {
        // Every chunk has 12 bytes around its data: length, type and checksum. The subtraction
        // cannot wrap, because the loop condition keeps the position below the size.
        if (b.size() - at < 12) {
            error = "PNG chunk runs past the end of the file";
            return false;
        }
        const uint32_t length = be32(&b[at]);
        const std::string type(reinterpret_cast<const char*>(&b[at + 4]), 4);
        // The room left is compared with the length, not a sum with the size, so a huge length
        // cannot overflow the test.
        if (length > b.size() - at - 12) {
            error = "PNG chunk '" + type + "' runs past the end of the file";
            return false;
        }
        if (first) {
            if (type != "IHDR" || length != 13) {
                error = "PNG does not start with its header chunk";
                return false;
            }
            int w = 0, h = 0;
            if (!readPngHeader(b, maxSide, w, h, error)) return false;
            first = false;
        }
        // Anything after the end chunk is ignored.
        if (type == "IEND") return true;
        at += 12 + size_t(length);
    }
    error = "PNG is cut short (no end chunk)";
    return false;
}

// Finds the frame header (SOFn) before the scan data and checks its size.
bool checkJpegStructure(std::span<const uint8_t> b, int maxSide, std::string& error) {
    // Skips the two-byte start marker, which imageKind() has matched for callers that asked it
    // first.
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF) {
            error = "JPEG has bytes outside a segment";
            return false;
        }
        const uint8_t marker = b[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) break;  // end or scan data before any frame header
        const uint32_t length = be16(&b[at + 2]);
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16
        // ends at 20, where the next marker is expected.
        if (length < 2 || at + 2 + length > b.size()) {
            error = "JPEG segment runs past the end of the file";
            return false;
        }
        // C4, C8 and CC lie in the same range but are not frame headers: Huffman tables, a
        // reserved code and arithmetic coding conditions.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Eight bytes take in the length, precision, height, width and component count, so the
            // reads below stay inside the segment. Height is stored before width, hence offset 7
            // is passed first.
            if (length < 8) break;
            return sidesFit(be16(&b[at + 7]), be16(&b[at + 5]), maxSide, error);
        }
        at += 2 + length;
    }
    error = "JPEG has no frame header";
    return false;
}

bool readPngSize(const FileUtils& files, const std::string& path, int& width, int& height, std::string* why) {
    std::vector<uint8_t> head;
    std::string error;
    // Only the head is read, so a true result says nothing about the chunks that follow it.
    const bool ok = files.reader()->readHead(path, kPngHeadBytes, head, error) &&
                    readPngHeader(head, kMaxImageSide, width, height, error);
    if (!ok && why) *why = error;
    return ok;
}

}  // namespace engine
