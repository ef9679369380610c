#pragma once
// An interval action that plays a sound effect for as long as it runs: the
// effect starts (not looped) when the action starts and is stopped by its own
// id when the action stops, whether its time ran out or it was removed early
// (the target's actions stopped, the scene released). Effect ids are never
// reused, so the stop never cuts another sound, even one started later.
#include <memory>
#include <string>

#include "engine/actions/action.hpp"

class SoundCueAction : public engine::FiniteTimeAction {
public:
    static std::unique_ptr<SoundCueAction> create(const std::string& fileName, float duration);
    SoundCueAction(std::string fileName, float duration);

    void startWithTarget(engine::Node* target) override;
    void stop() override;
    // The sound is the whole effect: nothing changes on the target.
    void update(float /*t*/) override {}
    std::unique_ptr<engine::FiniteTimeAction> cloneFinite() const override;
    // A sound has no way back: the reverse is the same cue.
    std::unique_ptr<SoundCueAction> reverse() const;

    const std::string& getFileName() const { return fileName_; }
    // The id of the effect it started; 0 until it starts.
    unsigned getID() const { return effectId_; }

private:
    std::string fileName_;
    unsigned effectId_ = 0;
    // Between a start and its stop, so a second stop does not reach the engine.
    bool sounding_ = false;
};
