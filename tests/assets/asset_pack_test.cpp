// The built pack against assets/manifest.txt: every name the game can ask for
// is there and decodes, images have the sizes the layouts (and the game tests'
// fixtures) assume, nothing stray ships, and every shipped name is named by the
// game code or a particle definition.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/particle_system.hpp"

namespace fs = std::filesystem;

namespace {

struct Manifest {
    std::vector<std::string> named;     // the game's code names these now
    std::vector<std::string> awaiting;  // screens not built yet
    std::vector<std::string> all() const {
        auto v = named;
        v.insert(v.end(), awaiting.begin(), awaiting.end());
        return v;
    }
};

Manifest readManifest() {
    Manifest m;
    std::ifstream in(std::string(TW_SOURCE_DIR) + "/assets/manifest.txt");
    std::string line;
    bool awaiting = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line == "[awaiting screens]") {
            awaiting = true;
            continue;
        }
        (awaiting ? m.awaiting : m.named).push_back(line);
    }
    return m;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string packPath(const std::string& name) {
    return std::string(TW_ASSET_DIR) + "/" + name;
}

class AudioDevice : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_MP3);
        ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }
};

TEST(AssetPack, ManifestNamesAreUniqueIgnoringCase) {
    std::set<std::string> seen;
    for (auto name : readManifest().all()) {
        for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(seen.insert(name).second) << name;
    }
}

TEST(AssetPack, ImagesDecodeAtTheirLayoutSizes) {
    std::map<std::string, std::pair<int, int>> sizes;
    std::ifstream in(std::string(TW_FIXTURE_DIR) + "/image_sizes.tsv");
    std::string name;
    int w, h;
    while (in >> name >> w >> h) sizes[name] = {w, h};

    for (const auto& n : readManifest().all()) {
        if (!endsWith(n, ".png")) continue;
        SDL_Surface* s = IMG_Load(packPath(n).c_str());
        ASSERT_NE(s, nullptr) << n << ": " << IMG_GetError();
        if (auto it = sizes.find(n); it != sizes.end()) {
            EXPECT_EQ(s->w, it->second.first) << n;
            EXPECT_EQ(s->h, it->second.second) << n;
        }
        SDL_FreeSurface(s);
    }
}

TEST_F(AudioDevice, SoundsDecode) {
    for (const auto& n : readManifest().all()) {
        if (endsWith(n, ".png") || endsWith(n, ".plist")) continue;
        Mix_Chunk* c = Mix_LoadWAV(packPath(n).c_str());
        ASSERT_NE(c, nullptr) << n << ": " << Mix_GetError();
        EXPECT_GT(c->alen, 0u) << n;
        Mix_FreeChunk(c);
    }
}

// The care activity completes its headphones step after 26.38 s of the tune.
TEST_F(AudioDevice, TwinkleLastsItsStep) {
    Mix_Music* m = Mix_LoadMUS(packPath("twinkle.mp3").c_str());
    ASSERT_NE(m, nullptr) << Mix_GetError();
    EXPECT_NEAR(Mix_MusicDuration(m), 26.38, 0.1);
    Mix_FreeMusic(m);
}

TEST(AssetPack, ParticleDefinitionsParseAndTheirTexturesShip) {
    for (const auto& n : readManifest().all()) {
        if (!endsWith(n, ".plist")) continue;
        engine::ParticleDefinition def;
        std::string error;
        ASSERT_TRUE(engine::parseParticleDefinition(slurp(packPath(n)), def, error)) << n << ": " << error;
        EXPECT_TRUE(fs::exists(packPath(def.textureFileName))) << n << " names " << def.textureFileName;
    }
}

TEST(AssetPack, HoldsNothingTheManifestLacks) {
    const auto all = readManifest().all();
    const std::set<std::string> known(all.begin(), all.end());
    for (const auto& e : fs::directory_iterator(TW_ASSET_DIR)) {
        if (!e.is_regular_file()) continue;
        EXPECT_TRUE(known.count(e.path().filename().string())) << "stray file in the pack: " << e.path();
    }
}

// Each name must appear as a string in the game's code or a particle
// definition, either literally or as a printf pattern of a frame series (any
// digit run may be a %d-style conversion: "fish_%d.png", "Level%zu.png").
TEST(AssetPack, EveryShippedNameIsNamedByTheGame) {
    std::string corpus;
    for (const char* dir : {"/game", "/assets/particles"})
        for (const auto& e : fs::recursive_directory_iterator(std::string(TW_SOURCE_DIR) + dir))
            if (e.is_regular_file()) corpus += slurp(e.path());

    const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    const std::regex digits("[0-9]+");
    for (const auto& n : readManifest().named) {
        std::string escaped = std::regex_replace(n, special, "\\$&");
        std::string pattern = std::regex_replace(escaped, digits, "(?:$&|%[0-9]*[lz]*[diu])");
        const std::regex quoted("[\">]" + pattern + "[\"<]");
        EXPECT_TRUE(std::regex_search(corpus, quoted)) << n << " is shipped but no code names it";
    }
}

}  // namespace
