#include "engine/scene/layer.hpp"

#include "engine/core/context.hpp"
#include "engine/core/director.hpp"

namespace engine {

Layer::Layer() {
    // Window-sized, placed by its bottom-left corner, scaled and rotated about
    // its centre: every screen's layout relies on that pivot.
    setContentSize(context().director().getWinSize());
    setAnchorPoint({0.5f, 0.5f});
    setIgnoreAnchorPointForPosition(true);
}

Layer::~Layer() {
    context().director().nodeGone(this);
}

bool Layer::init() {
    return true;
}

std::unique_ptr<Layer> Layer::create() {
    auto layer = std::make_unique<Layer>();
    if (!layer->init()) return nullptr;
    return layer;
}

}  // namespace engine
