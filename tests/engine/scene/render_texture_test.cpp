/*
 * Uses a render texture as a canvas: it stamps sprites onto it, saves it as a picture and draws it
 * as a node. Stamps go between begin() and end(), and a recording kept by the canvas lets the
 * tests read them back.
 */
#include "engine/scene/render_texture.hpp"

#include <unistd.h>

#include <filesystem>

#include "engine/image/image_codec.hpp"
#include "engine/scene/sprite.hpp"
#include "tests/engine/scene_env.hpp"

namespace engine::test {
namespace {

class RenderTextureTest : public SceneEnv {
protected:
    RenderTextureTest() {
        // The process id and test name give each test its own folder, removed again by the
        // destructor.
        dir_ = std::filesystem::temp_directory_path() /
               ("tw_rt_" + std::to_string(::getpid()) + "_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_);
    }
    ~RenderTextureTest() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(RenderTextureTest, StandInRecordsEveryStampBetweenBeginAndEnd) {
    auto canvas = RenderTexture::create(400, 300);
    ASSERT_NE(canvas->recording(), nullptr);
    EXPECT_EQ(canvas->getContentSize(), Size(400, 300));
    auto brush = Sprite::create("Brush_1.png");
    brush->setBlendFunc(BlendFunc::erase());
    canvas->begin();
    // The stamps land at x = 10, 30, 50, 70 and 90, so the one at index 2 is at 50. One brush
    // serves for all five, so each record must keep the position of its own moment.
    for (int i = 0; i < 5; ++i) {
        brush->setPosition(10.f + float(i) * 20.f, 50.f);
        canvas->drawNode(*brush);
    }
    canvas->end();
    const auto& draws = canvas->recording()->draws();
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_EQ(canvas->recording()->beginCount(), 1);
    EXPECT_EQ(draws[2].centre, Vec2(50, 50)) << "the stamp's own position, canvas points";
    EXPECT_EQ(draws[2].blend, BlendFunc::erase());
    canvas->clear({0, 0, 0, 0});
    EXPECT_EQ(canvas->recording()->drawsSinceClear(), 0u);
}

TEST_F(RenderTextureTest, SavesAPictureOfItsSizeIntoTheWritableFolder) {
    ctx().files().setWritablePath(dir_.string());
    auto canvas = RenderTexture::create(64, 48);
    // The format is passed apart from the name, so the Jpeg round also uses a .png name. The
    // second round saves over the first.
    for (ImageFormat f : {ImageFormat::Jpeg, ImageFormat::Png}) {
        ASSERT_TRUE(canvas->saveToFile("Image_Save.png", f));
        RgbaImage img;
        ASSERT_TRUE(decodeImage((dir_ / "Image_Save.png").string(), img));
        EXPECT_EQ(img.width, 64);
        EXPECT_EQ(img.height, 48);
    }
}

TEST_F(RenderTextureTest, UnwritableFolderFailsWithOneLogLine) {
    for (const std::string& folder : {(dir_ / "no" / "such" / "folder").string(), std::string()}) {
        SCOPED_TRACE(folder);
        // Cleared per folder, so the counts below cover this attempt alone.
        log().clear();
        ctx().files().setWritablePath(folder);
        auto canvas = RenderTexture::create(32, 32);
        EXPECT_FALSE(canvas->saveToFile("Image_Save.png", ImageFormat::Jpeg));
        EXPECT_EQ(log().count("could not save picture to"), 1u);
        // The whole log holds that single line, so no other layer may report the same failure
        // again.
        EXPECT_EQ(log().lines().size(), 1u);
    }
}

TEST_F(RenderTextureTest, ShowsItsCanvasCentredOnItsPosition) {
    auto canvas = RenderTexture::create(200, 100);
    canvas->setPosition(512, 384);
    CapturingSink sink;
    canvas->visit(sink, AffineTransform::identity());
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.calls[0].texture, canvas->target().texture());
    // The lower left corner: 512 - 200 / 2 = 412 and 384 - 100 / 2 = 334.
    EXPECT_EQ(sink.calls[0].vertices[0].pos, Vec2(412, 334));
    EXPECT_EQ(sink.calls[0].vertices[0].uv, Vec2(0, 0)) << "canvas pixels run bottom-up";
}

}  // namespace
}  // namespace engine::test
