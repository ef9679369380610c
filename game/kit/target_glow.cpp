/*
 * Sets a sprite turning endlessly.
 */
#include "engine/actions/actions.hpp"
#include "game/kit/layer_kit.hpp"

void spinTargetGlow(engine::Sprite& glow) {
    // 50 degrees per 0.2 s makes a full turn in 1.44 s.
    glow.runAction(engine::act::repeatForever(engine::act::rotateBy(0.2f, 50.f)));
}
