/*
 * Reads the tab-separated sound tables into typed rows and turns sound files into samples held as
 * doubles. SDL's audio state belongs to the whole process, so openMixer has to succeed before
 * decode, whose conversion follows the format opened there, and closeMixer ends that state. Mixer
 * and loading failures come back as text in `error`.
 */
#include "sound_files.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace sound_files {

namespace {

// A table that cannot be opened gives no rows, just like an empty one.
std::vector<std::vector<std::string>> readTable(const std::string& name) {
    std::ifstream in(std::string(TW_SOURCE_DIR) + "/assets/sounds/" + name);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream ss(line);
        std::string field;
        while (std::getline(ss, field, '\t')) fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

}  // namespace

std::vector<VoiceLine> voiceLines() {
    std::vector<VoiceLine> lines;
    for (const auto& row : readTable("voice_lines.tsv"))
        if (row.size() == 2) lines.push_back({row[0], row[1]});
    return lines;
}

std::vector<Level> levels() {
    std::vector<Level> out;
    for (const auto& row : readTable("levels.tsv"))
        if (row.size() == 3) out.push_back({row[0], row[1] == "integrated", std::stod(row[2])});
    return out;
}

std::string packPath(const std::string& name) {
    const char* other = std::getenv("TW_PACK_UNDER_TEST");
    return std::string(other && *other ? other : TW_ASSET_DIR) + "/" + name;
}

bool openMixer(int rate, std::string& error) {
    // SDL_Init picks the driver, so the variable has to be set first; the dummy one needs no sound
    // hardware.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_AUDIO) != 0 || (Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0 ||
        Mix_OpenAudio(rate, AUDIO_S16SYS, 1, 1024) != 0) {
        error = Mix_GetError();
        return false;
    }
    return true;
}

void closeMixer() {
    Mix_CloseAudio();
    Mix_Quit();
    SDL_Quit();
}

std::vector<double> decode(const std::string& path, std::string& error) {
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        error = path + ": " + Mix_GetError();
        return {};
    }
    // alen counts bytes, and a mono 16-bit sample takes two: 32000 bytes make 16000 samples, one
    // second at 16 kHz.
    std::vector<double> samples(chunk->alen / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        int16_t s;
        std::memcpy(&s, chunk->abuf + 2 * i, 2);
        samples[i] = s / 32768.0;
    }
    Mix_FreeChunk(chunk);
    return samples;
}

}  // namespace sound_files
