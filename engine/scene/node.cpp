/*
 * Keeps a tree of owned nodes and takes it through entering and leaving a running scene,
 * transforms and drawing. A child is linked before its onEnter runs and still linked while its
 * onExit runs, so both can look up the tree. Draw order and transforms are caches, marked dirty by
 * changes and rebuilt when next asked for. Actions and timers are held by the context's action
 * manager and scheduler under the node's pointer, which is why the destructor clears them there.
 */
#include "engine/scene/node.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/actions/action_manager.hpp"
#include "engine/base/log.hpp"
#include "engine/core/context.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/scene/scene.hpp"

namespace engine {

Node::Node() = default;

Node::~Node() {
    context().actions().removeAllActionsFromTarget(this);
    context().scheduler().unscheduleAllForTarget(this);
    // Children go before the rest of this node's members; the moved-from list
    // keeps getChildren() empty for anything that looks while they go.
    auto children = std::move(children_);
    children.clear();
}

// The fresh arrival number is the highest among the siblings, so the node lands last of its z even
// when z is the value it already had. Without a parent only z_ is stored.
void Node::setLocalZOrder(int z) {
    z_ = z;
    if (parent_) {
        arrival_ = parent_->nextArrival_++;
        parent_->sortedDirty_ = true;
    }
}

void Node::addChildNode(std::unique_ptr<Node> child, int z) {
    if (!child) {
        log("Node: addChild with no child ignored");
        return;
    }
    Node* raw = child.get();
    raw->parent_ = this;
    raw->z_ = z;
    raw->arrival_ = nextArrival_++;
    children_.push_back(std::move(child));
    sortedDirty_ = true;
    // Comes last because onEnter may look at the parent or change the tree; by now the child is
    // linked, numbered and owned.
    if (running_) raw->onEnter();
}

std::unique_ptr<Node> Node::detachChild(Node* child) {
    auto it =
        std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    if (child->running_) child->onExit();
    // onExit may have changed the children; look again.
    it =
        std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    std::unique_ptr<Node> owned = std::move(*it);
    children_.erase(it);
    sortedDirty_ = true;
    owned->parent_ = nullptr;
    return owned;
}

void Node::removeChild(Node* child) {
    if (!child) return;
    // Destroyed here, after it has left the tree.
    std::unique_ptr<Node> gone = detachChild(child);
}

void Node::removeAllChildren() {
    if (running_)
        for (size_t i = 0; i < children_.size(); ++i) children_[i]->onExit();
    // Moved out first, so code run by the children's destructors finds this list empty. They are
    // destroyed when `gone` leaves scope, after their parent links are cleared.
    auto gone = std::move(children_);
    children_.clear();
    sortedDirty_ = true;
    for (auto& c : gone) c->parent_ = nullptr;
}

// Destroys this node if it has a parent, so the caller must not touch it afterwards.
void Node::removeFromParent() {
    if (parent_) parent_->removeChild(this);
}

std::vector<Node*> Node::getChildren() const {
    std::vector<Node*> out;
    out.reserve(children_.size());
    for (const auto& c : children_) out.push_back(c.get());
    return out;
}

Node* Node::getChildByTag(int tag) const {
    for (const auto& c : children_)
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

Node* Node::getRoot() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return n;
}

Scene* Node::getScene() {
    return running_ ? scene_ : dynamic_cast<Scene*>(getRoot());
}

void Node::sortChildren() const {
    sorted_.clear();
    for (const auto& c : children_) sorted_.push_back(c.get());
    // Arrival numbers are unique among siblings, so no two children compare equal and the unstable
    // std::sort still gives one fixed order.
    std::sort(sorted_.begin(), sorted_.end(), [](const Node* l, const Node* r) {
        return l->z_ != r->z_ ? l->z_ < r->z_ : l->arrival_ < r->arrival_;
    });
    sortedDirty_ = false;
}

// Rebuilds scale and rotation, then lets placeTransform add the translation. At 90 degrees and
// scale 1, cos is 0 and sin is 1, so a = 0 and b = -1: the node's x axis points down.
void Node::makeTransform() const {
    shapeDirty_ = false;
    anchorPx_ = {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    // Clockwise on screen with y up: the rotation matrix of -angle.
    if (std::memcmp(&rotation_, &trigRotation_, sizeof rotation_) != 0) {
        const double rad = static_cast<double>(rotation_) * std::numbers::pi / 180.0;
        cos_ = 1.f, sin_ = 0.f;
        if (rotation_ != 0.f) {
            cos_ = static_cast<float>(std::cos(rad));
            sin_ = static_cast<float>(std::sin(rad));
        }
        trigRotation_ = rotation_;
    }
    const float cs = cos_, sn = sin_;
    transform_.a = cs * scaleX_;
    transform_.b = -sn * scaleX_;
    transform_.c = sn * scaleY_;
    transform_.d = cs * scaleY_;
    // Where the anchor lands before translation. A 100 x 50 node with anchor (0.5, 0.5) at scale 2
    // has anchorPx_ (50, 25) and a shift of (100, 50); at position (200, 200) the translation
    // becomes (100, 150), which puts the anchor on the position.
    anchorShift_ = {transform_.a * anchorPx_.x + transform_.c * anchorPx_.y,
                    transform_.b * anchorPx_.x + transform_.d * anchorPx_.y};
    placeTransform();
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

AffineTransform Node::worldToNodeTransform() const {
    return nodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return worldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return nodeToWorldTransform().apply(nodePoint);
}

Rect Node::boundingBox() const {
    return nodeToParentTransform().apply(Rect{0.f, 0.f, contentSize_.width, contentSize_.height});
}

Action* Node::runAction(std::unique_ptr<Action> action) {
    if (!action) {
        log("Node: runAction with no action ignored");
        return nullptr;
    }
    return context().actions().addAction(std::move(action), this);
}

void Node::stopAllActions() {
    context().actions().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    // Reads the action, so the pointer must still be live. An action that runs on another node is
    // left alone.
    if (action && action->getTarget() == this) context().actions().removeAction(action);
}

void Node::stopActionByTag(int tag) {
    context().actions().removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return context().actions().getActionByTag(tag, this);
}

size_t Node::numberOfRunningActions() const {
    return context().actions().numberOfRunningActionsInTarget(this);
}

void Node::scheduleOnceKey(const std::string& key, std::function<void(float)> cb, float delay) {
    context().scheduler().scheduleOnce(this, key, std::move(cb), delay);
}

void Node::scheduleKey(const std::string& key, std::function<void(float)> cb, float interval) {
    context().scheduler().schedule(this, key, std::move(cb), interval);
}

void Node::unscheduleKey(const std::string& key) {
    context().scheduler().unschedule(this, key);
}

bool Node::isScheduledKey(const std::string& key) const {
    return context().scheduler().isScheduled(this, key);
}

void Node::scheduleUpdate() {
    context().scheduler().scheduleUpdate(this);
}

void Node::unscheduleUpdate() {
    context().scheduler().unscheduleUpdate(this);
}

void Node::unscheduleAll() {
    context().scheduler().unscheduleAllForTarget(this);
}

// The scene and running_ are set before the children enter, because a child takes its scene from a
// running parent. A sibling added by a child's onEnter is entered at once by addChildNode, so the
// loop meets it already running.
void Node::onEnter() {
    // Every action and timer asks for its node's scene each frame: a running
    // node keeps it at hand (it changes only through onExit and onEnter).
    scene_ = parent_ && parent_->running_ ? parent_->scene_ : dynamic_cast<Scene*>(getRoot());
    running_ = true;
    // By index: a child's onEnter may add siblings. Children already running
    // (a tree that ran on its own, now put under this node) keep running but
    // are in this scene now.
    for (size_t i = 0; i < children_.size(); ++i) {
        if (!children_[i]->running_)
            children_[i]->onEnter();
        else
            children_[i]->keepScene(scene_);
    }
}

void Node::keepScene(Scene* scene) {
    scene_ = scene;
    for (const auto& c : children_)
        if (c->running_) c->keepScene(scene);
}

// Children leave first, while this node still runs and knows its scene. Timers and actions are not
// removed here; isActive() turns false instead.
void Node::onExit() {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->running_) children_[i]->onExit();
    running_ = false;
    scene_ = nullptr;
}

void Node::visit(RenderSink& sink, const AffineTransform& parentWorld) {
    if (!visible_) return;
    const AffineTransform world = parentWorld * nodeToParentTransform();
    // Most nodes drawn are leaves: no order to look at.
    if (children_.empty()) return draw(sink, world);
    // Drawing never changes the tree, so the cached order stays valid here.
    const std::vector<Node*>& order = sortedChildren();
    // One index serves both loops because the order is sorted by z: for children at -1, 0 and 2,
    // the first loop draws -1, then comes the node itself, then 0 and 2.
    size_t i = 0;
    for (; i < order.size() && order[i]->z_ < 0; ++i) order[i]->visit(sink, world);
    draw(sink, world);
    for (; i < order.size(); ++i) order[i]->visit(sink, world);
}

}  // namespace engine
