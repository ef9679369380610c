// What the listening tests share: the pack's sound tables and its sounds
// decoded by SDL_mixer, as the game plays them.
#pragma once

#include <string>
#include <vector>

namespace sound_files {

struct VoiceLine {
    std::string file;
    std::string words;
};
// assets/sounds/voice_lines.tsv
std::vector<VoiceLine> voiceLines();

struct Level {
    std::string file;  // "voice_lines.tsv" stands for every spoken line
    bool integrated;   // else the loudest 400 ms
    double lufs;
};
// assets/sounds/levels.tsv
std::vector<Level> levels();

// The pack under test: TW_PACK_UNDER_TEST if set (to listen to another pack),
// else the built one.
std::string packPath(const std::string& name);

// Opens the mixer as `rate` Hz mono 16-bit for a test suite, and closes it.
bool openMixer(int rate, std::string& error);
void closeMixer();
// The file decoded and converted by SDL_mixer to the open format (mono, no
// dither), full scale at +-1; empty with a reason if it does not load.
std::vector<double> decode(const std::string& path, std::string& error);

}  // namespace sound_files
