/*
 * Starts an effect with the action and stops that one effect by its id with it, while clones and
 * reverses are built anew from file name and duration, so they begin with no sound of their own.
 */
#include "game/activities/care/sound_cue_action.hpp"

#include <utility>

#include "engine/audio/audio_engine.hpp"
#include "engine/core/context.hpp"

std::unique_ptr<SoundCueAction> SoundCueAction::create(const std::string& fileName, float duration) {
    return std::make_unique<SoundCueAction>(fileName, duration);
}

SoundCueAction::SoundCueAction(std::string fileName, float duration)
    : FiniteTimeAction(duration), fileName_(std::move(fileName)) {}

void SoundCueAction::startWithTarget(engine::Node* target) {
    FiniteTimeAction::startWithTarget(target);
    effectId_ = engine::context().audio().playEffect(fileName_, false);
    sounding_ = true;
}

void SoundCueAction::stop() {
    FiniteTimeAction::stop();
    if (!sounding_) return;
    // The id is kept, so getID still gives the last effect started.
    sounding_ = false;
    engine::context().audio().stopEffect(effectId_);
}

std::unique_ptr<engine::FiniteTimeAction> SoundCueAction::cloneFinite() const {
    return create(fileName_, duration_);
}

std::unique_ptr<SoundCueAction> SoundCueAction::reverse() const {
    return create(fileName_, duration_);
}
