// 16-bit PCM WAV files, the only kind the pack's build tools read and write.
#pragma once

#include <string>
#include <vector>

namespace tools {

struct Wave {
    int rate = 0;
    int channels = 0;
    std::vector<double> samples;  // interleaved, full scale at +-1
};

// False with a reason for anything but uncompressed 16-bit PCM.
bool readWav(const std::string& path, Wave& out, std::string& error);
// Rounds to the nearest step (no dither, so the same samples give the same
// bytes) and clamps what lies beyond full scale.
bool writeWav(const std::string& path, const Wave& wave);

}  // namespace tools
