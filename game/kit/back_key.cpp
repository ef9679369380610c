#include "engine/audio/audio_engine.hpp"
#include "engine/core/context.hpp"
#include "engine/core/director.hpp"
#include "game/app/scene_registry.hpp"
#include "game/kit/layer_kit.hpp"

void activityBackKey(engine::Layer& layer) {
    auto& audio = engine::context().audio();
    audio.stopAllEffects();
    audio.playEffect("Button.mp3", false);
    // A second quick press must not reach this layer again.
    layer.setKeypadEnabled(false);
    // A new root: from the baby scan, a plain replace would leave the check-up
    // paused underneath for ever. Refused when another change is already
    // pending (the baby scan pushed over this layer in the same frame): keep
    // listening then, or the layer would come back with a dead back key.
    if (!engine::context().director().replaceRootScene(sceneNamed("Level_Screen")))
        layer.setKeypadEnabled(true);
}
