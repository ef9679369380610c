// Loudness after EBU R128 (ITU-R BS.1770: K-weighting, gating, 4x oversampled
// true peak), measured by libebur128. A mono signal counts as one channel.
#pragma once

#include <vector>

namespace tools {

struct Loudness {
    double integrated;    // LUFS; -inf for a sound shorter than one 400 ms block
    double maxMomentary;  // LUFS, the loudest 400 ms (silence assumed around the sound)
    double truePeak;      // dBTP
};

Loudness measureLoudness(const std::vector<double>& interleaved, int rate, int channels);

}  // namespace tools
