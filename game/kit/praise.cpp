/*
 * Plays one randomly picked praise clip and keeps its effect id with the caller, so that the next
 * call can stop that clip before starting another.
 */
#include <array>

#include "engine/audio/audio_engine.hpp"
#include "engine/base/random.hpp"
#include "engine/core/context.hpp"
#include "game/kit/layer_kit.hpp"

unsigned PlaySound(unsigned& praiseEffectId) {
    static constexpr std::array<const char*, 7> kPraise = {
        "amazing.mp3", "bravo.mp3",    "excellent.mp3", "fantastic.mp3",
        "perfect.mp3", "verygood.mp3", "thankyou.mp3",
    };
    auto& audio = engine::context().audio();
    // Ids are never reused, so stopping a finished praise cuts nothing else.
    audio.stopEffect(praiseEffectId);
    // The index is 0 to 6; a random 9, for example, gives 2, "excellent.mp3".
    const auto r = engine::random() % kPraise.size();
    praiseEffectId = audio.playEffect(kPraise[r], false);
    return praiseEffectId;
}
