#include "engine/actions/actions.hpp"
#include "game/kit/layer_kit.hpp"

engine::ActionPtr pressPulse(float pressed, float rest) {
    using namespace engine::act;
    return sequence(scaleTo(kPressSeconds, pressed), scaleTo(kPressSeconds, rest));
}

// Back to a rest scale that differs in X and Y (the layout's (POSX, POSY)).
engine::ActionPtr pressPulse(float pressed, float restX, float restY) {
    using namespace engine::act;
    return sequence(scaleTo(kPressSeconds, pressed), scaleTo(kPressSeconds, restX, restY));
}
