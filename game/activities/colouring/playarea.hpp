#pragma once
// The colouring book: a line drawing over a canvas the child paints on with a
// brush picked from a scrolling pencil palette. The drawing and the frame lie
// above the paint, so outlines always stay on top.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/touch.hpp"
#include "engine/scene/layer.hpp"
// render_texture.hpp needs the full Texture.
#include "engine/render/texture.hpp"
#include "engine/scene/render_texture.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/sprite.hpp"

class VEScrollView;
class SettingPannel;

class Playarea : public engine::Layer {
public:
    static constexpr int kPencilCount = 99;
    // Pencil i carries the tag kFirstPencilTag + i.
    static constexpr int kFirstPencilTag = 10001;
    static constexpr int kPictureCount = 10;

    Playarea();
    ~Playarea() override;

    static std::unique_ptr<engine::Scene> scene();
    static std::unique_ptr<Playarea> create();

    bool init() override;

    void onTouchesBegan(const std::vector<engine::Touch>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch>& touches) override;
    void onBackKey() override;

    // The pencil list's click handler: picks the cell's colour.
    void scrollTouchHandler(engine::Node* cell);
    // Stamps the brush into the canvas from `current` back to `previous`
    // (canvas points), one stamp per point of length, between one begin and end.
    void paintSegment(engine::Vec2 current, engine::Vec2 previous);

    engine::Size winSize;
    engine::Vec2 touchPoint;
    float widthScale = 0.f;
    float heightScale = 0.f;
    int pictureIndex = 0;
    engine::Sprite* pageBox = nullptr;
    engine::RenderTexture* canvas = nullptr;
    engine::Sprite* bookFrame = nullptr;
    engine::Sprite* leftPanel = nullptr;
    engine::Sprite* rightPanel = nullptr;
    engine::Sprite* picture = nullptr;
    // Never in the scene: copies of it are stamped into the canvas.
    std::unique_ptr<engine::Sprite> brush;
    std::array<engine::Sprite*, 3> sizeButtons{};
    engine::Sprite* eraserButton = nullptr;
    engine::Sprite* resetButton = nullptr;
    engine::Sprite* pictureButton = nullptr;
    VEScrollView* pencilList = nullptr;
    std::vector<engine::Sprite*> pencils;
    SettingPannel* settingPanel = nullptr;

private:
    void buildPalette();
    // One finger lifted: isScrool ends, and the button under it fires.
    void touchEnded(const engine::Touch& touch);
    void pulse(engine::Sprite& button);
    void pickBrushSize(engine::Sprite& button, float scale);
};
