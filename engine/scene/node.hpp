#pragma once
// The scene graph node. A parent owns its children (unique_ptr); everything else
// points at nodes without owning them. A node's timers and actions are removed
// when it is destroyed.
//
// Geometry (ARCHITECTURE.md section 2): position is where the anchor sits in the
// parent's space; anchor is normalised in the content size; rotation in degrees,
// clockwise on screen; scale X/Y may be negative (mirror). boundingBox() is the
// content rectangle carried through the node-to-parent transform (its
// axis-aligned box) in the parent's coordinates.
//
// Drawing order: children with z < 0, then the node itself, then children with
// z >= 0; equal z in order of adding (setLocalZOrder moves a node after the
// others of its new z).
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/actions/action.hpp"
#include "engine/actions/actions.hpp"
#include "engine/base/affine_transform.hpp"
#include "engine/base/color.hpp"
#include "engine/base/geometry.hpp"
#include "engine/base/live_objects.hpp"

namespace engine {

class Scene;
class RenderSink;

class Node {
public:
    static constexpr int kNoTag = -1;

    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    static std::unique_ptr<Node> create() { return std::make_unique<Node>(); }

    // --- transform and look ---
    void setPosition(Vec2 p) { position_ = p, transformDirty_ = true; }
    void setPosition(float x, float y) { position_ = {x, y}, transformDirty_ = true; }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { position_.x = x, transformDirty_ = true; }
    void setPositionY(float y) { position_.y = y, transformDirty_ = true; }

    virtual void setAnchorPoint(Vec2 a) { anchor_ = a, shapeChanged(); }
    Vec2 getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(Size s) { contentSize_ = s, shapeChanged(); }
    // When set, the position places the node's bottom-left corner and the anchor
    // is only the pivot of rotation and scale (layers and scenes, whose anchor is
    // their centre).
    void setIgnoreAnchorPointForPosition(bool v) { ignoreAnchorForPosition_ = v, shapeChanged(); }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorForPosition_; }
    Size getContentSize() const { return contentSize_; }

    void setScale(float s) { scaleX_ = scaleY_ = s, shapeChanged(); }
    void setScale(float sx, float sy) {
        scaleX_ = sx;
        scaleY_ = sy;
        shapeChanged();
    }
    void setScaleX(float s) { scaleX_ = s, shapeChanged(); }
    void setScaleY(float s) { scaleY_ = s, shapeChanged(); }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // The X scale (uniform scale actions read this one).
    float getScale() const { return scaleX_; }

    void setRotation(float degrees) { rotation_ = degrees, shapeChanged(); }
    float getRotation() const { return rotation_; }

    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }

    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }
    int getLocalZOrder() const { return z_; }
    // Re-sorts among the parent's children (placed after the others of that z).
    void setLocalZOrder(int z);

    // --- tree ---
    template <class T>
    T* addChild(std::unique_ptr<T> child, int z = 0) {
        static_assert(std::is_base_of_v<Node, T>);
        T* raw = child.get();
        addChildNode(std::unique_ptr<Node>(std::move(child)), z);
        return raw;
    }
    template <class T>
    T* addChild(std::unique_ptr<T> child, int z, int tag) {
        T* raw = addChild(std::move(child), z);
        if (raw) raw->setTag(tag);
        return raw;
    }
    // Destroys the child (with its subtree, actions and timers).
    void removeChild(Node* child);
    // Hands the child back to the caller instead of destroying it.
    std::unique_ptr<Node> detachChild(Node* child);
    void removeAllChildren();
    void removeFromParent();
    Node* getParent() const { return parent_; }
    // Children in the order of adding (not draw order).
    std::vector<Node*> getChildren() const;
    // Children in draw order (z, then arrival), without a copy.
    const std::vector<Node*>& drawOrder() const { return sortedChildren(); }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getChildByTag(int tag) const;
    // Root of the tree this node is in (the scene when attached to one).
    Node* getRoot();
    // The scene this node is in, or null.
    Scene* getScene();

    // --- geometry ---
    AffineTransform nodeToParentTransform() const {
        if (transformDirty_) {
            // A node that only moved: the translation alone, here.
            if (shapeDirty_)
                makeTransform();
            else
                placeTransform();
        }
        return transform_;
    }
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    virtual Rect boundingBox() const;

    // --- actions ---
    Action* runAction(std::unique_ptr<Action> action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t numberOfRunningActions() const;

    // --- scheduling of this node's own methods ---
    // Keys are derived from the member pointer, so scheduling the same method
    // again while pending moves it (scheduleOnce) and unschedule(&T::m) finds it.
    template <class T>
    void scheduleOnce(void (T::*method)(), float delay) {
        scheduleOnceKey(
            methodKey(method), [this, method](float) { (static_cast<T*>(this)->*method)(); }, delay);
    }
    template <class T>
    void schedule(void (T::*method)(), float interval) {
        scheduleKey(
            methodKey(method), [this, method](float) { (static_cast<T*>(this)->*method)(); }, interval);
    }
    template <class T>
    void schedule(void (T::*method)(float), float interval) {
        scheduleKey(
            methodKey(method), [this, method](float dt) { (static_cast<T*>(this)->*method)(dt); }, interval);
    }
    template <class M>
    void unschedule(M method) {
        unscheduleKey(methodKey(method));
    }
    template <class M>
    bool isScheduled(M method) const {
        return isScheduledKey(methodKey(method));
    }
    void scheduleOnceKey(const std::string& key, std::function<void(float)> cb, float delay);
    void scheduleKey(const std::string& key, std::function<void(float)> cb, float interval);
    void unscheduleKey(const std::string& key);
    bool isScheduledKey(const std::string& key) const;
    // Per-frame update(dt).
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float /*dt*/) {}
    void unscheduleAll();

    // Pause / resume this node's timers and actions (not its children's).
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }
    // In a scene that the director runs (set by onEnter / onExit).
    bool isRunning() const { return running_; }
    // Timers and actions advance only while active.
    bool isActive() const { return running_ && !paused_; }

    // Called recursively when the node's scene starts / stops running, and when
    // a node is added to / removed from a running parent.
    virtual void onEnter();
    virtual void onExit();

    // --- drawing ---
    // Draws this node and its subtree with `parentWorld` as the parent's
    // node-to-world transform. Invisible nodes skip their subtree.
    virtual void visit(RenderSink& sink, const AffineTransform& parentWorld);
    // Draws only this node's own image with its world transform.
    virtual void draw(RenderSink& /*sink*/, const AffineTransform& /*world*/) {}

    // Set by the waves action while it runs; drawing only (see Sprite).
    const WavesParams* wavesEffect() const { return hasWaves_ ? &waves_ : nullptr; }
    float wavesTime() const { return wavesTime_; }
    void setWavesEffect(const WavesParams& p, float time) {
        waves_ = p;
        wavesTime_ = time;
        hasWaves_ = true;
    }
    void clearWavesEffect() { hasWaves_ = false; }

protected:
    void addChildNode(std::unique_ptr<Node> child, int z);
    // Children in draw order (z, then arrival); rebuilt lazily.
    const std::vector<Node*>& sortedChildren() const {
        if (sortedDirty_) sortChildren();
        return sorted_;
    }

private:
    void sortChildren() const;
    // Sets the scene of this running node and its running descendants.
    void keepScene(Scene* scene);
    // The whole transform, for a shape changed (shapeDirty_ set).
    void makeTransform() const;
    // The translation from the position, the rest of the transform kept.
    void placeTransform() const {
        transformDirty_ = false;
        const Vec2 at = ignoreAnchorForPosition_ ? position_ + anchorPx_ : position_;
        transform_.tx = at.x - anchorShift_.x;
        transform_.ty = at.y - anchorShift_.y;
    }
    template <class M>
    static std::string methodKey(M method) {
        std::string key(sizeof(M), '\0');
        std::memcpy(key.data(), &method, sizeof(M));
        return key;
    }

    Vec2 position_;
    Vec2 anchor_{0.f, 0.f};
    Size contentSize_;
    float scaleX_ = 1.f, scaleY_ = 1.f;
    float rotation_ = 0.f;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    int tag_ = kNoTag;
    int z_ = 0;
    uint64_t arrival_ = 0;
    // Arrival numbers handed to children (adding and z changes), for stable draw order.
    uint64_t nextArrival_ = 0;
    bool ignoreAnchorForPosition_ = false;
    bool running_ = false;
    bool paused_ = false;
    Node* parent_ = nullptr;
    Scene* scene_ = nullptr;  // while running
    std::vector<std::unique_ptr<Node>> children_;
    // nodeToParentTransform, kept until a setter above changes what it is made of.
    mutable AffineTransform transform_;
    mutable bool transformDirty_ = true;
    // Set by the setters above other than the position's: a node that only
    // moves keeps the rest of its transform, and the anchor's part of the
    // translation (its place carried through the scale and turn).
    mutable bool shapeDirty_ = true;
    mutable Vec2 anchorPx_, anchorShift_;
    void shapeChanged() { transformDirty_ = shapeDirty_ = true; }
    // The cosine and sine of the angle they were last worked out for: a node
    // that moves or scales while turned keeps them.
    mutable float trigRotation_ = 0.f, cos_ = 1.f, sin_ = 0.f;
    mutable std::vector<Node*> sorted_;
    mutable bool sortedDirty_ = true;
    WavesParams waves_;
    float wavesTime_ = 0.f;
    bool hasWaves_ = false;
    LiveCounted<LiveKind::Node> live_;
};

}  // namespace engine
