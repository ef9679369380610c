#pragma once
// What an MP3 holds, read from its frame headers alone, before any decoder
// sees it. The game plays only MP3, and a sound is known by its bytes, never
// by its name: a file that does not start (after an ID3v2 tag) with two
// MPEG audio frames in a row is no sound of the game's.
//
// The frames are walked one after another, as a decoder reads them, so the
// length found is the length a decoder plays when given exactly these frames:
// the scan stops at the first byte that is not the next frame (a tag, junk,
// a cut-off frame, or a frame of another layer, version or sample rate), and
// what it hands on ends there.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace engine {

struct Mp3Frames {
    size_t begin = 0;  // first frame's offset
    size_t end = 0;    // one past the last whole frame
    size_t frames = 0;
    uint64_t samples = 0;  // per channel
    int sampleRate = 0;
    double seconds() const { return sampleRate > 0 ? double(samples) / sampleRate : 0.0; }
};

// Walks the frames of `bytes` until they end or their length passes
// `stopAfterSeconds` (the frame that passes it is counted, so a longer file
// reads as longer than the limit without being walked to its end). False with
// `why` when the bytes do not start as an MP3.
bool scanMp3(std::span<const uint8_t> bytes, Mp3Frames& out, std::string& why,
             double stopAfterSeconds = 1e300);

// The length of an ID3v2 tag at the start of `head` (its first ten bytes
// suffice), 0 when there is none.
size_t id3v2Length(std::span<const uint8_t> head);

}  // namespace engine
