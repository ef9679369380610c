// The pack's levels as the game plays them (decoded by SDL_mixer at 44.1 kHz,
// mono, measured after EBU R128): every spoken line at one loudness, nothing
// near clipping, and the voice above the music and the effects at the game's
// own volumes (music 0.4 at launch and after the settings row's switch, 0.2
// in the activities; effects 1.0).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "loudness_meter.hpp"
#include "sound_files.hpp"

namespace {

constexpr int kRate = 44100;
constexpr double kTruePeakCeiling = -1.0;  // dBTP
constexpr double kVoiceTolerance = 0.5;    // LU around the lines' target
constexpr double kLoudestMusicVolume = 0.4;
constexpr double kVoiceOverMusic = 6.0;    // LU, at the louder music volume
constexpr double kVoiceOverEffects = 1.0;  // LU, an effect's loudest 400 ms under the lines' target

class PackLoudness : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(sound_files::openMixer(kRate, error)) << error;
    }
    static void TearDownTestSuite() { sound_files::closeMixer(); }

    static tools::Loudness measure(const std::string& name) {
        std::string error;
        const auto samples = sound_files::decode(sound_files::packPath(name), error);
        EXPECT_FALSE(samples.empty()) << error;
        const auto l = tools::measureLoudness(samples, kRate, 1);
        std::printf("%7.2f LUFS integrated  %7.2f LUFS loudest 400 ms  %6.2f dBTP  %s\n", l.integrated,
                    l.maxMomentary, l.truePeak, name.c_str());
        return l;
    }

    static double voiceTarget() {
        for (const auto& level : sound_files::levels())
            if (level.file == "voice_lines.tsv") return level.lufs;
        ADD_FAILURE() << "levels.tsv names no loudness for the spoken lines";
        return 0;
    }
};

TEST_F(PackLoudness, EverySpokenLineIsAtTheVoiceLoudness) {
    const double target = voiceTarget();
    for (const auto& line : sound_files::voiceLines()) {
        const auto l = measure(line.file);
        EXPECT_NEAR(l.integrated, target, kVoiceTolerance) << line.file;
        EXPECT_LE(l.truePeak, kTruePeakCeiling) << line.file;
    }
}

TEST_F(PackLoudness, NoSoundComesNearClipping) {
    std::ifstream in(std::string(TW_SOURCE_DIR) + "/assets/manifest.txt");
    std::string name;
    int sounds = 0;
    while (std::getline(in, name)) {
        if (name.empty() || name[0] == '#' || name[0] == '[') continue;
        if (name.ends_with(".png") || name.ends_with(".plist")) continue;
        ++sounds;
        EXPECT_LE(measure(name).truePeak, kTruePeakCeiling) << name;
    }
    EXPECT_GT(sounds, 0);
}

TEST_F(PackLoudness, TheVoiceStandsAboveTheMusicAndTheEffects) {
    const double voice = voiceTarget();
    const double musicGain = 20.0 * std::log10(kLoudestMusicVolume);
    for (const auto& level : sound_files::levels()) {
        if (level.file == "voice_lines.tsv") continue;
        const auto l = measure(level.file);
        if (level.integrated) {
            EXPECT_GE(voice - (l.integrated + musicGain), kVoiceOverMusic) << level.file << " at volume 0.4";
        } else {
            EXPECT_GE(voice - l.maxMomentary, kVoiceOverEffects) << level.file;
        }
    }
}

}  // namespace
