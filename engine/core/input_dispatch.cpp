#include "engine/core/input_dispatch.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/director.hpp"
#include "engine/scene/layer.hpp"
#include "engine/scene/menu.hpp"
#include "engine/scene/scene.hpp"

namespace engine {

namespace {

// Node keeps its drawing order behind a protected accessor; a member pointer
// taken through a derived class reads it for any node without widening Node.
struct DrawOrderAccess : Node {
    static const std::vector<Node*>& of(const Node& n) { return (n.*(&DrawOrderAccess::sortedChildren))(); }
};

// Nodes in drawing order: children with z < 0, the node, the other children.
template <class Fn>
void walkDrawOrder(Node& node, bool visibleOnly, Fn& fn) {
    if (visibleOnly && !node.isVisible()) return;
    const std::vector<Node*> children = childrenInDrawOrder(node);
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        walkDrawOrder(*children[i], visibleOnly, fn);
    fn(node);
    for (; i < children.size(); ++i) walkDrawOrder(*children[i], visibleOnly, fn);
}

}  // namespace

const std::vector<Node*>& childrenInDrawOrder(const Node& node) {
    return DrawOrderAccess::of(node);
}

bool InputDispatch::inside(const MenuItem& item, const Touch& touch) const {
    const Node* parent = item.getParent();
    if (!parent) return false;
    const Vec2 local = parent->convertToNodeSpace(director_.convertToGL(touch.location));
    return item.boundingBox().containsPoint(local);
}

MenuItem* InputDispatch::itemUnder(Scene& running, const Touch& touch) const {
    // Only visible menus are collected (an invisible ancestor hides its subtree).
    std::vector<Menu*> menus;
    auto collect = [&menus](Node& n) {
        if (auto* m = dynamic_cast<Menu*>(&n); m && m->isEnabled()) menus.push_back(m);
    };
    walkDrawOrder(running, true, collect);
    const Vec2 gl = director_.convertToGL(touch.location);
    for (auto it = menus.rbegin(); it != menus.rend(); ++it)
        if (MenuItem* item = (*it)->itemForTouch(gl)) return item;
    return nullptr;
}

template <class Want>
void InputDispatch::collectLayers(Scene& running, Want want) {
    recipients_.clear();
    auto collect = [this, &want](Node& n) {
        if (auto* l = dynamic_cast<Layer*>(&n); l && want(*l)) recipients_.push_back(l);
    };
    walkDrawOrder(running, false, collect);
    std::reverse(recipients_.begin(), recipients_.end());
}

void InputDispatch::touches(Scene& running, TouchPhase phase, const std::vector<Touch>& touches) {
    std::vector<Touch> rest;
    rest.reserve(touches.size());
    for (const Touch& t : touches) {
        auto cap = std::find_if(captures_.begin(), captures_.end(),
                                [&](const Capture& c) { return c.touchId == t.id; });
        if (phase == TouchPhase::Began) {
            // A new touch with the id of a lost one replaces it.
            if (cap != captures_.end()) {
                if (cap->item) cap->item->unselected();
                captures_.erase(cap);
            }
            if (MenuItem* item = itemUnder(running, t)) {
                captures_.push_back({t.id, item});
                item->selected();
                continue;
            }
            rest.push_back(t);
            continue;
        }
        if (cap == captures_.end()) {
            rest.push_back(t);
            continue;
        }
        MenuItem* item = cap->item;  // null when the item went away meanwhile
        if (phase == TouchPhase::Moved) {
            if (item) {
                const bool in = inside(*item, t);
                if (in && !item->isSelected()) item->selected();
                if (!in && item->isSelected()) item->unselected();
            }
            continue;
        }
        // Ended: the capture is released before the item fires, since its
        // callback may destroy the item or start another capture.
        captures_.erase(cap);
        if (!item) continue;
        const bool in = inside(*item, t);
        item->unselected();
        if (in && item->isVisible()) item->activate();
    }
    if (rest.empty()) return;

    collectLayers(running, [](const Layer& l) { return l.isTouchEnabled(); });
    for (size_t i = 0; i < recipients_.size(); ++i) {
        Layer* layer = recipients_[i];
        if (!layer) continue;  // destroyed by an earlier handler of this event
        switch (phase) {
            case TouchPhase::Began:
                layer->onTouchesBegan(rest);
                break;
            case TouchPhase::Moved:
                layer->onTouchesMoved(rest);
                break;
            case TouchPhase::Ended:
                layer->onTouchesEnded(rest);
                break;
        }
    }
    recipients_.clear();
}

void InputDispatch::backKey(Scene& running) {
    collectLayers(running, [](const Layer& l) { return l.isKeypadEnabled(); });
    for (size_t i = 0; i < recipients_.size(); ++i)
        if (Layer* layer = recipients_[i]) layer->onBackKey();
    recipients_.clear();
}

void InputDispatch::mouseWheel(Scene& running, Vec2 view, Vec2 notches) {
    collectLayers(running, [](const Layer& l) { return l.isTouchEnabled(); });
    for (size_t i = 0; i < recipients_.size(); ++i)
        if (Layer* layer = recipients_[i]) layer->onMouseWheel(view, notches);
    recipients_.clear();
}

void InputDispatch::cancelCaptures() {
    // The touch stays claimed for the rest of its life (its moves and its end
    // are swallowed), so a finger lifted on the next screen is no stray end.
    for (Capture& c : captures_) {
        MenuItem* item = std::exchange(c.item, nullptr);
        if (item) item->unselected();
    }
}

void InputDispatch::dropCaptures(const std::vector<Touch>& touches) {
    for (const Touch& t : touches) {
        auto cap = std::find_if(captures_.begin(), captures_.end(),
                                [&](const Capture& c) { return c.touchId == t.id; });
        if (cap == captures_.end()) continue;
        MenuItem* item = cap->item;
        captures_.erase(cap);
        if (item) item->unselected();
    }
}

void InputDispatch::nodeGone(const Node* node) {
    for (Capture& c : captures_)
        if (c.item == node) c.item = nullptr;
    for (Layer*& l : recipients_)
        if (l == node) l = nullptr;
}

}  // namespace engine
