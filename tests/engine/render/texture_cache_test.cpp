/*
 * Checks texture lookup by file name, both straight from the cache and through sprites. A readable
 * image gives its own size, and asking again gives the same Texture pointer. A missing image, or
 * one that declares a huge size, gives a usable placeholder and a log line instead of null.
 */
#include "engine/render/texture_cache.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/scene/sprite.hpp"
#include "tests/engine/scene_env.hpp"
#include "tests/fixtures/hostile_files.hpp"

namespace engine::test {
namespace {

using TextureCacheTest = SceneEnv;

TEST_F(TextureCacheTest, SizesComeFromTheImagesWithoutDecoding) {
    struct Case {
        const char* name;
        int w, h;
    };
    for (const Case& c :
         {Case{"fish_1.png", 150, 90}, Case{"Home.png", 100, 100}, Case{"Setting.png", 84, 84}}) {
        SCOPED_TRACE(c.name);
        const Texture* t = ctx().textures().get(c.name);
        EXPECT_EQ(t->width(), c.w);
        EXPECT_EQ(t->height(), c.h);
        EXPECT_FALSE(t->isPlaceholder());
        EXPECT_FALSE(t->path().empty());
        EXPECT_EQ(ctx().textures().get(c.name), t) << "loaded once";
    }
}

TEST_F(TextureCacheTest, MissingImageStandsAsPlaceholderLoggedOnce) {
    for (int i = 0; i < 3; ++i) {
        // The sprite takes the placeholder's 64 x 64 as its content size, so layout goes on
        // working without the picture.
        auto s = Sprite::create("no_such_picture.png");
        EXPECT_EQ(s->getContentSize(), Size(64, 64));
        ASSERT_NE(s->getTexture(), nullptr);
        EXPECT_TRUE(s->getTexture()->isPlaceholder());
    }
    EXPECT_EQ(log().count("missing image: no_such_picture.png"), 1u);
}

TEST_F(TextureCacheTest, ImagesDeclaringHugeSizesStandAsTheSmallPlaceholder) {
    const auto dir = std::filesystem::temp_directory_path() / ("tw_huge_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ctx().files().addSearchPath(dir.string(), true);
    // At four bytes a pixel, 20000 squared needs 1.6 billion bytes, which fits in 32 bits, while
    // 32768 squared needs exactly 2^32, which would wrap to zero.
    for (uint32_t side : {20000u, 32768u}) {
        const std::string name = "huge_" + std::to_string(side) + ".png";
        const tw_test::Bytes bytes = tw_test::pngHeaderOnly(side, side);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the cache opens the file.
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        const Texture* t = ctx().textures().get(name);
        EXPECT_TRUE(t->isPlaceholder()) << name;
        EXPECT_EQ(t->width(), TextureCache::kPlaceholderSize) << name;
        EXPECT_EQ(log().count("broken image: " + name + " (declares " + std::to_string(side) + "x"), 1u);
    }
    std::filesystem::remove_all(dir);
}

TEST_F(TextureCacheTest, ReplacingTheImageTakesTheNewSize) {
    auto s = Sprite::create("fish_1.png");
    EXPECT_EQ(s->getContentSize(), Size(150, 90));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // The content size must follow the new image, not stay at 150 x 90.
    s->setTexture("fish_3.png");
    EXPECT_EQ(s->getContentSize(), Size(150, 150));
    EXPECT_EQ(s->getImageName(), "fish_3.png");
}

}  // namespace
}  // namespace engine::test
