// Image decoding from bytes: hostile files are refused quickly, before any
// large allocation, with a reason; good PNG and JPEG round-trip.
#include "engine/render/image_codec.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "engine/render/jpeg_encoder.hpp"
#include "tests/fixtures/hostile_files.hpp"

namespace {

using tw_test::Bytes;

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The check is EXPECT_TRUE because gtest's ASSERT macros return without a value and so don't
// compile in a function that returns one.
Bytes encoded(engine::ImageFormat format, int w = 3, int h = 2) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4, 200);
    Bytes out;
    std::string error;
    EXPECT_TRUE(engine::encodeImage(out, rgba.data(), w, h, format, false, 90, error)) << error;
    return out;
}

TEST(ImageCodec, HostileBytesAreRefusedWithAReason) {
    const Bytes fish = readFile(std::string(TW_FIXTURE_DIR) + "/images/fish_1.png");
    // readFile gives empty bytes for a file it can't open, and two cases below cut pieces off
    // fish: on an empty one, fish.end() - 12 would point before its start.
    ASSERT_GT(fish.size(), 100u);
    const Bytes jpeg = encoded(engine::ImageFormat::Jpeg);
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    // A PNG end chunk takes 12 bytes (length, type and checksum of 4 each, no data), so dropping
    // the last 12 leaves the chunks before it whole. 8193x1 has few pixels, so its refusal must
    // come from the length of a side, not from the area.
    const Case cases[] = {
        {"a chunk running past the end", tw_test::pngChunkPastTheEnd(), "runs past the end"},
        {"20000 a side, no data", tw_test::pngHeaderOnly(20000, 20000), "20000x20000, over the limit"},
        {"32768 a side, no data", tw_test::pngHeaderOnly(32768, 32768), "over the limit"},
        {"one side too long", tw_test::pngHeaderOnly(8193, 1), "over the limit"},
        {"a zero side", tw_test::pngHeaderOnly(0, 5), "empty image"},
        {"a PNG cut in half", Bytes(fish.begin(), fish.begin() + long(fish.size() / 2)), "runs past the end"},
        {"a PNG without its end chunk", Bytes(fish.begin(), fish.end() - 12), "cut short"},
        {"a JPEG of 60000 a side", tw_test::jpegHeaderOnly(60000, 60000), "over the limit"},
        {"a JPEG cut before its frame", Bytes(jpeg.begin(), jpeg.begin() + 20), "no frame header"},
        {"zero bytes", Bytes{}, "empty file"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, "not a PNG or JPEG"},
        {"a GIF", tw_test::gifBytes(), "not a PNG or JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::RgbaImage out;
        // None of the images below is 7 wide, so a decoder that writes its size before it fails is
        // caught.
        out.width = 7;
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(engine::decodeImage(c.bytes, out, error));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "must not hang";
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(out.width, 7) << "left untouched";
    }
}

TEST(ImageCodec, GoodPngAndJpegDecodeAndTheLimitIsTheCallers) {
    const Bytes fish = readFile(std::string(TW_FIXTURE_DIR) + "/images/fish_1.png");
    for (const Bytes& bytes : {fish, encoded(engine::ImageFormat::Png), encoded(engine::ImageFormat::Jpeg)}) {
        engine::RgbaImage out;
        std::string error;
        ASSERT_TRUE(engine::decodeImage(bytes, out, error)) << error;
        EXPECT_EQ(out.pixels.size(), size_t(out.width) * out.height * 4);
    }
    engine::RgbaImage out;
    std::string error;
    // The fish fits the default limit, as the loop above shows, so only the limit of 100 passed
    // here can refuse it.
    EXPECT_FALSE(engine::decodeImage(fish, out, error, 100)) << "150 wide, limit 100";
    EXPECT_NE(error.find("150x90"), std::string::npos) << error;
}

}  // namespace

// encodeImage serves as the reference; encodeJpeg must match it byte for byte, given the rows from
// the top and then upside down with its flag set.
TEST(JpegEncoder, RowsFromEitherEndGiveTheBytesSdlImageWrites) {
    // Gradients and edges (what the encoder's rounding meets), alpha varied:
    // a JPEG leaves alpha out, whatever it was.
    const int w = 203, h = 77;
    std::vector<uint8_t> top(size_t(w) * h * 4), bottom(top.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Neither 203 nor 77 is a multiple of 8, so JPEG's 8x8 blocks are only partly filled
            // at the right and bottom edges, and the 9x7 checks in green put sharp edges inside
            // blocks. Alpha wraps past 255: at x = 202, y = 76 the sum 278 becomes 22.
            uint8_t* p = &top[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x * 255 / w), p[1] = uint8_t((x / 9 + y / 7) % 2 ? 230 : 20);
            p[2] = uint8_t(y * 3), p[3] = uint8_t(x + y);
        }
    for (int y = 0; y < h; ++y)
        std::copy_n(&top[size_t(y) * w * 4], w * 4, &bottom[size_t(h - 1 - y) * w * 4]);
    std::vector<uint8_t> sdl, fromTop, fromBottom;
    std::string error;
    ASSERT_TRUE(engine::encodeImage(sdl, top.data(), w, h, engine::ImageFormat::Jpeg, false, 90, error))
        << error;
    ASSERT_TRUE(engine::encodeJpeg(top.data(), w, h, false, 90, fromTop, error)) << error;
    ASSERT_TRUE(engine::encodeJpeg(bottom.data(), w, h, true, 90, fromBottom, error)) << error;
    EXPECT_EQ(fromTop, sdl);
    EXPECT_EQ(fromBottom, sdl);
    // This comes last because fromTop is handed over as the output again, after its bytes were
    // compared.
    EXPECT_FALSE(engine::encodeJpeg(nullptr, w, h, false, 90, fromTop, error));
}
