// The settings panel's Share on the real GLES2 path: an activity-like layer with
// a two-tone background and the panel over it, the row opened and Share tapped.
// The saved picture must show the activity without the row, while the window
// still shows the row. Every image is generated here, so the probes know each
// pixel: a background blue above, green below, and solid orange buttons.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/file_utils.hpp"
#include "engine/base/log.hpp"
#include "engine/core/background_work.hpp"
#include "engine/core/context.hpp"
#include "engine/core/director.hpp"
#include "engine/host/host_services.hpp"
#include "engine/image/image_codec.hpp"
#include "engine/image/pixel_image.hpp"
#include "engine/render/gl/gl_framebuffer.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/picture_writer.hpp"
#include "engine/scene/render_texture.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/sprite.hpp"
#include "game/app/globals.hpp"
#include "game/kit/layer_kit.hpp"
#include "game/kit/setting_pannel.hpp"
#include "tests/engine/render/gl/gl_fixture.hpp"
#include "tests/fixtures/disk_full.hpp"

using engine::Vec2;
using tw_test::Rgba;

namespace {

constexpr int kW = 1024;
constexpr int kH = 768;
// The top half is where the row sits; the bottom half tells a flipped picture.
constexpr Rgba kTop{30, 90, 200, 255};
constexpr Rgba kBottom{40, 170, 60, 255};
constexpr Rgba kButton{240, 120, 20, 255};

engine::PixelImage solid(int w, int h, Rgba c) {
    engine::PixelImage img{w, h, {}};
    img.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = uint8_t(c.r);
        img.rgba[i + 1] = uint8_t(c.g);
        img.rgba[i + 2] = uint8_t(c.b);
        img.rgba[i + 3] = uint8_t(c.a);
    }
    return img;
}

void writeArt(const std::string& dir) {
    engine::PixelImage bg = solid(kW, kH, kTop);
    for (int y = kH / 2; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = bg.at(x, y);
            p[0] = uint8_t(kBottom.r), p[1] = uint8_t(kBottom.g), p[2] = uint8_t(kBottom.b);
        }
    ASSERT_TRUE(engine::encodeImageFile(dir + "/share_bg.png", engine::ImageFormat::Png, bg));
    for (const char* name :
         {"Setting.png", "Level.png", "Sound.png", "Music_on.png", "Share.png", "Home.png"})
        ASSERT_TRUE(
            engine::encodeImageFile(dir + "/" + name, engine::ImageFormat::Png, solid(84, 84, kButton)))
            << name;
}

// An activity in miniature: a full-window background and the panel at z 100.
class ShareHost : public engine::Layer {
public:
    static std::unique_ptr<ShareHost> create() { return createLayer<ShareHost>(); }
    bool init() override {
        if (!Layer::init()) return false;
        auto bg = engine::Sprite::create("share_bg.png");
        bg->setPosition(kW / 2.f, kH / 2.f);
        background = addChild(std::move(bg));
        panel = addChild(SettingPannel::create(), 100);
        return true;
    }
    engine::Sprite* background = nullptr;
    SettingPannel* panel = nullptr;
};

class SharePicture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(tw_test::sharedGl(), nullptr);
        ASSERT_TRUE(tw_test::sharedGl()->makeCurrent());
        renderer_ = std::make_unique<engine::GlRenderer>();
        ASSERT_TRUE(renderer_->ok());
        window_ = std::make_unique<engine::GlFramebuffer>(kW, kH);
        ASSERT_TRUE(window_->valid());

        dir_ = std::filesystem::temp_directory_path() / ("tw_share_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "data");
        writeArt(dir_.string());
        if (HasFatalFailure()) return;

        // The globals outlive tests: this layout keeps the Setting button on screen.
        savedWide_ = isIphone5;
        isIphone5 = false;
        SoundOnOff = 0;
        MusicOnOff = 0;

        context_ = std::make_unique<engine::Context>();
        scope_ = std::make_unique<engine::ContextScope>(*context_);
        context_->log().setEcho(false);
        context_->files().setSearchPaths({dir_.string() + "/", std::string(TW_FIXTURE_DIR) + "/images/"});
        context_->files().setWritablePath((dir_ / "data").string() + "/");
        context_->setRenderDevice(renderer_.get());
        context_->director().setFrameSize({kW, kH});
        context_->director().setDesignResolutionSize({kW, kH});
        auto scene = engine::Scene::create();
        host_ = scene->addChild(ShareHost::create());
        context_->director().runWithScene(std::move(scene));
        context_->director().tick();
        ASSERT_NE(host_, nullptr);
        ASSERT_NE(host_->panel, nullptr);
    }
    void TearDown() override {
        // Scenes and cached textures go while the GL context still stands.
        scope_.reset();
        context_.reset();
        window_.reset();
        renderer_.reset();
        isIphone5 = savedWide_;
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Where an item of the panel's menu is, in window points (y up).
    Vec2 onScreen(const engine::MenuItemImage* item) const {
        return host_->panel->settingMenu->convertToWorldSpace(item->getPosition());
    }
    void tap(const engine::MenuItemImage* item) {
        const Vec2 v = context_->director().convertToView(onScreen(item));
        context_->director().dispatchTouches(engine::TouchPhase::Began, {engine::Touch{0, v, v, v}});
        context_->director().dispatchTouches(engine::TouchPhase::Ended, {engine::Touch{0, v, v, v}});
    }
    engine::PixelImage frame() {
        renderer_->beginFrame(window_->framebuffer(), kW, kH, {float(kW), float(kH)});
        context_->director().drawFrame(*renderer_);
        renderer_->endFrame();
        return renderer_->readPixels(window_->framebuffer(), kW, kH);
    }
    // The ticks after the tap (the first is the tap's own frame's), up to
    // the one that hands the picture on, each with its frame; the last
    // one's window.
    engine::PixelImage nextFrames(int ticks = engine::RenderTexture::kPictureTicks) {
        engine::PixelImage last;
        for (int i = 0; i < ticks; ++i) {
            context_->director().tick();
            last = frame();
        }
        return last;
    }
    // What the panel would save if it drew the whole picture at once, now.
    std::vector<char> savedAtOnce() {
        SettingPannel& panel = *host_->panel;
        auto canvas = engine::RenderTexture::create(kW, kH);
        canvas->begin();
        panel.settingMenu->setVisible(false);
        canvas->drawNode(*host_);
        panel.settingMenu->setVisible(true);
        canvas->end();
        if (!canvas->saveToFile("at_once.jpg", engine::ImageFormat::Jpeg)) return {};
        return fileBytes(dir_ / "data" / "at_once.jpg");
    }
    static std::vector<char> fileBytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string picturePath() const { return (dir_ / "data" / SettingPannel::kPictureName).string(); }

    std::unique_ptr<engine::GlRenderer> renderer_;
    std::unique_ptr<engine::GlFramebuffer> window_;
    std::unique_ptr<engine::Context> context_;
    std::unique_ptr<engine::ContextScope> scope_;
    std::filesystem::path dir_;
    ShareHost* host_ = nullptr;
    bool savedWide_ = false;
};

Rgba at(const engine::RgbaImage& img, Vec2 p) {
    const int x = static_cast<int>(p.x), y = img.height - 1 - static_cast<int>(p.y);
    const uint8_t* q = &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
    return {q[0], q[1], q[2], q[3]};
}
Rgba at(const engine::PixelImage& img, Vec2 p) {
    return tw_test::pixel(img, static_cast<int>(p.x), static_cast<int>(p.y));
}

TEST_F(SharePicture, SavedJpegShowsTheActivityWithoutTheRowThatTheWindowShows) {
    SettingPannel& panel = *host_->panel;
    bool fileAtCall = false;
    engine::RgbaImage picture;
    std::vector<char> bytesAtCall;
    int calls = 0;
    context_->host().registerService("ShowShareDailog", [&] {
        ++calls;
        fileAtCall = std::filesystem::exists(picturePath());
        // Complete when the host gets it, not merely created.
        engine::decodeImage(picturePath(), picture);
        std::ifstream in(picturePath(), std::ios::binary);
        bytesAtCall.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });

    tap(panel.settingButton);
    context_->director().advance(1.2);
    ASSERT_EQ(panel.isOpen, 1);
    tap(panel.shareItem);
    const engine::PixelImage screen = frame();
    // The first band drawn at the tick of the tap's frame, the others at the
    // next ticks, each read back at the tick after its own; encoded and
    // written on a worker thread: the host hears of it on the first tick
    // after the file is complete.
    EXPECT_EQ(calls, 0) << "not before the picture is written";
    nextFrames();
    context_->background().drain();
    context_->director().tick();

    ASSERT_EQ(calls, 1);
    EXPECT_TRUE(fileAtCall);
    {
        // The bytes the panel wrote when it saved on the frame itself: the
        // same canvas drawn the same way, saved before returning.
        const std::vector<char> atOnce = savedAtOnce();
        EXPECT_FALSE(atOnce.empty());
        EXPECT_TRUE(bytesAtCall == atOnce) << "the picture differs from the one saved at once";
    }
    ASSERT_EQ(picture.width, kW);
    ASSERT_EQ(picture.height, kH);
    {
        std::ifstream in(picturePath(), std::ios::binary);
        unsigned char magic[2] = {};
        in.read(reinterpret_cast<char*>(magic), 2);
        EXPECT_EQ(magic[0], 0xFF);
        EXPECT_EQ(magic[1], 0xD8) << "JPEG inside despite the .png name";
    }

    struct Probe {
        const char* name;
        const engine::MenuItemImage* item;
    };
    const Probe row[] = {{"setting", panel.settingButton},
                         {"level", panel.levelItem},
                         {"sound", panel.soundItem},
                         {"music", panel.musicItem},
                         {"share", panel.shareItem}};
    for (const Probe& p : row) {
        const Vec2 c = onScreen(p.item);
        SCOPED_TRACE(testing::Message() << p.name << " at " << c.x << "," << c.y);
        ASSERT_TRUE(c.x >= 0 && c.x < kW && c.y >= kH / 2 && c.y < kH) << "row left the top half";
        EXPECT_TRUE(tw_test::near(at(screen, c), kButton)) << "window";
        // JPEG smears colours slightly, so a wider margin than the window's.
        EXPECT_TRUE(tw_test::near(at(picture, c), kTop, 8)) << "picture";
    }
    // The bottom half stays at the bottom: the read-back is not upside down.
    for (const Vec2 p : {Vec2{100, 100}, Vec2{900, 200}}) {
        EXPECT_TRUE(tw_test::near(at(picture, p), kBottom, 8)) << p.x << "," << p.y;
        EXPECT_TRUE(tw_test::near(at(screen, p), kBottom)) << p.x << "," << p.y;
    }
    EXPECT_TRUE(tw_test::near(at(picture, {900, 600}), kTop, 8));
    EXPECT_TRUE(panel.settingMenu->isVisible());
}

// A picture the worker cannot write: no dialog, one line saying why, the
// picture shared last time kept whole (where there is one), and the game goes
// on with the row shown.
TEST_F(SharePicture, APictureThatCannotBeWrittenIsNotOffered) {
    SettingPannel& panel = *host_->panel;
    int calls = 0;
    context_->host().registerService("ShowShareDailog", [&] { ++calls; });
    // A folder under a plain file cannot exist, whoever runs the test.
    const std::filesystem::path blocker = dir_ / "a_file";
    std::ofstream(blocker) << "x";
    struct Case {
        const char* what;
        bool underAFile;
        bool diskFull;
    };
    for (const Case& c : {Case{"unwritable folder", true, false}, Case{"full disk", false, true}}) {
        SCOPED_TRACE(c.what);
        context_->files().setWritablePath(c.underAFile ? (blocker / "data").string() + "/"
                                                       : (dir_ / "data").string() + "/");
        std::filesystem::remove(picturePath());
        if (!c.underAFile) std::ofstream(picturePath()) << "the picture shared last time";
        tap(panel.settingButton);
        context_->director().advance(1.2);
        ASSERT_EQ(panel.isOpen, 1);
        context_->log().clear();
        {
            std::optional<tw_test::DiskFullAfter> full;
            if (c.diskFull) full.emplace(1024);
            tap(panel.shareItem);
            frame();
            nextFrames();
            context_->background().drain();
        }
        context_->director().advance(1.0);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(context_->log().count(SettingPannel::kPictureName), 1u);
        if (c.underAFile) {
            EXPECT_FALSE(std::filesystem::exists(picturePath())) << "no part of a picture left";
        } else {
            std::ifstream in(picturePath());
            std::string text;
            std::getline(in, text);
            EXPECT_EQ(text, "the picture shared last time");
        }
        EXPECT_TRUE(panel.settingMenu->isVisible());
        tap(panel.settingButton);
        context_->director().advance(1.2);
    }
}

// The picture is drawn a band at a tick from the tap's frame on, and read back
// a band at a time, from what was recorded at the tap: whatever happens once
// some bands are drawn and read, it is the picture of the moment of the tap,
// byte for byte.
TEST_F(SharePicture, ThePictureIsOfTheTapWhateverHappensBeforeItIsFinished) {
    SettingPannel& panel = *host_->panel;
    int calls = 0;
    context_->host().registerService("ShowShareDailog", [&] { ++calls; });
    tap(panel.settingButton);
    context_->director().advance(1.2);
    ASSERT_EQ(panel.isOpen, 1);
    // A canvas across the line between the halves, painted once.
    auto* canvas = host_->addChild(engine::RenderTexture::create(300, 200), 1);
    canvas->setPosition(kW / 2.f, kH / 2.f);
    auto stamp = engine::Sprite::create("Share.png");
    const auto paint = [&](Vec2 at, engine::Color3B tint) {
        stamp->setPosition(at);
        stamp->setColor(tint);
        canvas->drawNode(*stamp);
    };

    struct Case {
        const char* what;
        std::function<void()> between;
        int pictures;
    };
    const Case cases[] = {
        {"nothing", [] {}, 1},
        {"the background moves", [&] { host_->background->setPosition(kW / 2.f, kH / 2.f + 50.f); }, 1},
        // Over the upper part of the first stroke: in a band drawn later.
        {"the canvas is painted",
         [&] {
             paint({150, 130}, {40, 40, 160});
         },
         1},
        {"the canvas is cleared",
         [&] {
             canvas->clear({0, 0, 0, 0});
         },
         1},
        {"Share is tapped again",
         [&] {
             panel.shareItem->stopAllActions();
             tap(panel.shareItem);
         },
         2},
        {"the game goes to the background",
         [&] {
             context_->director().stopAnimation();
             EXPECT_EQ(context_->pictures().drawingsWaiting(), 0u) << "no frame may come to finish it";
             context_->director().startAnimation();
         },
         1},
        // Last: the activity and its canvas are gone.
        {"the activity leaves", [&] { host_->removeFromParent(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Painted again: a cleared canvas is not drawn at all.
        paint({150, 100}, {255, 255, 255});
        const std::vector<char> expected = savedAtOnce();
        ASSERT_FALSE(expected.empty());
        std::filesystem::remove(picturePath());
        calls = 0;
        panel.shareItem->stopAllActions();
        tap(panel.shareItem);
        frame();
        // Two bands drawn, the first read back.
        nextFrames(2);
        c.between();
        nextFrames();
        context_->background().drain();
        context_->director().tick();
        EXPECT_EQ(calls, c.pictures);
        EXPECT_TRUE(fileBytes(picturePath()) == expected) << "not the picture of the tap";
    }
}

}  // namespace
