// Zero-length actions: they act on the step that reaches them.
#include "engine/actions/actions.hpp"
#include "engine/scene/node.hpp"

namespace engine {
namespace {

class Show final : public FiniteTimeAction {
public:
    Show() : FiniteTimeAction(0.f) {}
    void update(float) override { target_->setVisible(true); }
    std::unique_ptr<FiniteTimeAction> cloneFinite() const override { return std::make_unique<Show>(); }
};

class Hide final : public FiniteTimeAction {
public:
    Hide() : FiniteTimeAction(0.f) {}
    void update(float) override { target_->setVisible(false); }
    std::unique_ptr<FiniteTimeAction> cloneFinite() const override { return std::make_unique<Hide>(); }
};

class Place final : public FiniteTimeAction {
public:
    explicit Place(Vec2 p) : FiniteTimeAction(0.f), at_(p) {}
    void update(float) override { target_->setPosition(at_); }
    std::unique_ptr<FiniteTimeAction> cloneFinite() const override { return std::make_unique<Place>(at_); }

private:
    Vec2 at_;
};

class CallFunc final : public FiniteTimeAction {
public:
    explicit CallFunc(std::function<void()> fn) : FiniteTimeAction(0.f), fn_(std::move(fn)) {}
    // The call-back may stop this very action or destroy its target: nothing
    // here touches either after the call.
    void update(float) override {
        if (fn_) fn_();
    }
    std::unique_ptr<FiniteTimeAction> cloneFinite() const override { return std::make_unique<CallFunc>(fn_); }

private:
    std::function<void()> fn_;
};

}  // namespace

namespace act {

ActionPtr show() {
    return std::make_unique<Show>();
}
ActionPtr hide() {
    return std::make_unique<Hide>();
}
ActionPtr place(Vec2 p) {
    return std::make_unique<Place>(p);
}
ActionPtr callFunc(std::function<void()> fn) {
    return std::make_unique<CallFunc>(std::move(fn));
}

}  // namespace act
}  // namespace engine
