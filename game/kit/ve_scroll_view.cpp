#include "game/kit/ve_scroll_view.hpp"

#include <algorithm>
#include <cmath>

#include "engine/actions/actions.hpp"
#include "engine/base/log.hpp"
#include "engine/core/context.hpp"
#include "engine/core/director.hpp"
#include "engine/render/render_sink.hpp"

using engine::Rect;
using engine::Size;
using engine::Vec2;

bool VEScrollView::barAnchoredAtStart = true;

namespace {

void wrongType() {
    engine::logDebug("wrong scroll type");
}

Vec2 toGL(Vec2 view) {
    return engine::context().director().convertToGL(view);
}

// Pulled past an end the content follows ever more slowly: half as fast at a
// quarter of the view's length, not at all from half of it. Without the floor
// a list shorter than half its view (overscroll = view - cells) would move
// against the finger.
float damping(float overscroll, float viewLength) {
    if (overscroll <= 0.f) return 1.f;
    if (viewLength <= 0.f) return 0.f;
    return std::max(0.f, 1.f - 2.f * overscroll / viewLength);
}

}  // namespace

VEScrollView::~VEScrollView() = default;

std::unique_ptr<VEScrollView> VEScrollView::create() {
    auto view = std::make_unique<VEScrollView>();
    if (!view->init()) return nullptr;
    return view;
}

bool VEScrollView::init() {
    if (!Layer::init()) return false;
    scrollType = 0;
    touching = false;
    overscroll = 0.f;
    barRatio = 0.f;
    scrollBar = nullptr;
    cellsExtent = {};
    container = addChild(engine::Node::create());
    scheduleUpdate();
    // The type is still 0 here, so every new view logs "wrong scroll type" once;
    // its user sets the type before the first frame.
    setTouchEnabled(true);
    updating = true;
    clickTarget = nullptr;
    clickHandler = nullptr;
    return true;
}

void VEScrollView::setTouchEnabled(bool on) {
    updating = on;
    Layer::setTouchEnabled(on);
    reArrange();
}

void VEScrollView::setViewSize(Size size) {
    viewSize = size;
    setContentSize(size);
    container->setPositionY(0.f);
}

engine::Node* VEScrollView::addCell(std::unique_ptr<engine::Node> cell) {
    engine::Node* raw = container->addChild(std::move(cell));
    reArrange();
    return raw;
}

void VEScrollView::addCells(std::vector<std::unique_ptr<engine::Node>> cells) {
    for (auto& cell : cells) container->addChild(std::move(cell));
    reArrange();
}

void VEScrollView::removeCell(engine::Node* cell) {
    container->removeChild(cell);
    reArrange();
}

void VEScrollView::removeAllCells() {
    container->removeAllChildren();
    slots_.clear();
}

std::vector<engine::Node*> VEScrollView::getAllCells() const {
    return container->getChildren();
}

Vec2 VEScrollView::getContentOffset() const {
    return container->getPosition();
}

void VEScrollView::setContentOffset(Vec2 offset) {
    container->setPosition(offset);
    reArrange();
}

void VEScrollView::reArrange() {
    float x = -viewSize.width / 2.f;
    float y = viewSize.height / 2.f;
    slots_.clear();
    for (engine::Node* cell : container->getChildren()) {
        cell->setAnchorPoint({0.5f, 0.5f});
        const Size s = cell->getContentSize();
        if (scrollType == kHorizontal) {
            cell->setPositionX(x + s.width / 2.f);
            slots_.push_back({cell, x, x + s.width});
            x += s.width;
        } else if (scrollType == kVertical) {
            cell->setPositionY(y - s.height / 2.f);
            slots_.push_back({cell, y - s.height, y});
            y -= s.height;
        } else {
            wrongType();
        }
    }
    // Drawn in the order of adding only while every cell has the same z.
    const auto& order = container->drawOrder();
    if ((scrollType != kHorizontal && scrollType != kVertical) ||
        !std::equal(order.begin(), order.end(), slots_.begin(), slots_.end(),
                    [](const engine::Node* n, const Slot& s) { return n == s.cell; }))
        slots_.clear();
    if (scrollType == kHorizontal) {
        cellsExtent = {std::trunc(std::fabs(x + viewSize.width / 2.f)), viewSize.height};
    } else if (scrollType == kVertical) {
        cellsExtent = {viewSize.width, std::trunc(std::fabs(y - viewSize.height / 2.f))};
    } else {
        wrongType();
    }
}

Size VEScrollView::scrollRange() const {
    return {std::max(0.f, cellsExtent.width - viewSize.width),
            std::max(0.f, cellsExtent.height - viewSize.height)};
}

Rect VEScrollView::visibleRect() const {
    const Rect local(-viewSize.width / 2.f, -viewSize.height / 2.f, viewSize.width, viewSize.height);
    const engine::Node* parent = getParent();
    if (!parent) return local;
    const Vec2 corner =
        parent->convertToWorldSpace(getPosition() - Vec2(viewSize.width / 2.f, viewSize.height / 2.f));
    const Size win = engine::context().director().getWinSize();
    const float left = std::max(corner.x, 0.f), right = std::min(corner.x + viewSize.width, win.width);
    const float bottom = std::max(corner.y, 0.f), top = std::min(corner.y + viewSize.height, win.height);
    if (right <= left || top <= bottom) return local;
    const Vec2 a = convertToNodeSpace({left, bottom}), b = convertToNodeSpace({right, top});
    const float x0 = std::max(std::min(a.x, b.x), local.getMinX()),
                x1 = std::min(std::max(a.x, b.x), local.getMaxX());
    const float y0 = std::max(std::min(a.y, b.y), local.getMinY()),
                y1 = std::min(std::max(a.y, b.y), local.getMaxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect VEScrollView::boundingBox() const {
    const Rect local(-viewSize.width / 2.f, -viewSize.height / 2.f, viewSize.width, viewSize.height);
    return nodeToParentTransform().apply(local);
}

void VEScrollView::visit(engine::RenderSink& sink, const engine::AffineTransform& parentWorld) {
    if (!isVisible()) return;
    // The corner is carried into the world, the size is not: the clip is as
    // wide as the view in points even under a squeezed parent.
    const Vec2 corner = parentWorld.apply(getPosition() - Vec2(viewSize.width / 2.f, viewSize.height / 2.f));
    sink.pushScissor(Rect(corner, viewSize));
    const engine::AffineTransform world = parentWorld * nodeToParentTransform();
    bool drewSelf = false;
    for (engine::Node* child : sortedChildren()) {
        if (!drewSelf && child->getLocalZOrder() >= 0) {
            draw(sink, world);
            drewSelf = true;
        }
        if (child == container) {
            visitCells(sink, world);
        } else {
            child->visit(sink, world);
        }
    }
    if (!drewSelf) draw(sink, world);
    sink.popScissor();
}

void VEScrollView::visitCells(engine::RenderSink& sink, const engine::AffineTransform& world) {
    if (!container->isVisible()) return;
    // Only the cells that reach into the view are drawn: the scissor would cut
    // the others anyway, and a long list would cost a draw call per image.
    const engine::AffineTransform toView = container->nodeToParentTransform();
    const engine::AffineTransform containerWorld = world * toView;
    const Rect window(-viewSize.width / 2.f, -viewSize.height / 2.f, viewSize.width, viewSize.height);
    container->draw(sink, containerWorld);
    const std::vector<engine::Node*>& cells = container->drawOrder();
    size_t first = 0, last = cells.size();
    if (slotRange(cells, toView, first, last)) {
        // The container only slides: its transform moves a box by (tx, ty).
        for (size_t i = first; i < last; ++i) {
            Rect box = cells[i]->boundingBox();
            box.origin.x += toView.tx, box.origin.y += toView.ty;
            if (box.intersectsRect(window)) cells[i]->visit(sink, containerWorld);
        }
        return;
    }
    for (engine::Node* cell : cells)
        if (toView.apply(cell->boundingBox()).intersectsRect(window)) cell->visit(sink, containerWorld);
}

bool VEScrollView::slotRange(const std::vector<engine::Node*>& cells, const engine::AffineTransform& toView,
                             size_t& first, size_t& last) const {
    // The slots of reArrange, in the cells' drawing order, and a container
    // that only slides: then the slots that reach into the window are a run
    // found by halving, and the cells outside it are never looked at.
    if (slots_.empty() || slots_.size() != cells.size() || toView.a != 1.f || toView.b != 0.f ||
        toView.c != 0.f || toView.d != 1.f || slots_.front().cell != cells.front() ||
        slots_.back().cell != cells.back())
        return false;
    const bool horizontal = scrollType == kHorizontal;
    const float shift = horizontal ? toView.tx : toView.ty;
    const float half = (horizontal ? viewSize.width : viewSize.height) / 2.f;
    const auto begin = slots_.begin(), end = slots_.end();
    // Edges count as inside (Rect::intersectsRect).
    if (horizontal) {
        first = size_t(std::partition_point(begin, end, [&](const Slot& s) { return s.hi + shift < -half; }) -
                       begin);
        last = size_t(std::partition_point(begin, end, [&](const Slot& s) { return s.lo + shift <= half; }) -
                      begin);
    } else {
        first = size_t(std::partition_point(begin, end, [&](const Slot& s) { return s.lo + shift > half; }) -
                       begin);
        last = size_t(std::partition_point(begin, end, [&](const Slot& s) { return s.hi + shift >= -half; }) -
                      begin);
    }
    last = std::max(first, last);
    return true;
}

// The list belongs to the finger that starts scrolling it, one that begins
// inside it; a finger that began elsewhere (painting the page) holds nothing.
void VEScrollView::onTouchesBegan(const std::vector<engine::Touch>& touches) {
    if (finger_.holding()) {
        // Another finger, while one scrolls.
        if (!finger_.pickBegan(touches)) return;
        // The holder begins again: its end was lost, and so is its scroll.
        touching = false;
        fadeScrollBar();
    }
    for (const engine::Touch& touch : touches) {
        onTouchBegan(touch);
        if (!touching) continue;
        finger_.hold(touch);
        return;
    }
}
void VEScrollView::onTouchesMoved(const std::vector<engine::Touch>& touches) {
    if (const engine::Touch* touch = finger_.pick(touches)) onTouchMoved(*touch);
}
void VEScrollView::onTouchesEnded(const std::vector<engine::Touch>& touches) {
    const engine::Touch* touch = finger_.pick(touches);
    if (!touch) return;
    finger_.release();
    onTouchEnded(*touch);
}

void VEScrollView::onTouchBegan(const engine::Touch& touch) {
    // The box is in the parent's space, so the touch goes there too; under the
    // colouring book's squeezed layer a scene point would miss most of the list.
    Vec2 p = toGL(touch.location);
    if (const engine::Node* parent = getParent()) p = parent->convertToNodeSpace(p);
    if (!boundingBox().containsPoint(p)) return;
    velocity = 0.f;
    overscroll = 0.f;
    touching = true;
    makeScrollBar();
}

void VEScrollView::onTouchMoved(const engine::Touch& touch) {
    if (!touching) return;
    const Vec2 delta = toGL(touch.location) - toGL(touch.previousLocation);
    const Vec2 p = container->getPosition();
    if (scrollType == kHorizontal) {
        if (p.x > 0.f) {
            overscroll = p.x;
        } else if (p.x < -(cellsExtent.width - viewSize.width)) {
            overscroll = std::trunc(std::fabs(p.x + cellsExtent.width - viewSize.width));
        }
        const float f = damping(overscroll, viewSize.width);
        velocity = delta.x;
        container->setPositionX(p.x + f * velocity);
    } else if (scrollType == kVertical) {
        if (p.y < 0.f) {
            overscroll = std::trunc(std::fabs(p.y));
        } else if (p.y > cellsExtent.height - viewSize.height) {
            overscroll = p.y - cellsExtent.height + viewSize.height;
        }
        const float f = damping(overscroll, viewSize.height);
        velocity = delta.y;
        container->setPositionY(p.y + f * velocity);
    } else {
        wrongType();
    }
}

void VEScrollView::onTouchEnded(const engine::Touch& touch) {
    if (!touching) return;
    fadeScrollBar();
    if (velocity != 0.f) {
        direction = velocity > 0.f ? 1 : -1;
        velocity = std::fabs(velocity);
    }
    touching = false;
    // Only the two ends count: a touch that wanders and comes back is a click.
    const Vec2 end = toGL(touch.location);
    if (toGL(touch.startLocation).distance(end) < kClickDistance) touchCheck(end);
}

void VEScrollView::onMouseWheel(Vec2 view, Vec2 notches) {
    if (touching || notches.y == 0.f) return;
    // The finger's way: down on the pointer and one move of the notches'
    // length; then it lets go without a glide or a click. Toward the player (negative) the later cells come
    // in: a column's content goes up, a row's goes left, as a finger drags them.
    const engine::Director& director = engine::context().director();
    const float step = notches.y < 0.f ? kWheelStep * -notches.y : -kWheelStep * notches.y;
    const Vec2 glDelta = scrollType == kHorizontal ? Vec2(-step, 0.f) : Vec2(0.f, step);
    engine::Touch finger;
    finger.location = finger.previousLocation = finger.startLocation = view;
    onTouchBegan(finger);
    if (!touching) return;
    finger.location = director.convertToView(toGL(view) + glDelta);
    onTouchMoved(finger);
    fadeScrollBar();
    touching = false;
    velocity = 0.f;
}

engine::Node* VEScrollView::touchCheck(Vec2 scenePoint) {
    const Vec2 p = container->convertToNodeSpace(scenePoint);
    const auto cells = container->getChildren();
    for (size_t i = 0; i < cells.size(); ++i) {
        engine::Node* cell = cells[i];
        if (!cell->boundingBox().containsPoint(p)) continue;
        engine::logDebug("click node %zu %p\n", i, static_cast<void*>(cell));
        if (clickTarget && clickHandler) (clickTarget->*clickHandler)(cell);
        return cell;
    }
    return nullptr;
}

bool VEScrollView::easing(float target) {
    const bool horizontal = scrollType == kHorizontal;
    const float c = horizontal ? container->getPositionX() : container->getPositionY();
    float next = c + (target - c) * 0.2f;
    const bool snapped = std::fabs(target - c) < 0.1f;
    if (snapped) next = target;
    if (horizontal) {
        container->setPositionX(next);
    } else {
        container->setPositionY(next);
    }
    return snapped;
}

void VEScrollView::update(float /*dt*/) {
    if (!updating) return;
    if (!touching) {
        const Vec2 p = container->getPosition();
        const Size m = scrollRange();
        if (scrollType == kHorizontal) {
            if (p.x > 0.f) {
                easing(0.f);
                velocity = 0.f;
            }
            if (p.x < -m.width) {
                easing(-m.width);
                velocity = 0.f;
            }
            if (velocity != 0.f) {
                velocity = std::max(0.f, velocity - 1.f);
                container->setPositionX(container->getPositionX() + direction * velocity);
            }
        } else if (scrollType == kVertical) {
            if (p.y < 0.f) {
                easing(0.f);
                velocity = 0.f;
            }
            if (p.y > m.height) {
                easing(m.height);
                velocity = 0.f;
            }
            if (velocity != 0.f) {
                velocity = std::max(0.f, velocity - 1.f);
                container->setPositionY(container->getPositionY() + direction * velocity);
            }
        } else {
            // Every later frame would fail the same way.
            wrongType();
            unscheduleUpdate();
            return;
        }
    }
    if (scrollBar && scrollBar->getOpacity() != 0) updateScrollBar();
}

void VEScrollView::makeScrollBar() {
    float ratio = 0.f;
    float length = 0.f;
    float barLength = 0.f;
    if (scrollType == kHorizontal || scrollType == kVertical) {
        const bool horizontal = scrollType == kHorizontal;
        const float view = horizontal ? viewSize.width : viewSize.height;
        const float extent = horizontal ? cellsExtent.width : cellsExtent.height;
        // An empty list has nothing to scroll: treat it as cells that fit
        // rather than divide by its zero length.
        ratio = extent > 0.f ? view / extent : 1.f;
        if (extent > 0.f) {
            length = view * ratio;
            barLength = length < kMinBarLength ? kMinBarLength : std::trunc(length);
            // A bar stretched to the minimum moves less per point, so that it
            // still just reaches the far end.
            barRatio = ratio - (barLength - std::trunc(length)) / extent;
        }
    } else {
        wrongType();
    }
    if (ratio >= 1.f) {
        if (scrollBar) scrollBar->setVisible(false);
        return;
    }
    if (scrollType == kHorizontal) {
        if (!scrollBar) {
            scrollBar =
                addChild(engine::NineSliceSprite::create("scrollbar_horizontal.png", Rect(5, 5, 1, 1)), 2);
            scrollBar->setAnchorPoint({0.f, 0.5f});
            // Along the bottom edge that shows, which is the view's own
            // unless the window cuts the view.
            scrollBar->setPosition(-viewSize.width / 2.f, visibleRect().getMinY() + 6.f);
        }
        scrollBar->setContentSize({barLength, scrollBar->getContentSize().height});
    } else if (scrollType == kVertical) {
        if (!scrollBar) {
            scrollBar =
                addChild(engine::NineSliceSprite::create("scrollbar_vertical.png", Rect(5, 5, 1, 1)), 2);
            scrollBar->setAnchorPoint({0.5f, 1.f});
            // Along the right edge that shows: under the colouring book's
            // squeeze the view's own right edge lies past the window.
            scrollBar->setPosition(visibleRect().getMaxX() - 6.f, viewSize.height);
        }
        scrollBar->setContentSize({scrollBar->getContentSize().width, barLength});
    } else {
        wrongType();
        return;
    }
    barSize = scrollBar->getContentSize();
    scrollBar->setVisible(true);
    if (scrollBar->isRunning()) {
        scrollBar->stopAllActions();
        scrollBar->setOpacity(255);
    }
}

void VEScrollView::fadeScrollBar() {
    if (scrollBar) scrollBar->runAction(engine::act::sequence(engine::act::fadeTo(1.f, 0)));
}

void VEScrollView::updateScrollBar() {
    const Size m = scrollRange();
    const Vec2 raw = container->getPosition();
    if (scrollType == kHorizontal) {
        const float px = std::clamp(raw.x, -m.width, 0.f);
        const float half = -m.width / 2.f;
        if (px < half && barAnchoredAtStart) {
            barAnchoredAtStart = false;
            scrollBar->setAnchorPoint({1.f, 0.5f});
        } else if (px > half && !barAnchoredAtStart) {
            barAnchoredAtStart = true;
            scrollBar->setAnchorPoint({0.f, 0.5f});
        }
        float x = -viewSize.width / 2.f - px * barRatio;
        if (!barAnchoredAtStart) x += barSize.width;
        scrollBar->setPositionX(x);
        // Squashed by how far the content is pulled past an end.
        float sx = 1.f;
        if (raw.x > 0.f) {
            sx = 1.f - raw.x / viewSize.width;
        } else if (raw.x < -(cellsExtent.width - viewSize.width)) {
            sx = 1.f - std::fabs(raw.x + cellsExtent.width - viewSize.width) / viewSize.width;
        }
        scrollBar->setScaleX(sx);
    } else if (scrollType == kVertical) {
        const float py = std::clamp(raw.y, 0.f, m.height);
        const float half = m.height / 2.f;
        if (py > half && barAnchoredAtStart) {
            barAnchoredAtStart = false;
            scrollBar->setAnchorPoint({0.5f, 0.f});
        } else if (py < half && !barAnchoredAtStart) {
            barAnchoredAtStart = true;
            scrollBar->setAnchorPoint({0.5f, 1.f});
        }
        float y = viewSize.height / 2.f - py * barRatio;
        if (!barAnchoredAtStart) y -= barSize.height;
        scrollBar->setPositionY(y);
        float sy = 1.f;
        if (raw.y < 0.f) {
            sy = 1.f - std::fabs(raw.y) / viewSize.height;
        } else if (raw.y > cellsExtent.height - viewSize.height) {
            sy = 1.f - (raw.y - cellsExtent.height + viewSize.height) / viewSize.height;
        }
        scrollBar->setScaleY(sy);
    } else {
        wrongType();
    }
}
