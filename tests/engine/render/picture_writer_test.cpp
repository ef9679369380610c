// Pictures written off the engine's thread: they land whole, in any order the
// workers manage, and whoever asked hears back on poll, in the order asked.
#include "engine/render/picture_writer.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/background_work.hpp"
#include "engine/image/image_codec.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> fileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PictureWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tw_pictures_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

TEST(BackgroundWork, TasksRunAwayFromThePosterAndDrainWaitsForThemAll) {
    std::atomic<int> ran{0};
    std::atomic<bool> elsewhere{false};
    const auto self = std::this_thread::get_id();
    {
        engine::BackgroundWork work(2);
        for (int i = 0; i < 20; ++i)
            work.post([&] {
                if (std::this_thread::get_id() != self) elsewhere = true;
                ++ran;
            });
        work.drain();
        EXPECT_EQ(ran, 20);
        EXPECT_TRUE(elsewhere);
        for (int i = 0; i < 5; ++i) work.post([&] { ++ran; });
    }
    EXPECT_EQ(ran, 25) << "the end waits for what was posted";
    // No threads to be had: each task runs where it is posted.
    engine::BackgroundWork none(0);
    none.post([&] { ++ran; });
    EXPECT_EQ(ran, 26);
}

TEST_F(PictureWriterTest, WritesAnswerOnPollInTheOrderAskedOnceTheFileIsWhole) {
    engine::BackgroundWork work;
    engine::PictureWriter writer(work);
    // A picture as the device reads it back: its rows from the bottom.
    const int w = 64, h = 48;
    std::vector<uint8_t> top(size_t(w) * h * 4), bottomUp(top.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &top[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x * 4), p[1] = uint8_t(y * 5), p[2] = uint8_t(x ^ y), p[3] = 255;
        }
    for (int y = 0; y < h; ++y)
        std::copy_n(&top[size_t(y) * w * 4], w * 4, &bottomUp[size_t(h - 1 - y) * w * 4]);

    std::vector<std::string> heard;
    const auto ask = [&](const fs::path& path, engine::ImageFormat format) {
        writer.write(path.string(), format, bottomUp, w, h, true,
                     [&heard, path](bool ok, const std::string&) {
                         heard.push_back(path.filename().string() + (ok ? " ok" : " failed"));
                         // Whoever hears it finds it complete.
                         if (ok) {
                             EXPECT_TRUE(fs::exists(path));
                         }
                     });
    };
    ask(dir_ / "a.jpg", engine::ImageFormat::Jpeg);
    ask(dir_ / "missing" / "b.jpg", engine::ImageFormat::Jpeg);
    ask(dir_ / "c.png", engine::ImageFormat::Png);
    EXPECT_TRUE(heard.empty()) << "nothing is heard before a poll";
    EXPECT_EQ(writer.pending(), 3u);
    writer.finishAll();
    EXPECT_EQ(heard, (std::vector<std::string>{"a.jpg ok", "b.jpg failed", "c.png ok"}));
    EXPECT_EQ(writer.pending(), 0u);

    // The bytes of the picture as the rows stand the right way up.
    std::vector<uint8_t> jpeg;
    std::string error;
    ASSERT_TRUE(engine::encodeImage(jpeg, top.data(), w, h, engine::ImageFormat::Jpeg, false, 90, error));
    EXPECT_EQ(fileBytes(dir_ / "a.jpg"), jpeg);
    engine::RgbaImage png;
    ASSERT_TRUE(engine::decodeImage((dir_ / "c.png").string(), png));
    EXPECT_EQ(png.pixels, top);
    // The buffer a finished write gave back serves the next read.
    EXPECT_GE(writer.buffer(top.size()).capacity(), top.size());
}

}  // namespace
