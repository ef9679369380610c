#include "game/kit/layer_kit.hpp"

#include "engine/core/context.hpp"
#include "engine/core/director.hpp"

// With several fingers down only one touch is converted; the first one of the
// set is as good as any.
engine::Vec2 touchToGL(const std::vector<engine::Touch>& touches) {
    if (touches.empty()) return {};
    return touchToGL(touches.front());
}

engine::Vec2 touchToGL(const engine::Touch& touch) {
    return engine::context().director().convertToGL(touch.location);
}

engine::Vec2 touchToNode(const engine::Node& layer, const engine::Touch& touch) {
    return layer.convertToNodeSpace(touchToGL(touch));
}

// Differs from the GL point wherever the layer is scaled (the wide-screen
// layouts squeeze the layer in X).
engine::Vec2 touchToNode(const engine::Node& layer, const std::vector<engine::Touch>& touches) {
    return layer.convertToNodeSpace(touchToGL(touches));
}
