#pragma once
// A clipped window onto a row (type 1) or a column (type 2) of cells: dragged by
// one finger, gliding on after release, springing back when pulled past an end,
// with a scroll bar shown while touched and a click report for a tapped cell.
//
// The view is centred on its position: it shows (-w/2, -h/2) .. (w/2, h/2) of
// its own space, w x h being the view size. The container's position is the
// scroll offset. All lengths in points.
#include <memory>
#include <vector>

#include "engine/core/touch.hpp"
#include "engine/scene/layer.hpp"
#include "engine/scene/nine_slice_sprite.hpp"
#include "game/kit/drag_finger.hpp"

class VEScrollView : public engine::Layer {
public:
    static constexpr int kHorizontal = 1;
    static constexpr int kVertical = 2;
    // A touch whose end lies this close to its start is a click.
    static constexpr float kClickDistance = 5.f;
    static constexpr float kMinBarLength = 30.f;
    // How far one notch of the mouse wheel drags the list, in points.
    static constexpr float kWheelStep = 40.f;

    using ClickHandler = void (engine::Node::*)(engine::Node* cell);

    ~VEScrollView() override;
    static std::unique_ptr<VEScrollView> create();

    void update(float dt) override;
    bool init() override;
    void visit(engine::RenderSink& sink, const engine::AffineTransform& parentWorld) override;
    engine::Rect boundingBox() const override;

    // Single-touch handlers. The set handlers pass them one finger: the one
    // that began inside the view, until it lifts; meanwhile no other finger
    // scrolls the list or clicks in it. A finger that began outside holds
    // nothing (it is idle for the view, and another may start a scroll).
    virtual void onTouchBegan(const engine::Touch& touch);
    virtual void onTouchMoved(const engine::Touch& touch);
    virtual void onTouchEnded(const engine::Touch& touch);
    void onTouchesBegan(const std::vector<engine::Touch>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch>& touches) override;
    // Also switches the per-frame work on or off, and lays the cells out again.
    void setTouchEnabled(bool on) override;
    // The wheel over the view drags it along its axis, a notch kWheelStep
    // points, as a finger would (the bar shows and fades, the ends pull and
    // spring back), but comes to rest at once: a notch does not glide on.
    // Rolled toward the player it brings the later cells in (a row's as a
    // column's). Ignored while a finger holds the list.
    void onMouseWheel(engine::Vec2 view, engine::Vec2 notches) override;

    virtual void reArrange();
    virtual void makeScrollBar();

    void setViewSize(engine::Size size);
    engine::Size getViewSize() const { return viewSize; }
    engine::Node* addCell(std::unique_ptr<engine::Node> cell);
    // Many cells at once, laid out once (adding them one by one lays every
    // cell out again each time).
    void addCells(std::vector<std::unique_ptr<engine::Node>> cells);
    void removeCell(engine::Node* cell);
    void removeAllCells();
    std::vector<engine::Node*> getAllCells() const;
    engine::Vec2 getContentOffset() const;
    void setContentOffset(engine::Vec2 offset);
    void fadeScrollBar();
    // One step of the springy return along the scroll axis; true once snapped.
    bool easing(float target);
    // The cell under a scene point (null if none); reports it to the click target.
    engine::Node* touchCheck(engine::Vec2 scenePoint);

    // Which end of the bar is its anchor; shared by every view.
    static bool barAnchoredAtStart;

    int scrollType = 0;
    engine::Node* container = nullptr;
    engine::Size viewSize;
    engine::Size cellsExtent;
    bool touching = false;
    bool updating = true;
    float velocity = 0.f;
    int direction = 0;
    float overscroll = 0.f;
    engine::NineSliceSprite* scrollBar = nullptr;
    float barRatio = 0.f;
    engine::Size barSize;
    // Not owned; must outlive the view (the colouring book is its parent).
    engine::Node* clickTarget = nullptr;
    ClickHandler clickHandler = nullptr;

private:
    // A cell's place along the scroll axis as reArrange left it, container
    // points: [lo, hi].
    struct Slot {
        engine::Node* cell;
        float lo, hi;
    };
    DragFinger finger_;
    // Cells stay in the slots reArrange gives them (the list alone places
    // them) and inside them (scale at most 1, no rotation), so drawing looks
    // only at the cells whose slots reach into the view. Empty when the
    // cells are not drawn in their order of adding.
    std::vector<Slot> slots_;
    void visitCells(engine::RenderSink& sink, const engine::AffineTransform& world);
    // The run [first, last) of `cells` whose slots reach into the view;
    // false (left as it is) when the slots do not describe the cells.
    bool slotRange(const std::vector<engine::Node*>& cells, const engine::AffineTransform& toView,
                   size_t& first, size_t& last) const;
    void updateScrollBar();
    // The scroll range beyond the view: cellsExtent - viewSize, never negative.
    engine::Size scrollRange() const;
    // The part of the view's rectangle that is on the screen, in its own space:
    // the clip is the view size in world points from its corner, and the
    // window cuts it too.
    engine::Rect visibleRect() const;
};
