#include "engine/actions/actions.hpp"
#include "game/kit/layer_kit.hpp"

// The wobble is built around the hand's own position, read back after placing
// it, so a tool that moves later does not drag the hint along.
void handHintWobble(engine::Sprite& hand, engine::Vec2 p, float amplitude, float legSeconds) {
    using namespace engine::act;
    hand.setPosition(p);
    hand.setVisible(true);
    const engine::Vec2 at = hand.getPosition();
    hand.runAction(repeatForever(sequence(moveTo(legSeconds, {at.x + amplitude, at.y}),
                                          moveTo(legSeconds, {at.x - amplitude, at.y}))));
}
