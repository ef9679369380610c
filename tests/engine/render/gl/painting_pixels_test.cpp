// Painting in the colouring book as the player sees it: the whole scene drawn by
// the GLES2 renderer into an offscreen window and probed. The page, frame,
// drawing and brush are generated here, so the probes know every pixel:
// a white page, a drawing that is transparent but for one black band, and a
// hard-edged white disc of radius 20 as the brush.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/assets/file_utils.hpp"
#include "engine/base/log.hpp"
#include "engine/core/context.hpp"
#include "engine/core/director.hpp"
#include "engine/host/headless/headless_gl_context.hpp"
#include "engine/image/pixel_image.hpp"
#include "engine/render/gl/gl_framebuffer.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/scene/scene.hpp"
#include "game/activities/colouring/playarea.hpp"
#include "game/app/globals.hpp"
#include "game/kit/ve_scroll_view.hpp"

using engine::Vec2;

namespace {

constexpr int kW = 1024;
constexpr int kH = 768;
// The drawing's black band, in the book's space (the drawing is centred).
constexpr float kBandLeft = 502.f;
// The drawing is 720 wide and centred on x 512, so its left edge is at 152; columns 350 to 369 of
// the image then cover 152 + 350 = 502 up to 152 + 370 = 522.
constexpr float kBandRight = 522.f;

engine::PixelImage solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    engine::PixelImage img{w, h, {}};
    // Widened before multiplying, so the byte count is worked out in size_t rather than int.
    img.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = r;
        img.rgba[i + 1] = g;
        img.rgba[i + 2] = b;
        img.rgba[i + 3] = a;
    }
    return img;
}

void writeArt(const std::string& dir) {
    // The fatal assertion returns from this lambda only: a failed save is reported under its file
    // name and the images after it are still written.
    auto save = [&dir](const char* name, const engine::PixelImage& img) {
        ASSERT_TRUE(engine::encodeImageFile(dir + "/" + name, engine::ImageFormat::Png, img)) << name;
    };
    save("colorbook_box.png", solid(780, 670, 255, 255, 255, 255));
    save("color_book_bg.png", solid(1024, 768, 0, 0, 0, 0));
    save("penal_left.png", solid(150, 620, 0, 0, 0, 0));
    save("penal_right.png", solid(150, 620, 0, 0, 0, 0));
    engine::PixelImage drawing = solid(720, 600, 0, 0, 0, 0);
    for (int y = 0; y < 600; ++y)
        for (int x = 350; x < 370; ++x) {
            uint8_t* p = drawing.at(x, y);
            // The colour bytes are zero already, so setting alpha alone gives opaque black.
            p[3] = 255;
        }
    // All ten drawings are the same picture, so the band is where the probes expect it whichever
    // one is showing.
    for (int i = 1; i <= 10; ++i) save(("colorBook_IMG_" + std::to_string(i) + ".png").c_str(), drawing);
    engine::PixelImage brush = solid(40, 40, 255, 255, 255, 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // Measured from pixel centres to the middle of the 40x40 image: pixel (39, 20) is at
            // 19.5 and 0.5, 380.5 in squares, and is inside; the corner (0, 0) gives 760.5 and
            // stays transparent.
            const float dx = x + 0.5f - 20.f, dy = y + 0.5f - 20.f;
            if (dx * dx + dy * dy <= 400.f) brush.at(x, y)[3] = 255;
        }
    save("Brush_1.png", brush);
}

class PaintingPixels : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        gl_ = engine::HeadlessGlContext::create(error);
        // A skip leaves SetUp here with art_ still empty and the other pointers null; TearDown
        // runs all the same and has to cope with that.
        if (!gl_) GTEST_SKIP() << "no headless GLES2: " << error;
        renderer_ = std::make_unique<engine::GlRenderer>();
        ASSERT_TRUE(renderer_->ok());
        window_ = std::make_unique<engine::GlFramebuffer>(kW, kH);
        ASSERT_TRUE(window_->valid());

        // The process id in the name keeps test processes running at the same time out of each
        // other's folder.
        art_ = (std::filesystem::temp_directory_path() / ("tw_paint_" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(art_);
        writeArt(art_);

        context_ = std::make_unique<engine::Context>();
        scope_ = std::make_unique<engine::ContextScope>(*context_);
        context_->log().setEcho(false);
        context_->files().addSearchPath(art_);
        context_->files().addSearchPath(std::string(TW_FIXTURE_DIR) + "/images");
        context_->setRenderDevice(renderer_.get());
        // Frame and design sizes both equal the window, so one world unit is one pixel and probe()
        // can use world coordinates as pixel indices.
        context_->director().setFrameSize({kW, kH});
        context_->director().setDesignResolutionSize({kW, kH});
        // These are globals, not part of the context, so they are set before the scene is built.
        isIphone5 = true;
        iphoneX = 100;
        context_->director().runWithScene(Playarea::scene());
        context_->director().tick();
        book_ = dynamic_cast<Playarea*>(context_->director().getRunningScene()->getChildren().at(0));
        ASSERT_NE(book_, nullptr);
    }
    // The context goes before the renderer, as it holds a pointer to it, and the GL context goes
    // last, because GL objects can only be released while it exists.
    void TearDown() override {
        scope_.reset();
        context_.reset();
        window_.reset();
        renderer_.reset();
        gl_.reset();
        if (!art_.empty()) std::filesystem::remove_all(art_);
    }

    // A point of the book's space as a touch in view coordinates.
    Vec2 view(Vec2 bookPoint) const {
        const Vec2 gl = book_->convertToWorldSpace(bookPoint);
        return context_->director().convertToView(gl);
    }
    // Keeps the touch history between calls. A stroke from A to B sends Began with A as current,
    // previous and start, then Moved with B, previous A, start A, then Ended with B, previous B,
    // start A.
    void send(engine::TouchPhase phase, Vec2 bookPoint) {
        const Vec2 v = view(bookPoint);
        if (phase == engine::TouchPhase::Began) start_ = last_ = v;
        context_->director().dispatchTouches(phase, {engine::Touch{0, v, last_, start_}});
        last_ = v;
    }
    void stroke(Vec2 from, Vec2 to) {
        send(engine::TouchPhase::Began, from);
        send(engine::TouchPhase::Moved, to);
        send(engine::TouchPhase::Ended, to);
        context_->director().tick();
    }
    // Unlike a tap, a dab still sends a Moved, of zero length, so it takes the same path as a
    // stroke and leaves a single brush shape.
    void dab(Vec2 at) { stroke(at, at); }
    void tap(Vec2 at) {
        send(engine::TouchPhase::Began, at);
        send(engine::TouchPhase::Ended, at);
        context_->director().tick();
    }

    // Draws without ticking and replaces frame_; probe() reads that copy, so call this again after
    // any change before probing.
    void render() {
        renderer_->beginFrame(window_->framebuffer(), kW, kH,
                              {static_cast<float>(kW), static_cast<float>(kH)});
        context_->director().drawFrame(*renderer_);
        renderer_->endFrame();
        frame_ = renderer_->readPixels(window_->framebuffer(), kW, kH);
    }
    // The colour on screen at a point of the book's space.
    engine::Color3B probe(Vec2 bookPoint) const {
        const Vec2 s = book_->convertToWorldSpace(bookPoint);
        // World y runs up while the rows run down from the top: y 384 is row 768 - 1 - 384 = 383.
        // The point must lie inside the window, as nothing here checks it.
        const uint8_t* p = frame_.at(static_cast<int>(s.x), kH - 1 - static_cast<int>(s.y));
        return {p[0], p[1], p[2]};
    }

    // Declared so that the implicit destruction, in reverse order, matches the order in TearDown.
    std::unique_ptr<engine::HeadlessGlContext> gl_;
    std::unique_ptr<engine::GlRenderer> renderer_;
    std::unique_ptr<engine::GlFramebuffer> window_;
    std::unique_ptr<engine::Context> context_;
    std::unique_ptr<engine::ContextScope> scope_;
    std::string art_;
    Playarea* book_ = nullptr;
    engine::PixelImage frame_;
    Vec2 start_, last_;
};

constexpr engine::Color3B kWhite{255, 255, 255};
constexpr engine::Color3B kRed{255, 0, 0};
constexpr engine::Color3B kBlack{0, 0, 0};

::testing::AssertionResult near(engine::Color3B got, engine::Color3B want, int tolerance = 3) {
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    // The unary plus promotes each channel to int, so it prints as a number and not as a
    // character.
    return ::testing::AssertionFailure() << "got (" << +got.r << "," << +got.g << "," << +got.b << ") want ("
                                         << +want.r << "," << +want.g << "," << +want.b << ")";
}

}  // namespace

TEST_F(PaintingPixels, PaintShowsThroughTheDrawingButNeverOverItsOutlines) {
    render();
    EXPECT_TRUE(near(probe({450, 384}), kWhite));
    EXPECT_TRUE(near(probe({512, 384}), kBlack));
    stroke({420, 384}, {620, 384});
    render();
    EXPECT_TRUE(near(probe({450, 384}), kRed));
    // 11 above the stroke's centre line, inside the brush's radius of 20; the last probe, at y
    // 430, is 46 above it and stays unpainted.
    EXPECT_TRUE(near(probe({580, 395}), kRed));
    EXPECT_TRUE(near(probe({(kBandLeft + kBandRight) / 2, 384}), kBlack));
    EXPECT_TRUE(near(probe({450, 430}), kWhite));
}

TEST_F(PaintingPixels, TheEraserCutsTheBrushShapeAndAPencilThenPaintsAtTheSameScale) {
    stroke({360, 384}, {480, 384});  // red, 40 high, x 340..500
    tap(book_->eraserButton->getPosition());
    // Shows that the tap reached the button, so a wrong pixel further down points at the erasing
    // itself.
    ASSERT_EQ(book_->brush->getBlendFunc(), engine::BlendFunc::erase());
    dab({420, 384});
    render();
    // The disc of radius 20 is cut; around it the paint stays.
    EXPECT_TRUE(near(probe({420, 384}), kWhite));
    EXPECT_TRUE(near(probe({432, 396}), kWhite));  // 17 from the centre
    EXPECT_TRUE(near(probe({420, 401}), kWhite));
    EXPECT_TRUE(near(probe({445, 384}), kRed));
    EXPECT_TRUE(near(probe({395, 384}), kRed));
    EXPECT_TRUE(near(probe({437, 401}), kRed));  // 24 from the centre, still in the stroke

    // Pick the first pencil by a tap near the list's left edge.
    const engine::Node* pencil = book_->pencils[0];
    // The pencil's position is in its parent's space, so it goes through world space to reach the
    // book's space that tap() expects.
    const Vec2 onPencil =
        book_->convertToNodeSpace(pencil->getParent()->convertToWorldSpace(pencil->getPosition()));
    tap({1030.f, onPencil.y});
    const engine::Color3B colour = book_->pencils[0]->getColor();
    ASSERT_EQ(book_->brush->getColor(), colour);
    dab({420, 384});
    render();
    EXPECT_TRUE(near(probe({420, 384}), colour));
    EXPECT_TRUE(near(probe({432, 396}), colour));
    // 25 from the centre: the pencil's disc is no wider than the eraser's, so the first stroke
    // still shows here.
    EXPECT_TRUE(near(probe({445, 384}), kRed));
}

TEST_F(PaintingPixels, ResetAndTheNextDrawingClearTheCanvas) {
    struct Case {
        const char* name;
        // A plain function pointer, which the lambdas below convert to because they capture
        // nothing; the button's position is read only when the tap is due.
        Vec2 (*button)(const Playarea&);
    };
    for (const Case& c :
         {Case{"reset", [](const Playarea& b) { return b.resetButton->getPosition(); }},
          Case{"next drawing", [](const Playarea& b) { return b.pictureButton->getPosition(); }}}) {
        SCOPED_TRACE(c.name);
        stroke({300, 300}, {400, 300});
        render();
        // Without paint here first, the white expected after the tap would prove nothing. The
        // second case also relies on it, since it starts on the canvas the first one cleared.
        ASSERT_TRUE(near(probe({350, 300}), kRed));
        tap(c.button(*book_));
        render();
        EXPECT_TRUE(near(probe({350, 300}), kWhite));
        // The band belongs to the drawing and not to the canvas, so clearing leaves it in place.
        EXPECT_TRUE(near(probe({512, 300}), kBlack));
    }
}

TEST_F(PaintingPixels, TheSmallestBrushPaintsAQuarterOfTheArea) {
    tap(book_->sizeButtons[0]->getPosition());
    dab({300, 300});
    render();
    EXPECT_TRUE(near(probe({300, 300}), kRed));
    EXPECT_TRUE(near(probe({308, 300}), kRed));
    // 14 from the centre, which the full-size brush of radius 20 would have painted; half the
    // radius gives a quarter of the area.
    EXPECT_TRUE(near(probe({314, 300}), kWhite));  // radius 10 at scale 0.5
}
