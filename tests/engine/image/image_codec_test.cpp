// Image decoding from bytes: hostile files are refused quickly, before any
// large allocation, with a reason; good PNG and JPEG round-trip; every kind
// of PNG gives the texels SDL2_image gives.
#include "engine/image/image_codec.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <chrono>
#include <fstream>
#include <iterator>

#include "engine/image/jpeg_encoder.hpp"
#include "tests/fixtures/hostile_files.hpp"

namespace {

using tw_test::Bytes;

// A file that cannot be opened gives empty bytes and no error, so a test that needs the contents
// must check the size itself. The extra parentheses keep the line from being parsed as a function
// declaration.
Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every byte is 200, alpha included. The check is an EXPECT because ASSERT works only in functions
// that return void; after a failure the caller still gets whatever is in `out`.
Bytes encoded(engine::ImageFormat format, int w = 3, int h = 2) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4, 200);
    Bytes out;
    std::string error;
    EXPECT_TRUE(engine::encodeImage(out, rgba.data(), w, h, format, false, 90, error)) << error;
    return out;
}

TEST(ImageCodec, HostileBytesAreRefusedWithAReason) {
    const Bytes fish = readFile(std::string(TW_FIXTURE_DIR) + "/images/fish_1.png");
    ASSERT_GT(fish.size(), 100u);
    const Bytes jpeg = encoded(engine::ImageFormat::Jpeg);
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    // Each reason is a piece of the expected message, so a file refused for some other cause fails
    // its case. The 12 bytes taken off the PNG are its whole IEND chunk: length, type and checksum
    // of 4 bytes each, with no data between them.
    const Case cases[] = {
        {"a chunk running past the end", tw_test::pngChunkPastTheEnd(), "runs past the end"},
        {"20000 a side, no data", tw_test::pngHeaderOnly(20000, 20000), "20000x20000, over the limit"},
        {"32768 a side, no data", tw_test::pngHeaderOnly(32768, 32768), "over the limit"},
        {"one side too long", tw_test::pngHeaderOnly(8193, 1), "over the limit"},
        {"a zero side", tw_test::pngHeaderOnly(0, 5), "empty image"},
        {"a PNG cut in half", Bytes(fish.begin(), fish.begin() + long(fish.size() / 2)), "runs past the end"},
        {"a PNG without its end chunk", Bytes(fish.begin(), fish.end() - 12), "cut short"},
        {"a JPEG of 60000 a side", tw_test::jpegHeaderOnly(60000, 60000), "over the limit"},
        {"a JPEG cut before its frame", Bytes(jpeg.begin(), jpeg.begin() + 20), "no image"},
        {"a JPEG whose frame hides from a marker walk (decoded at 30000 a side: 2.7 GB)",
         tw_test::jpegWithHiddenFrame(30000, 30000), "30000x30000, over the limit"},
        {"a progressive JPEG of 5000 empty scans (200000 took 45 s)",
         tw_test::jpegWithEmptyScans(16, 16, 5000), "more than 100 scans"},
        {"a 16x16 PNG whose image data inflates to 64 MB (4 GiB took 8 s)",
         tw_test::pngInflatingTo(16, 16, 64 << 20), "inflates past the size its header declares"},
        {"zero bytes", Bytes{}, "empty file"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, "not a PNG or JPEG"},
        {"a GIF", tw_test::gifBytes(), "not a PNG or JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::RgbaImage out;
        // A width that no decode has set: if it is still 7 after the refusal, the decoder did not
        // write a half-finished result into the caller's image.
        out.width = 7;
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(engine::decodeImage(c.bytes, out, error));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "must not hang";
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(out.width, 7) << "left untouched";
    }
}

// The counterpart of the refusals above: the same two builders with modest numbers must pass. 20
// empty scans stay under the limit of 100, and 1040 bytes are what 16 rows of 16 four-byte texels
// inflate to, with one filter byte per row: 16 * (1 + 64).
TEST(ImageCodec, GoodPngAndJpegDecodeAndTheLimitIsTheCallers) {
    const Bytes fish = readFile(std::string(TW_FIXTURE_DIR) + "/images/fish_1.png");
    for (const Bytes& bytes :
         {fish, encoded(engine::ImageFormat::Png), encoded(engine::ImageFormat::Jpeg),
          tw_test::jpegWithEmptyScans(16, 16, 20), tw_test::pngInflatingTo(16, 16, 1040)}) {
        engine::RgbaImage out;
        std::string error;
        ASSERT_TRUE(engine::decodeImage(bytes, out, error)) << error << " (" << bytes.size() << " bytes)";
        EXPECT_EQ(out.pixels.size(), size_t(out.width) * out.height * 4);
    }
    engine::RgbaImage out;
    std::string error;
    // One side over the caller's limit is enough: 150 is above 100 although 90 is not. The message
    // must name the real size.
    EXPECT_FALSE(engine::decodeImage(fish, out, error, 100)) << "150 wide, limit 100";
    EXPECT_NE(error.find("150x90"), std::string::npos) << error;
}

// The write callback of libpng. The file arrives in many pieces, so each is appended; the io
// pointer is the Bytes object given to png_set_write_fn, which must outlive the writer.
void appendBytes(png_structp png, png_bytep data, size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// A w x h PNG of the given kind, its samples a pattern that mixes clear,
// opaque and partly clear texels; palette images get 6 colours, 3 of them
// partly or fully clear; `key` adds a transparent colour to RGB or grey.
Bytes pngOfKind(int type, int depth, bool interlaced, bool key, int w = 13, int h = 11) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, type,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Only the first three entries get an alpha; PNG treats palette entries beyond the tRNS list
    // as opaque. The casts wrap at 256, so the last colour's blue is 77 * 5 = 385, stored as 129.
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_color colours[6];
        png_byte alphas[3] = {0, 90, 200};
        for (int i = 0; i < 6; ++i) colours[i] = {png_byte(40 * i), png_byte(255 - 30 * i), png_byte(77 * i)};
        png_set_PLTE(png, info, colours, 6);
        png_set_tRNS(png, info, alphas, 3, nullptr);
    } else if (key) {
        // libpng reads `gray` for a grey image and the other three for RGB, so filling all four
        // serves both types.
        png_color_16 colour{};
        colour.red = colour.green = colour.blue = colour.gray = 3;
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    // The palette and transparency must be set before this call, which writes the chunks that come
    // ahead of the image data.
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    const int bytes = depth == 16 ? 2 : 1;
    std::vector<png_byte> row(size_t(w) * channels * bytes);
    // Gives 7 passes for Adam7 and 1 otherwise. With this call made before the first row, libpng
    // expects full-width rows, all of them in every pass.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < h; ++y) {
            // The same rows each pass; libpng takes the texels a pass needs.
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < channels; ++c) {
                    // Alpha is the last channel when there is one. The palette type lacks the
                    // alpha bit, so its single channel is never taken for alpha.
                    const bool alpha = (type & PNG_COLOR_MASK_ALPHA) && c == channels - 1;
                    // Palette samples are indices and must stay below the 6 colours. Alpha runs
                    // through 0, 255, 128, 7 along a row and shifts by two places on the next: x =
                    // 1, y = 1 gives entry 3, which is 7. For the other samples, x = 1, y = 0, c =
                    // 1 gives 29 + 101 = 130.
                    const unsigned v = type == PNG_COLOR_TYPE_PALETTE ? unsigned(x + y) % 6
                                       : alpha
                                           ? std::array<unsigned, 4>{0, 255, 128, 7}[size_t(x + 2 * y) % 4]
                                       : (x + y + c) % 5 == 0 ? 3u
                                                              : unsigned(x * 29 + y * 71 + c * 101) % 256;
                    const size_t at = (size_t(x) * channels + c) * bytes;
                    row[at] = png_byte(v);
                    // PNG stores 16-bit samples high byte first, so v stays the high byte. The low
                    // byte differs from it unless v is 0 or 128 (200 gives 1400 % 256 = 120),
                    // which makes a mix-up of the two halves show in the texels.
                    if (bytes == 2) row[at + 1] = png_byte(v * 7);
                }
            png_write_row(png, row.data());
        }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// What SDL2_image gives for the same bytes, as RGBA rows from the top.
engine::RgbaImage throughSdlImage(const Bytes& bytes) {
    engine::RgbaImage out;
    // The stream reads straight from `bytes` without a copy; the final 1 has SDL_image close it,
    // whether or not the load succeeds. On failure the image returned has no pixels, which the
    // caller must check.
    SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
    if (!loaded) return out;
    // RGBA32 means the bytes R, G, B, A in memory order on any machine. The conversion makes a new
    // surface, so the loaded one can be freed at once, even when the conversion failed.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return out;
    out.width = rgba->w, out.height = rgba->h;
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are copied one at a time because a surface's pitch may be longer than width * 4,
        // and the padding must not get into the pixels.
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch);
        out.pixels.insert(out.pixels.end(), row, row + size_t(rgba->w) * 4);
    }
    SDL_FreeSurface(rgba);
    return out;
}

TEST(ImageCodec, EveryKindOfPngGivesTheTexelsSdlImageGives) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases = {
        {"RGBA", pngOfKind(PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false)},
        {"RGB", pngOfKind(PNG_COLOR_TYPE_RGB, 8, false, false)},
        {"RGBA interlaced", pngOfKind(PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false)},
        {"RGB interlaced", pngOfKind(PNG_COLOR_TYPE_RGB, 8, true, false)},
        {"RGB with a transparent colour", pngOfKind(PNG_COLOR_TYPE_RGB, 8, false, true)},
        {"grey", pngOfKind(PNG_COLOR_TYPE_GRAY, 8, false, false)},
        {"grey and alpha", pngOfKind(PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false)},
        {"palette, partly clear", pngOfKind(PNG_COLOR_TYPE_PALETTE, 8, false, false)},
        {"16-bit RGBA", pngOfKind(PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false)},
        {"16-bit RGB interlaced", pngOfKind(PNG_COLOR_TYPE_RGB, 16, true, false)},
    };
    for (const char* name : {"fish_1.png", "Baby_BG.png", "Brush_1.png"})
        cases.push_back({name, readFile(std::string(TW_FIXTURE_DIR) + "/images/" + name)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const engine::RgbaImage expected = throughSdlImage(c.bytes);
        // Without a reference picture the comparisons below would mean nothing, so a failed
        // SDL_image load stops the test here.
        ASSERT_FALSE(expected.pixels.empty()) << IMG_GetError();
        // Each row seen once, in order, as it ends up.
        std::vector<uint8_t> seen;
        int nextRow = 0;
        engine::RgbaImage out;
        std::string error;
        ASSERT_TRUE(engine::decodeImage(c.bytes, out, error, engine::kMaxImageSide,
                                        [&](int w, int h, int y, uint8_t* row) {
                                            EXPECT_EQ(w, expected.width);
                                            EXPECT_EQ(h, expected.height);
                                            // The counter moves on with each call, so a row that
                                            // is skipped, repeated or out of order fails here.
                                            EXPECT_EQ(y, nextRow++);
                                            seen.insert(seen.end(), row, row + size_t(w) * 4);
                                        }))
            << error;
        EXPECT_EQ(out.width, expected.width);
        EXPECT_EQ(out.height, expected.height);
        EXPECT_EQ(out.pixels, expected.pixels);
        // Compares the rows as the callback saw them with the finished image: a row changed after
        // its callback, or never reported, would make the two differ.
        EXPECT_EQ(seen, out.pixels);
    }
}

TEST(ImageCodec, APngWhoseImageDataIsBrokenIsRefusedWithTheDecodersReason) {
    const Bytes fish = readFile(std::string(TW_FIXTURE_DIR) + "/images/fish_1.png");
    for (const bool cut : {true, false}) {
        SCOPED_TRACE(cut ? "data cut short" : "a flipped byte");
        engine::RgbaImage out;
        out.width = 7;
        std::string error;
        // The reason must be the decoder's "cannot decode", not one of the messages for a damaged
        // file structure that the first test expects, such as "runs past the end".
        EXPECT_FALSE(engine::decodeImage(tw_test::pngWithBrokenData(fish, cut), out, error));
        EXPECT_NE(error.find("cannot decode"), std::string::npos) << error;
        EXPECT_EQ(out.width, 7) << "left untouched";
    }
}

}  // namespace

TEST(JpegEncoder, RowsFromEitherEndGiveTheBytesSdlImageWrites) {
    // Gradients and edges (what the encoder's rounding meets), alpha varied:
    // a JPEG leaves alpha out, whatever it was.
    const int w = 203, h = 77;
    // The same picture twice: `top` has its first row at the top, `bottom` has the rows in reverse
    // order.
    std::vector<uint8_t> top(size_t(w) * h * 4), bottom(top.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &top[(size_t(y) * w + x) * 4];
            // Red rises across the width (x = 202 gives 253), green is a checkerboard of 9 x 7
            // texel blocks, and blue rises by 3 a row up to 228. Only alpha can wrap: 202 + 76 =
            // 278 is stored as 22.
            p[0] = uint8_t(x * 255 / w), p[1] = uint8_t((x / 9 + y / 7) % 2 ? 230 : 20);
            p[2] = uint8_t(y * 3), p[3] = uint8_t(x + y);
        }
    // Only the order of rows is reversed, the texels within a row stay as they are: row 0 goes to
    // row 76.
    for (int y = 0; y < h; ++y)
        std::copy_n(&top[size_t(y) * w * 4], w * 4, &bottom[size_t(h - 1 - y) * w * 4]);
    std::vector<uint8_t> sdl, fromTop, fromBottom;
    std::string error;
    ASSERT_TRUE(engine::encodeImage(sdl, top.data(), w, h, engine::ImageFormat::Jpeg, false, 90, error))
        << error;
    ASSERT_TRUE(engine::encodeJpeg(top.data(), w, h, false, 90, fromTop, error)) << error;
    // `true` says that the first row in memory is the picture's lowest, so the encoder has to turn
    // the rows round to give the same bytes as for `top`.
    ASSERT_TRUE(engine::encodeJpeg(bottom.data(), w, h, true, 90, fromBottom, error)) << error;
    EXPECT_EQ(fromTop, sdl);
    EXPECT_EQ(fromBottom, sdl);
    // Missing pixels must be refused. `fromTop` serves as the output again, so this comes after
    // its comparison.
    EXPECT_FALSE(engine::encodeJpeg(nullptr, w, h, false, 90, fromTop, error));
}
