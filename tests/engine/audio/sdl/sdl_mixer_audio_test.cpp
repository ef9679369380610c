// The SDL_mixer backend on SDL's dummy driver: real decoding, no speakers.
#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "engine/assets/file_utils.hpp"
#include "engine/audio/sdl/sdl_mixer_audio_engine.hpp"
#include "engine/base/log.hpp"
#include "engine/core/context.hpp"
#include "tests/fixtures/hostile_files.hpp"
#include "tests/fixtures/memory_reader.hpp"

namespace {

// Effects the device plays and does not hold paused, seen as the engine's
// own SDL_mixer sees them (the library it opened is the one linked here).
int audibleEffects() {
    int n = 0;
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch) n += Mix_Playing(ch) && !Mix_Paused(ch);
    return n;
}

// The pack's files as a package that is no folder on disk, under "pkg/".
std::shared_ptr<tw_test::MemoryReader> packInMemory(std::initializer_list<const char*> names) {
    auto reader = std::make_shared<tw_test::MemoryReader>();
    for (const char* name : names) {
        std::ifstream in(std::string(TW_ASSET_DIR) + "/" + name, std::ios::binary);
        reader->files[std::string("pkg/") + name] = {std::istreambuf_iterator<char>(in), {}};
    }
    return reader;
}

class SdlMixerAudio : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::string(TW_ASSET_DIR) + "/sc3_kremica"))
            GTEST_SKIP() << "the asset pack is not built";
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        context_.files().setSearchPaths({std::string(TW_ASSET_DIR) + "/"});
        audio_ = std::make_unique<engine::SdlMixerAudioEngine>();
        ASSERT_TRUE(audio_->deviceOpen());
    }
    void TearDown() override { audio_.reset(); }

    engine::Context context_;
    engine::ContextScope scope_{context_};
    std::unique_ptr<engine::SdlMixerAudioEngine> audio_;
};

TEST_F(SdlMixerAudio, AnMp3WithoutExtensionDecodesByContentAndPlays) {
    const auto reader = packInMemory({"sc3_kremica", "Bg_Music.mp3"});
    context_.files().setReader(reader);
    context_.files().setSearchPaths({"pkg/"});
    EXPECT_NE(audio_->playEffect("sc3_kremica"), 0u);
    EXPECT_EQ(audibleEffects(), 1);
    EXPECT_NE(audio_->playEffect("sc3_kremica"), 0u);
    EXPECT_GE(audibleEffects(), 1);
    EXPECT_EQ(reader->wholeReads, 1u) << "decoded once and held";
    EXPECT_FALSE(context_.log().contains("sc3_kremica"));
    audio_->playBackgroundMusic("Bg_Music.mp3", true);
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
    EXPECT_EQ(Mix_PlayingMusic(), 1);
}

TEST_F(SdlMixerAudio, StoppingAnOldIdNeverCutsANewerSound) {
    const unsigned first = audio_->playEffect("Button.mp3");
    audio_->stopEffect(first);
    const unsigned second = audio_->playEffect("Button.mp3");  // may well take the same channel
    EXPECT_NE(first, second);
    audio_->stopEffect(first);
    EXPECT_EQ(audibleEffects(), 1) << "the second still plays";
    audio_->stopEffect(second);
    EXPECT_EQ(audibleEffects(), 0);
}

TEST_F(SdlMixerAudio, VolumeAndPauseReachPlayingAndLaterEffects) {
    const unsigned looping = audio_->playEffect("twinkle.mp3", true);
    audio_->setEffectsVolume(0.5f);
    EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME / 2);
    EXPECT_NE(looping, 0u);
    audio_->pauseAllEffects();
    EXPECT_EQ(audibleEffects(), 0);
    EXPECT_NE(audio_->playEffect("wow.mp3"), 0u);
    EXPECT_EQ(Mix_Playing(-1), 2) << "both held";
    EXPECT_EQ(audibleEffects(), 0) << "the later one paused with the rest";
    audio_->resumeAllEffects();
    // Nothing held: the looping one (which never ends) plays again.
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_GE(audibleEffects(), 1);
    audio_->setBackgroundMusicVolume(0.25f);
    audio_->playBackgroundMusic("Title.mp3", false);
    EXPECT_FLOAT_EQ(audio_->getBackgroundMusicVolume(), 0.25f);  // kept across tracks
    EXPECT_EQ(Mix_VolumeMusic(-1), 32);
}

// Music switched off is volume 0: a tune that replaces the music for a while,
// and the music that comes back after it, must stay at that volume.
TEST_F(SdlMixerAudio, TheMusicVolumeSurvivesEveryChangeOfTrack) {
    for (float volume : {0.f, 0.2f}) {
        SCOPED_TRACE(volume);
        audio_->setBackgroundMusicVolume(volume);
        for (auto [track, loop] : {std::pair{"twinkle.mp3", false}, std::pair{"Bg_Music.mp3", true}}) {
            audio_->stopBackgroundMusic();
            audio_->playBackgroundMusic(track, loop);
            EXPECT_FLOAT_EQ(audio_->getBackgroundMusicVolume(), volume) << track;
            EXPECT_EQ(Mix_VolumeMusic(-1), static_cast<int>(std::lround(volume * MIX_MAX_VOLUME))) << track;
        }
    }
}

TEST_F(SdlMixerAudio, AMissingFileIsLoggedOnceAndPlaysNothing) {
    const unsigned a = audio_->playEffect("no_such_sound.mp3");
    const unsigned b = audio_->playEffect("no_such_sound.mp3");
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_EQ(context_.log().count("no_such_sound.mp3"), 1u);
    audio_->playBackgroundMusic("no_such_tune.mp3");
    EXPECT_EQ(context_.log().count("no_such_tune.mp3"), 1u);
}

// Sounds come through the platform's reader (here a package that is no folder
// on disk): an effect read whole, the music a piece at a time as it plays.
TEST_F(SdlMixerAudio, SoundsComeThroughTheReaderAndMusicIsNeverReadWhole) {
    const auto reader = packInMemory({"Button.mp3", "twinkle.mp3"});
    const size_t musicBytes = reader->files["pkg/twinkle.mp3"].size();
    ASSERT_GT(musicBytes, 200000u);
    context_.files().setReader(reader);
    context_.files().setSearchPaths({"pkg/"});
    EXPECT_NE(audio_->playEffect("Button.mp3"), 0u);
    EXPECT_EQ(audibleEffects(), 1);
    EXPECT_EQ(reader->streamed, 0u) << "an effect is read whole, not streamed";
    audio_->playBackgroundMusic("twinkle.mp3", false);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(audio_->musicStarted(), 1u);
    const uint64_t atStart = reader->streamed;
    EXPECT_GT(atStart, 0u);
    EXPECT_LT(atStart, musicBytes / 4) << "the music is read as it plays";
    SDL_Delay(300);
    EXPECT_LT(reader->streamed, musicBytes / 2);
    EXPECT_FALSE(context_.log().contains("audio: cannot")) << context_.log().lines().back();
}

// Every sound of the pack passes the checks a sound is read with.
TEST_F(SdlMixerAudio, EverySoundOfThePackPlays) {
    size_t sounds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TW_ASSET_DIR)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".mp3" && name != "sc3_kremica") continue;
        ++sounds;
        audio_->stopAllEffects();
        EXPECT_NE(audio_->playEffect(name), 0u) << name;
        EXPECT_EQ(audibleEffects(), 1) << name;
        audio_->playBackgroundMusic(name, false);
        EXPECT_EQ(Mix_PlayingMusic(), 1) << name;
    }
    EXPECT_GT(sounds, 20u);
    EXPECT_FALSE(context_.log().contains("audio: cannot")) << context_.log().lines().back();
}

// Sounds are known by their bytes: only MP3 reaches a decoder, and an effect
// (decoded whole) is at most a minute long, found from its frames before it
// is decoded. Music streams at any length.
TEST_F(SdlMixerAudio, HostileSoundsAreRefusedBeforeAnyDecoderSeesThem) {
    const auto dir = std::filesystem::temp_directory_path() / ("tw_sounds_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto put = [&](const std::string& name, const tw_test::Bytes& bytes) {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    put("midi.mp3", tw_test::midiBytes());
    put("midi_tune.mp3", tw_test::midiBytes());
    put("hour_tune.mp3", tw_test::silentMp3(3600.0));
    put("hour.mp3", tw_test::silentMp3(3600.0));
    put("minute.mp3", tw_test::silentMp3(59.0, true));
    put("png.mp3", tw_test::pngHeaderOnly(4, 4));
    context_.files().addSearchPath(dir.string(), true);
    const struct {
        const char* file;
        const char* line;  // "" when it plays
    } cases[] = {
        {"midi.mp3", "audio: cannot decode sound (not an MP3): midi.mp3"},
        {"png.mp3", "audio: cannot decode sound (not an MP3): png.mp3"},
        {"hour.mp3", "audio: cannot decode sound (longer than 60 s, the limit for an effect): hour.mp3"},
        {"minute.mp3", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        for (int i = 0; i < 2; ++i) {
            audio_->stopAllEffects();
            EXPECT_NE(audio_->playEffect(c.file), 0u);
            EXPECT_EQ(audibleEffects(), *c.line == 0 ? 1 : 0);
        }
        if (*c.line) {
            EXPECT_EQ(context_.log().count(c.line), 1u);
        } else {
            EXPECT_EQ(context_.log().count(c.file), 0u);
        }
    }
    audio_->playBackgroundMusic("midi_tune.mp3", true);
    EXPECT_EQ(context_.log().count("audio: cannot decode music (not an MP3): midi_tune.mp3"), 1u);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    audio_->playBackgroundMusic("hour_tune.mp3", true);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(context_.log().count("hour_tune.mp3"), 0u);
    audio_->stopBackgroundMusic();
    std::filesystem::remove_all(dir);
}

TEST_F(SdlMixerAudio, ALostDeviceIsReopenedAndTheMusicGoesOn) {
    audio_->playBackgroundMusic("Bg_Music.mp3", true);
    audio_->deviceLost();
    EXPECT_FALSE(audio_->deviceOpen());
    EXPECT_NE(audio_->playEffect("Button.mp3"), 0u);  // silent, but the game goes on
    audio_->playEffect("no_such_sound_while_silent.mp3");
    audio_->playEffect("no_such_sound_while_silent.mp3");
    EXPECT_EQ(context_.log().count("no_such_sound_while_silent.mp3"), 1u);
    EXPECT_FALSE(context_.log().contains("Button.mp3"));
    audio_->update(1.0);
    EXPECT_FALSE(audio_->deviceOpen());  // not yet: tried every few seconds
    audio_->update(engine::SdlMixerAudioEngine::kReopenInterval);
    ASSERT_TRUE(audio_->deviceOpen());
    EXPECT_EQ(Mix_PlayingMusic(), 1);
}

// As the hosts start it: the library and the device wait for the second
// update, so the first frame (drawn after the first update) does not wait for
// them. What the game asked for meanwhile (the music, its volume, paused
// effects) holds once the device is open.
TEST(SdlMixerAudioAfterTheFirstFrame, TheDeviceOpensAtTheSecondUpdateWithWhatWasAskedMeanwhile) {
    if (!std::filesystem::exists(std::string(TW_ASSET_DIR) + "/Bg_Music.mp3"))
        GTEST_SKIP() << "the asset pack is not built";
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Context context;
    engine::ContextScope scope(context);
    context.files().setSearchPaths({std::string(TW_ASSET_DIR) + "/"});
    engine::SdlMixerAudioEngine audio(engine::SdlMixerAudioEngine::Start::AfterFirstFrame);
    EXPECT_FALSE(audio.deviceOpen());
    audio.setBackgroundMusicVolume(0.25f);
    audio.playBackgroundMusic("Bg_Music.mp3", true);
    audio.pauseAllEffects();
    EXPECT_NE(audio.playEffect("Button.mp3"), 0u);  // silent, the game goes on
    audio.update(1.0 / 60.0);
    EXPECT_FALSE(audio.deviceOpen()) << "the first frame is drawn after this update";
    audio.update(1.0 / 60.0);
    ASSERT_TRUE(audio.deviceOpen());
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_VolumeMusic(-1), 32);
    // SDL_mixer marks a paused channel with the time of the pause, and a time
    // of 0 means "not paused": not within SDL's first millisecond.
    SDL_Delay(2);
    EXPECT_NE(audio.playEffect("Button.mp3"), 0u);
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_EQ(audibleEffects(), 0) << "still paused";
    EXPECT_FALSE(context.log().contains("audio: no"));
}

// With no sound card the loss was logged once but the system's sound library
// printed its errors at every retry, every few seconds (1441 lines in 16
// minutes): now the retries are quiet and come less and less often.
TEST(SdlMixerAudioWithoutACard, TheLossIsLoggedOnceAndRetriesAreQuietAndBackOff) {
    engine::Context context;
    engine::ContextScope scope(context);
    context.log().setEcho(false);
    SDL_setenv("SDL_AUDIODRIVER", "alsa", 1);
    SDL_setenv("AUDIODEV", "hw:99", 1);  // no machine has a card 99
    const auto errPath = std::filesystem::temp_directory_path() / ("tw_alsa_" + std::to_string(::getpid()));
    fflush(stderr);
    const int savedErr = dup(2);
    const int errFile = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(errFile, 2);
    const auto systemLines = [&] {
        fflush(stderr);
        std::ifstream in(errPath);
        size_t n = 0;
        for (std::string line; std::getline(in, line);) n += line.find("ALSA") != std::string::npos;
        return n;
    };
    size_t atStart = 0, atEnd = 0;
    // When the engine tried the device again: a failed open leaves SDL's
    // error, and nothing else an update does sets one.
    std::vector<double> tries;
    {
        engine::SdlMixerAudioEngine audio;
        atStart = systemLines();
        if (!audio.deviceOpen()) {
            for (int frame = 1; frame <= 16 * 60 * 60; ++frame) {
                SDL_ClearError();
                audio.update(1.0 / 60.0);
                if (*SDL_GetError()) tries.push_back(frame / 60.0);
            }
        }
        atEnd = systemLines();
        EXPECT_FALSE(audio.deviceOpen());
    }
    dup2(savedErr, 2);
    close(savedErr);
    close(errFile);
    std::filesystem::remove(errPath);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::unsetenv("AUDIODEV");
    EXPECT_EQ(atEnd, atStart) << "retries print nothing of the system's";
    EXPECT_EQ(context.log().count("audio: no audio device"), 1u);
    EXPECT_EQ(context.log().count("audio:"), 1u);
    // Each wait doubles the one before, from the first up to the most.
    double wait = engine::SdlMixerAudioEngine::kReopenInterval;
    ASSERT_GT(tries.size(), 8u);
    for (size_t i = 0; i < tries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(tries[i] - (i ? tries[i - 1] : 0.0), wait, 1.5 / 60);
        wait = std::min(wait * 2, engine::SdlMixerAudioEngine::kMostReopenInterval);
    }
}

}  // namespace
