/*
 * Runs a colouring page: fingers paint with a brush sprite stamped into a render texture that sits
 * among the page art. init builds the layers, the buttons and the scrolling pencil list, and the
 * other methods rely on the pointers it stores. Moves go through paintSegment, while a lifted
 * finger is tested against the buttons, which swap the picture, clear the paint or change the
 * brush. Pencil taps arrive separately through scrollTouchHandler. The tool in use has no variable
 * of its own: it is the brush's colour, scale and blend function together.
 */
#include "game/activities/colouring/playarea.hpp"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/audio/audio_engine.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/core/context.hpp"
#include "engine/core/director.hpp"
#include "game/app/globals.hpp"
#include "game/app/layout.hpp"
#include "game/kit/layer_kit.hpp"
#include "game/kit/setting_pannel.hpp"
#include "game/kit/ve_scroll_view.hpp"

using engine::Vec2;
namespace act = engine::act;

namespace {

constexpr const char* kButtonSound = "Button_Effect.mp3";
constexpr int kButtonZ = 10;
// Far above kButtonZ, so the panel covers the buttons.
constexpr int kSettingPanelZ = 1000;

engine::AudioEngine& audio() {
    return engine::context().audio();
}

// Picture numbers start at 1. The buffer holds any int: 14 characters before the number, at most
// 11 for it, 4 for the extension and the terminator make 30.
std::string pictureName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "colorBook_IMG_%d.png", index);
    return name;
}

}  // namespace

Playarea::Playarea() = default;
Playarea::~Playarea() = default;

std::unique_ptr<engine::Scene> Playarea::scene() {
    return sceneWith<Playarea>();
}

std::unique_ptr<Playarea> Playarea::create() {
    return createLayer<Playarea>();
}

bool Playarea::init() {
    if (!Layer::init()) return false;
    pictureIndex = 1;
    setKeypadEnabled(true);
    setTouchEnabled(true);

    winSize = engine::context().director().getWinSize();
    // The art scales divide by the landscape frame whatever the orientation.
    widthScale = winSize.width / 1024.f;
    heightScale = winSize.height / 768.f;

    audio().playEffect("DrwingViewVocal.mp3");

    const float px = POSX();
    const float py = POSY();
    // Moves the side panels and their controls outward, subtracted on the left and added on the
    // right.
    const float offset = static_cast<float>(iphoneX);
    // The layer takes ownership of the sprite; the returned pointer is for later access and must
    // not be deleted.
    auto art = [this](const std::string& image, Vec2 at, int z = 0) {
        auto sprite = engine::Sprite::create(image);
        sprite->setPosition(at);
        sprite->setScale(widthScale, heightScale);
        return addChild(std::move(sprite), z);
    };
    const Vec2 centre(winSize.width / 2.f, winSize.height / 2.f);

    pageBox = art("colorbook_box.png", designPoint(518.97f, 396.89f));
    auto paint =
        engine::RenderTexture::create(static_cast<int>(winSize.width), static_cast<int>(winSize.height));
    // Window-sized and centred, the canvas shares the layer's coordinates, so touch points can be
    // used as brush positions without an offset.
    paint->setPosition(centre);
    // Added after the page box but before the frame, panels and picture, which keeps the paint
    // beneath those.
    canvas = addChild(std::move(paint));
    bookFrame = art("color_book_bg.png", designPoint(512.f, 384.f));
    leftPanel = art("penal_left.png", {62.743507f * px - offset, 399.88855f * py});
    rightPanel = art("penal_right.png", {960.f * px + offset, 399.88855f * py});
    picture = art(pictureName(pictureIndex), centre);

    // Not added to the layer: the brush becomes visible through the stamps paintSegment draws. It
    // starts out red.
    brush = engine::Sprite::create("Brush_1.png");
    brush->setColor({255, 0, 0});

    const float buttonX = 70.687775f * px - offset;
    sizeButtons[0] = art("Resize_Brush_1.png", {buttonX, 254.222931f * py}, kButtonZ);
    sizeButtons[1] = art("Resize_Brush_2.png", {buttonX, 341.042419f * py}, kButtonZ);
    sizeButtons[2] = art("Resize_Brush_3.png", {buttonX, 429.88855f * py}, kButtonZ);
    eraserButton = art("Eraser_Button.png", {buttonX, 518.73465f * py}, kButtonZ);
    resetButton = art("Reset_Button.png", {buttonX, 607.58075f * py}, kButtonZ);
    pictureButton = art("chang_img.png", {67.769478f * px - offset, 165.376816f * py}, kButtonZ);

    auto list = VEScrollView::create();
    list->setPosition(980.f * px + offset, 400.f * py);
    list->setViewSize({150.f * px + offset, 560.f * py});
    list->scrollType = VEScrollView::kVertical;
    list->clickTarget = this;
    list->clickHandler = static_cast<VEScrollView::ClickHandler>(&Playarea::scrollTouchHandler);
    // Taken before the list is moved into the layer, because buildPalette fills the list through
    // this pointer.
    pencilList = list.get();
    buildPalette();
    addChild(std::move(list));

    if (auto panel = SettingPannel::create()) settingPanel = addChild(std::move(panel), kSettingPanelZ);

    if (isIphone5) {
        // Squeezed toward the middle; the page and frame are stretched back.
        setScaleX(0.85f);
        // Replaces the widthScale set by art; with the layer at 0.85 the net horizontal scale is
        // 0.85 x 1.25 = 1.0625.
        bookFrame->setScaleX(1.25f);
        pageBox->setScaleX(1.25f);
    }
    return true;
}

// The list ends up owning the pencils, while the vector keeps plain pointers in the same order.
// Entry i carries tag kFirstPencilTag + i, which scrollTouchHandler relies on to get from a tapped
// cell back to its index.
void Playarea::buildPalette() {
    pencils.clear();
    pencils.reserve(kPencilCount);
    std::vector<std::unique_ptr<engine::Node>> cells;
    cells.reserve(kPencilCount);
    for (int i = 0; i < kPencilCount; ++i) {
        auto pencil = engine::Sprite::create("Pencil2.png");
        pencil->setTag(kFirstPencilTag + i);
        // Three draws in this order; mod 255 keeps every component below 255.
        const uint32_t r = engine::random();
        const uint32_t g = engine::random();
        const uint32_t b = engine::random();
        pencil->setColor(
            {static_cast<uint8_t>(r % 255), static_cast<uint8_t>(g % 255), static_cast<uint8_t>(b % 255)});
        auto overlay = engine::Sprite::create("Pencil1.png");
        const engine::Size s = pencil->getContentSize();
        overlay->setPosition(s.width / 2.f, s.height / 2.f);
        pencil->addChild(std::move(overlay));
        // The pointer has to be stored before the next line moves the pencil away.
        pencils.push_back(pencil.get());
        cells.push_back(std::move(pencil));
    }
    pencilList->addCells(std::move(cells));
}

// Every finger paints its own stroke; only the pencil list's scrolling
// belongs to one finger (the list keeps that itself).
void Playarea::onTouchesBegan(const std::vector<engine::Touch>& touches) {
    // Only remembered: a touch that never moves paints nothing.
    for (const engine::Touch& touch : touches) touchPoint = touchToNode(*this, touch);
}

// With several touches in one event touchPoint ends up at the last one, so the strokes use each
// touch's own two points instead.
void Playarea::onTouchesMoved(const std::vector<engine::Touch>& touches) {
    const engine::Director& director = engine::context().director();
    for (const engine::Touch& touch : touches) {
        touchPoint = touchToNode(*this, touch);
        isScrool = true;
        // From this touch's own previous point: two fingers make two lines.
        const Vec2 current = convertToNodeSpace(director.convertToGL(touch.location));
        const Vec2 previous = convertToNodeSpace(director.convertToGL(touch.previousLocation));
        paintSegment(current, previous);
    }
}

// Stamps the brush about one unit apart, with whatever colour, scale and blend function it has
// now. For d = 2.5 the stamps fall 0, 1 and 2 units back from the current point.
void Playarea::paintSegment(Vec2 current, Vec2 previous) {
    canvas->begin();
    const float d = current.distance(previous);
    // A zero length would make the loop divide by zero, so one stamp is drawn instead.
    if (d == 0.f) {
        brush->setPosition(current);
        canvas->drawNode(*brush);
    } else {
        // Walking back from the current point leaves the previous one (stamped
        // by the event before) out unless d is whole, so strokes have no gaps
        // and no doubled stamps.
        const Vec2 back = previous - current;
        for (int i = 0; static_cast<float>(i) <= d; ++i) {
            brush->setPosition(current + back * (static_cast<float>(i) / d));
            canvas->drawNode(*brush);
        }
    }
    canvas->end();
}

void Playarea::pulse(engine::Sprite& button) {
    // One uniform scale, the mean of the two art scales: 1 and 0.75 give 0.875, and 0.7 for the
    // smaller value.
    const float s = (widthScale + heightScale) / 2.f;
    button.runAction(pressPulse(0.8f * s, s));
}

// Also ends erasing, since the blend function returns to painting; the colour stays as it was.
void Playarea::pickBrushSize(engine::Sprite& button, float scale) {
    pulse(button);
    audio().playEffect(kButtonSound);
    brush->setBlendFunc(engine::BlendFunc::premultiplied());
    // Absolute: the stroke width is the brush image's, not the layout's.
    brush->setScale(scale);
}

void Playarea::onTouchesEnded(const std::vector<engine::Touch>& touches) {
    for (const engine::Touch& touch : touches) touchEnded(touch);
}

void Playarea::touchEnded(const engine::Touch& touch) {
    touchPoint = touchToNode(*this, touch);
    engine::logDebug("x=%f y=%f", touchPoint.x, touchPoint.y);
    isScrool = false;

    // Buttons fire where the touch ends, wherever it began; they do not overlap.
    if (pictureButton->boundingBox().containsPoint(touchPoint)) {
        audio().playEffect(kButtonSound);
        pulse(*pictureButton);
        // Cleared to transparent, so paint from the old picture does not show over the next one.
        canvas->clear({0.f, 0.f, 0.f, 0.f});
        // Wraps after the last picture: kPictureCount is followed by 1.
        if (++pictureIndex == kPictureCount + 1) pictureIndex = 1;
        picture->setTexture(pictureName(pictureIndex));
    }
    if (sizeButtons[0]->boundingBox().containsPoint(touchPoint)) pickBrushSize(*sizeButtons[0], 0.5f);
    if (sizeButtons[1]->boundingBox().containsPoint(touchPoint)) pickBrushSize(*sizeButtons[1], 0.75f);
    if (sizeButtons[2]->boundingBox().containsPoint(touchPoint)) pickBrushSize(*sizeButtons[2], 1.0f);
    if (eraserButton->boundingBox().containsPoint(touchPoint)) {
        pulse(*eraserButton);
        audio().playEffect(kButtonSound);
        // The stamps now remove paint. The brush keeps its colour, so choosing a size afterwards
        // paints in the previous one.
        brush->setBlendFunc(engine::BlendFunc::erase());
        brush->setScale(1.0f);
    }
    if (resetButton->boundingBox().containsPoint(touchPoint)) {
        pulse(*resetButton);
        audio().playEffect(kButtonSound);
        canvas->clear({0.f, 0.f, 0.f, 0.f});
    }
}

void Playarea::scrollTouchHandler(engine::Node* cell) {
    // A null cell gets the no-tag value and is left to the range check below.
    const int n = cell ? cell->getTag() : engine::Node::kNoTag;
    const int index = n - kFirstPencilTag;
    if (index < 0 || index >= static_cast<int>(pencils.size())) {
        engine::log("scrollTouchHandler: not a pencil (tag %d)", n);
        return;
    }
    std::printf("scrollTouchHandler %d\n", n - 10000);
    std::fflush(stdout);
    audio().playEffect(kButtonSound);
    // A stopped pulse can leave its pencil anywhere between 0.9 and 1, hence the reset to full
    // size before the new pick starts.
    for (engine::Sprite* pencil : pencils) {
        pencil->stopAllActions();
        pencil->setScale(1.f);
    }
    engine::Sprite* picked = pencils[static_cast<size_t>(index)];
    // A pencil always paints, also right after the eraser; the size stays.
    brush->setColor(picked->getColor());
    brush->setBlendFunc(engine::BlendFunc::premultiplied());
    picked->stopAllActions();
    // Marks the chosen pencil with a 0.6 s pulse that runs until the next valid pick stops it.
    picked->runAction(act::repeatForever(act::sequence(act::scaleTo(0.3f, 0.9f), act::scaleTo(0.3f, 1.0f))));
}

void Playarea::onBackKey() {
    activityBackKey(*this);
}
