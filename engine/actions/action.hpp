#pragma once
// Actions change a node over time. The action manager owns them; runAction hands
// one over and returns a non-owning pointer.
//
// Timing contract (ARCHITECTURE.md sections 3 and 4):
// - An action attached by runAction first moves on the next scheduler update,
//   which steps it by one frame's dt; one attached inside a frame (by a timer's
//   call-back or an action's step) first moves on the next frame.
// - A finite action of duration d is done on the first step at which its
//   accumulated time reaches d - 1e-6; its final update(1) is applied then.
// - Inside a sequence, time left over when a child finishes goes on to the next
//   child in the same step; instant children act when reached.
// - "To" actions read their start value when they start (for a child of a
//   sequence: when the sequence reaches it). "By" actions (jump-by, rotate-by)
//   add their change on top of whatever else moves the node.
#include <memory>

#include "engine/base/live_objects.hpp"

namespace engine {

class Node;

class Action {
public:
    static constexpr int kNoTag = -1;
    // Seconds: a duration counts as reached this close to its end, so float
    // steps never add a frame.
    static constexpr double kTolerance = 1e-6;
    virtual ~Action() = default;

    virtual void startWithTarget(Node* target) { target_ = target; }
    // Advance by dt seconds (the action manager calls this once per frame).
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    // Called once when the action leaves its target (finished or stopped).
    virtual void stop() {}
    virtual std::unique_ptr<Action> clone() const = 0;

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int t) { tag_ = t; }

protected:
    Node* target_ = nullptr;
    int tag_ = kNoTag;

private:
    LiveCounted<LiveKind::Action> live_;
};

// An action with a duration (0 for instants).
class FiniteTimeAction : public Action {
public:
    explicit FiniteTimeAction(float duration) : duration_(duration) {}
    float getDuration() const { return duration_; }
    // Sets the state for normalised time t in [0, 1].
    virtual void update(float t) = 0;
    std::unique_ptr<Action> clone() const override { return cloneFinite(); }
    virtual std::unique_ptr<FiniteTimeAction> cloneFinite() const = 0;

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    // Seconds past the duration that the last step carried (for sequences).
    double overshoot() const;
    double elapsed() const { return elapsed_; }

protected:
    float duration_;
    double elapsed_ = 0.0;
    // Stepped at least once since startWithTarget (an instant is done only then).
    bool started_ = false;
};

}  // namespace engine
