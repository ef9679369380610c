#pragma once
// A full-window node that can take input. Its content size is the window's; its
// position places its bottom-left corner and it scales and rotates about its
// centre. Touches arrive as whole sets; enabling or disabling takes effect for
// the next event.
#include <memory>
#include <vector>

#include "engine/core/touch.hpp"
#include "engine/scene/node.hpp"

namespace engine {

class Layer : public Node {
public:
    Layer();
    // Tells the director, so an event being delivered never reaches a layer
    // that one of the earlier handlers destroyed.
    ~Layer() override;
    // Layer base initialisation; false means the layer cannot be used.
    virtual bool init();
    static std::unique_ptr<Layer> create();

    virtual void setTouchEnabled(bool on) { touchEnabled_ = on; }
    bool isTouchEnabled() const { return touchEnabled_; }
    void setKeypadEnabled(bool on) { keypadEnabled_ = on; }
    bool isKeypadEnabled() const { return keypadEnabled_; }

    // Multi-touch handlers: the touches of this event in this phase that no menu
    // claimed. Never called with an empty set.
    virtual void onTouchesBegan(const std::vector<Touch>& /*touches*/) {}
    virtual void onTouchesMoved(const std::vector<Touch>& /*touches*/) {}
    virtual void onTouchesEnded(const std::vector<Touch>& /*touches*/) {}
    virtual void onBackKey() {}
    // The mouse wheel over view point `view` (window pixels, y down), for
    // touch-enabled layers; `notches` y > 0 rolled away from the player.
    virtual void onMouseWheel(Vec2 /*view*/, Vec2 /*notches*/) {}

private:
    bool touchEnabled_ = false;
    bool keypadEnabled_ = false;
};

}  // namespace engine
