#include "engine/actions/action_manager.hpp"

#include <algorithm>

#include "engine/base/log.hpp"
#include "engine/core/context.hpp"
#include "engine/core/director.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/scene/node.hpp"

namespace engine {

Action* ActionManager::addAction(std::unique_ptr<Action> action, Node* target) {
    if (!action || !target) {
        log("ActionManager: addAction needs an action and a target; ignored");
        return nullptr;
    }
    Action* raw = action.get();
    raw->startWithTarget(target);
    // Added from inside this frame's update (an action's step or a timer's
    // call-back, which run just before the actions): it first moves on the
    // next frame, so it gets its full duration after the moment it started.
    const bool insideFrame = updating_ || context().scheduler().isUpdating();
    entries_.push_back(Entry{target, std::move(action), false, insideFrame});
    return raw;
}

void ActionManager::detach(Entry& e) {
    // Dead first: stop() may call back into the manager and must not see it.
    e.dead = true;
    Action* a = e.action.get();
    graveyard_.push_back(std::move(e.action));
    a->stop();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (Entry& e : entries_)
        if (!e.dead && e.action.get() == action) {
            detach(e);
            break;
        }
    if (!updating_) sweep();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    // By index: a stop() may add actions (and move the vector).
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].dead && entries_[i].target == target) detach(entries_[i]);
    if (!updating_) sweep();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    for (Entry& e : entries_)
        if (!e.dead && e.target == target && e.action->getTag() == tag) {
            detach(e);
            break;
        }
    if (!updating_) sweep();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (const Entry& e : entries_)
        if (!e.dead && e.target == target && e.action->getTag() == tag) return e.action.get();
    return nullptr;
}

size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [target](const Entry& e) {
        return !e.dead && e.target == target;
    }));
}

void ActionManager::update(float dt) {
    updating_ = true;
    Director& director = context().director();
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].dead || entries_[i].fresh) continue;
        Node* target = entries_[i].target;
        if (!target->isActive()) continue;
        Action* action = entries_[i].action.get();
        director.setActingScene(target->getScene());
        action->step(dt);
        director.setActingScene(nullptr);
        // The step may have stopped this action (dead) or grown the vector.
        if (!entries_[i].dead && action->isDone()) detach(entries_[i]);
    }
    for (Entry& e : entries_) e.fresh = false;
    updating_ = false;
    sweep();
}

void ActionManager::sweep() {
    std::erase_if(entries_, [](const Entry& e) { return e.dead; });
    // Moved out first: freeing an action may free a node, which comes back here.
    auto dead = std::move(graveyard_);
    graveyard_.clear();
    dead.clear();
}

}  // namespace engine
