/*
 * Checks that scanMp3 finds an MP3's length by walking its frames, and refuses other bytes with a
 * reason. A table runs each input through a scan and compares the verdict, then either the seconds
 * and byte range or the text of the refusal. A second test scans an hour of sound with a limit in
 * seconds and then without one. The sound comes from silentMp3, whose frames are 72 bytes and
 * 0.072 s each.
 */
#include "engine/audio/mp3_frames.hpp"

#include <gtest/gtest.h>

#include "tests/fixtures/hostile_files.hpp"

namespace engine::test {
namespace {

using tw_test::Bytes;

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Mp3Frames, ALengthFromTheFramesAndNothingElseTakenForAnMp3) {
    const Bytes tenSeconds = tw_test::silentMp3(10.0);
    struct Case {
        const char* what;
        Bytes bytes;
        bool mp3;
        double seconds;  // when an MP3
        const char* why = "";
    };
    // Ten seconds take 139 frames: 139 * 0.072 = 10.008. Cutting 30 bytes spoils the last one and
    // leaves 138, or 9.936 s.
    const Case cases[] = {
        {"ten seconds of frames", tenSeconds, true, 10.008},
        {"behind an ID3v2 tag", tw_test::silentMp3(10.0, true), true, 10.008},
        {"a frame cut short at the end", Bytes(tenSeconds.begin(), tenSeconds.end() - 30), true, 9.936},
        {"a tag and junk after the frames", concat(tenSeconds, {'T', 'A', 'G', 0, 0, 0, 0, 0}), true, 10.008},
        {"a single frame", Bytes(tenSeconds.begin(), tenSeconds.begin() + 72), true, 0.072},
        {"empty", {}, false, 0, "an empty file"},
        {"a MIDI file", tw_test::midiBytes(), false, 0, "not an MP3"},
        {"a PNG", tw_test::pngHeaderOnly(4, 4), false, 0, "not an MP3"},
        {"an ID3v2 tag alone", {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0}, false, 0, "no MPEG audio frame"},
        {"a frame followed by no frame",
         concat(Bytes(tenSeconds.begin(), tenSeconds.begin() + 72), Bytes(80, 7)), false, 0, "not an MP3"},
        {"a frame running past the end", Bytes(tenSeconds.begin(), tenSeconds.begin() + 40), false, 0,
         "not an MP3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mp3Frames frames;
        std::string why;
        ASSERT_EQ(scanMp3(c.bytes, frames, why), c.mp3) << why;
        if (!c.mp3) {
            EXPECT_EQ(why, c.why);
            continue;
        }
        EXPECT_NEAR(frames.seconds(), c.seconds, 1e-6);
        EXPECT_EQ(frames.sampleRate, 8000);
        // The range holds whole frames only, so a tag in front and a cut frame or junk behind lie
        // outside it.
        EXPECT_EQ(frames.end - frames.begin, frames.frames * 72);
    }
}

// An hour is known to be over a minute after a minute's frames, not an hour's.
TEST(Mp3Frames, AScanStopsOnceTheLimitIsPassed) {
    const Bytes hour = tw_test::silentMp3(3600.0);
    Mp3Frames frames;
    std::string why;
    ASSERT_TRUE(scanMp3(hour, frames, why, 60.0));
    EXPECT_GT(frames.seconds(), 60.0);
    // Frame 834 is the first past the limit, at 60.048 s; a scan one frame longer would give 60.12
    // and fail here.
    EXPECT_LT(frames.seconds(), 60.1);
    ASSERT_TRUE(scanMp3(hour, frames, why));
    EXPECT_NEAR(frames.seconds(), 3600.0, 0.1);
}

}  // namespace
}  // namespace engine::test
