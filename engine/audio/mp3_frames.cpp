#include "engine/audio/mp3_frames.hpp"

namespace engine {

namespace {

struct FrameHeader {
    uint32_t fixed = 0;  // version, layer and sample rate bits: the same in every frame of a stream
    size_t length = 0;
    int samples = 0;
    int sampleRate = 0;
};

// Kilobits per second by bitrate index 1..14, for MPEG-1 layers I, II, III and
// for MPEG-2/2.5 layer I and layers II/III.
constexpr int kBitrates[5][14] = {
    {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};
constexpr int kSampleRates[3] = {44100, 48000, 32000};  // MPEG-1; halved for 2, quartered for 2.5

// Free-format frames (bitrate index 0) carry no length of their own and are
// refused: their length would be a guess, and a guess is where a scan and a
// decoder part ways.
bool readHeader(const uint8_t* p, FrameHeader& h) {
    const uint32_t v = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    if ((v >> 21) != 0x7FF) return false;
    const int version = (v >> 19) & 3;         // 0: 2.5, 1: reserved, 2: MPEG-2, 3: MPEG-1
    const int layer = 4 - int((v >> 17) & 3);  // 1..3, 4: reserved
    const int bitrateIndex = (v >> 12) & 15;
    const int rateIndex = (v >> 10) & 3;
    if (version == 1 || layer == 4 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return false;
    const bool mpeg1 = version == 3;
    const int table = mpeg1 ? layer - 1 : (layer == 1 ? 3 : 4);
    const long bitrate = kBitrates[table][bitrateIndex - 1] * 1000L;
    h.sampleRate = kSampleRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int padding = (v >> 9) & 1;
    if (layer == 1) {
        h.samples = 384;
        h.length = size_t((12 * bitrate / h.sampleRate + padding) * 4);
    } else {
        h.samples = layer == 3 && !mpeg1 ? 576 : 1152;
        h.length = size_t(h.samples / 8 * bitrate / h.sampleRate + padding);
    }
    h.fixed = v & 0xFFFE0C00u;
    return true;
}

}  // namespace

size_t id3v2Length(std::span<const uint8_t> head) {
    if (head.size() < 10 || head[0] != 'I' || head[1] != 'D' || head[2] != '3') return 0;
    // Four seven-bit bytes; a footer adds ten more.
    size_t size = 0;
    for (int i = 6; i < 10; ++i) size = size << 7 | (head[size_t(i)] & 0x7F);
    return 10 + size + ((head[5] & 0x10) ? 10 : 0);
}

bool scanMp3(std::span<const uint8_t> bytes, Mp3Frames& out, std::string& why, double stopAfterSeconds) {
    out = {};
    size_t at = id3v2Length(bytes);
    if (at >= bytes.size()) {
        why = bytes.empty() ? "an empty file" : "no MPEG audio frame";
        return false;
    }
    FrameHeader first;
    if (bytes.size() - at < 4 || !readHeader(bytes.data() + at, first)) {
        why = "not an MP3";
        return false;
    }
    // A lone sync pattern is easy to come by; a frame followed by another is
    // what a decoder also takes for the start of a stream. A file of one frame
    // ends where it does.
    const size_t second = at + first.length;
    FrameHeader next;
    if (second > bytes.size() || (second + 4 <= bytes.size() &&
                                  !(readHeader(bytes.data() + second, next) && next.fixed == first.fixed))) {
        why = "not an MP3";
        return false;
    }
    out.begin = at;
    out.sampleRate = first.sampleRate;
    const uint64_t stopAfter = stopAfterSeconds * first.sampleRate >= 1.8e19
                                   ? UINT64_MAX
                                   : uint64_t(stopAfterSeconds * first.sampleRate);
    FrameHeader h;
    while (bytes.size() - at >= 4 && readHeader(bytes.data() + at, h) && h.fixed == first.fixed &&
           h.length <= bytes.size() - at) {
        at += h.length;
        ++out.frames;
        out.samples += uint64_t(h.samples);
        if (out.samples > stopAfter) break;
    }
    out.end = at;
    return true;
}

}  // namespace engine
