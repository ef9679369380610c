#pragma once
// A context of its own and a running root node, ticked the way the director
// does it (timers, then actions), for engine tests that need no director loop.
#include <memory>

#include "engine/actions/action_manager.hpp"
#include "engine/base/log.hpp"
#include "engine/core/context.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/scene/node.hpp"

namespace engine::testing {

inline constexpr float kFrame = static_cast<float>(1.0 / 60.0);

class ActionTestClock {
public:
    ActionTestClock() : scope_(context_), root_(std::make_unique<Node>()) {
        context_.log().setEcho(false);
        root_->onEnter();
    }
    ~ActionTestClock() { root_.reset(); }

    Context& context() { return context_; }
    Node& root() { return *root_; }

    // A fresh child of the running root.
    template <class T = Node>
    T* add() {
        return root_->addChild(std::make_unique<T>());
    }
    void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            context_.scheduler().update(kFrame);
            context_.actions().update(kFrame);
        }
    }

private:
    Context context_;
    ContextScope scope_;
    std::unique_ptr<Node> root_;
};

}  // namespace engine::testing
