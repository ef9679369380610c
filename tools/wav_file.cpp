/*
 * Converts between 16-bit PCM WAV files and interleaved doubles. Reading loads the whole file,
 * walks its chunks until a format chunk and then a data chunk have been found, and scales the
 * samples by 1/32768. Writing emits a fixed 44-byte header followed by the samples at the same
 * scale. Both directions assemble multi-byte values byte by byte, so the host's byte order does
 * not matter.
 */
#include "wav_file.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace tools {

namespace {

uint32_t le32(const unsigned char* p) {
    // The top byte is widened to unsigned before the shift, because as a promoted int a value of
    // 128 or more would run into the sign bit.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

bool readWav(const std::string& path, Wave& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
        std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE") {
        error = path + " is not a RIFF WAVE file";
        return false;
    }
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(bytes.begin() + at, bytes.begin() + at + 4);
        const size_t size = le32(&bytes[at + 4]);
        const size_t body = at + 8;
        // Some writers give the data chunk's size as "to the end" (0 or too large).
        const size_t avail = std::min(size, bytes.size() - body);
        if (id == "fmt " && avail >= 16) {
            if (le16(&bytes[body]) != 1 || le16(&bytes[body + 14]) != 16) {
                error = path + " is not 16-bit PCM";
                return false;
            }
            out.channels = le16(&bytes[body + 2]);
            out.rate = static_cast<int>(le32(&bytes[body + 4]));
            // A data chunk is accepted only once this is true, so one that comes before the format
            // chunk is skipped like an unknown chunk.
            haveFormat = out.channels > 0 && out.rate > 0;
        } else if (id == "data" && haveFormat) {
            out.samples.resize(avail / 2);
            for (size_t i = 0; i < out.samples.size(); ++i)
                out.samples[i] = static_cast<int16_t>(le16(&bytes[body + 2 * i])) / 32768.0;
            return true;
        }
        // Chunks start on even offsets, so an odd size is followed by one pad byte: a 5-byte chunk
        // at 12 has its body at 20 and the next chunk at 26.
        at = body + size + (size & 1);
    }
    error = path + (haveFormat ? " has no data chunk" : " has no usable format chunk");
    return false;
}

bool writeWav(const std::string& path, const Wave& wave) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const auto dataBytes = static_cast<uint32_t>(wave.samples.size() * 2);
    auto u32 = [&](uint32_t v) {
        const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    auto u16 = [&](uint16_t v) {
        const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
        std::fwrite(b, 1, 2, f);
    };
    std::fwrite("RIFF", 1, 4, f);
    // Counts everything after this field: 4 bytes of "WAVE", 24 of format chunk, 8 of data header,
    // then the samples.
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(wave.channels));
    u32(static_cast<uint32_t>(wave.rate));
    // Bytes per second, then bytes per frame: 44100 Hz mono gives 88200 and 2.
    u32(static_cast<uint32_t>(wave.rate * wave.channels * 2));
    u16(static_cast<uint16_t>(wave.channels * 2));
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    for (double v : wave.samples) {
        // Positive full scale has no exact 16-bit value: 1.0 becomes 32768 and is clamped to
        // 32767, while -1.0 fits as -32768.
        const auto q = static_cast<int16_t>(std::clamp(std::lround(v * 32768.0), -32768L, 32767L));
        u16(static_cast<uint16_t>(q));
    }
    return std::fclose(f) == 0;
}

}  // namespace tools
