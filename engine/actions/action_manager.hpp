#pragma once
// Owns every running action, per target. Actions on one node are stepped in the
// order they were started, so when two set the same property in a frame the
// later-started one wins. A finished action leaves its target in the same update.
// Removing actions (stopAllActions, a target's destruction) is safe at any
// moment, also from a call-back inside one of the actions being stepped:
// counts change at once; the objects are freed after the update.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/actions/action.hpp"

namespace engine {

class Node;

class ActionManager {
public:
    Action* addAction(std::unique_ptr<Action> action, Node* target);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    // Exact count of actions still attached to the target.
    size_t numberOfRunningActionsInTarget(const Node* target) const;

    // Steps the actions of every active target (Node::isActive()) by dt.
    void update(float dt);

private:
    struct Entry {
        Node* target;
        std::unique_ptr<Action> action;
        bool dead = false;
        bool fresh = true;  // attached during this frame's update: first stepped next frame
    };
    std::vector<Entry> entries_;
    std::vector<std::unique_ptr<Action>> graveyard_;
    bool updating_ = false;
    void detach(Entry& e);
    void sweep();
};

}  // namespace engine
