/*
 * Checks an audio engine that keeps a list of the calls made to it, with their ids and game times,
 * and tracks the state of the music. The tests make calls, move the clock through the director,
 * then read the list back by index or by sound name.
 */
#include "engine/audio/recording_audio_engine.hpp"

#include "tests/engine/scene_env.hpp"

namespace engine::test {
namespace {

using AudioRecordingTest = SceneEnv;

TEST_F(AudioRecordingTest, IdsCountFromOneNeverReusedAndCallsCarryGameTime) {
    RecordingAudioEngine audio;
    const unsigned a = audio.playEffect("bravo.mp3");
    audio.stopEffect(a);
    director().advance(0.5);
    const unsigned b = audio.playEffect("bravo.mp3", true);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    const auto plays = audio.plays("bravo.mp3");
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_DOUBLE_EQ(plays[0].time, 0.0);
    EXPECT_NEAR(plays[1].time, 0.5, 1e-9);
    EXPECT_TRUE(plays[1].loop);
    // Plays and stops share one list in call order, so the stop is at index 1, while plays() picks
    // out the plays of one name.
    EXPECT_EQ(audio.calls()[1].what, "stopEffect");
    EXPECT_EQ(audio.calls()[1].id, a);
}

TEST_F(AudioRecordingTest, MusicStateAndVolumes) {
    RecordingAudioEngine audio;
    audio.setBackgroundMusicVolume(0.4f);
    audio.playBackgroundMusic("Bg_Music.mp3");
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_TRUE(audio.musicPaused());
    audio.resumeBackgroundMusic();
    audio.playBackgroundMusic("sc3_kremica");
    EXPECT_EQ(audio.currentMusic(), "sc3_kremica");
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.4f) << "kept across tracks";
    audio.setEffectsVolume(0.f);
    EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 0.f);
    // Pausing and resuming add no play, and the later track has another name.
    EXPECT_EQ(audio.countPlays("Bg_Music.mp3"), 1u);
}

}  // namespace
}  // namespace engine::test
