/*
 * The window size is read once, at construction, so the director must have it by then.
 */
#include "engine/scene/scene.hpp"

#include "engine/core/context.hpp"
#include "engine/core/director.hpp"

namespace engine {

Scene::Scene() {
    setContentSize(context().director().getWinSize());
    setAnchorPoint({0.5f, 0.5f});
    setIgnoreAnchorPointForPosition(true);
}

}  // namespace engine
