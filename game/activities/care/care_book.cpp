// Care_View's tattoo book: the book opens the choice panel, five tattoos for
// the belly, then five colours for the tattoo; the panel's button turns the
// page and finally sends the panel away, which ends the activity.
#include <cstdio>

#include "engine/audio/audio_engine.hpp"
#include "engine/core/context.hpp"
#include "game/activities/care/care_view.hpp"
#include "game/app/layout.hpp"
#include "game/kit/layer_kit.hpp"

using engine::Vec2;
namespace act = engine::act;

namespace {

engine::AudioEngine& audio() {
    return engine::context().audio();
}

// Thumbs and the button wait shrunk to nothing while they are not offered; a
// box of no size still holds the one point it sits on, and a touch landing
// exactly there must not choose what cannot be seen.
bool offeredAt(const engine::Node& node, Vec2 p) {
    const engine::Rect box = node.boundingBox();
    return box.size.width > 0.f && box.size.height > 0.f && box.containsPoint(p);
}

}  // namespace

void Care_View::bounce(engine::Sprite& sprite) {
    sprite.runAction(pressPulse(POSXY() * 0.8f, POSX(), POSY()));
}

bool Care_View::tapBook() {
    if (!bookThumb->boundingBox().containsPoint(touchPoint) || currentStep != 4) return false;
    drag.hideHint();
    audio().playEffect("Button.mp3");
    currentStep = 5;
    choicePanel->runAction(act::sequence(
        act::delay(0.5f), act::easeBackOut(act::moveTo(1.f, {choicePanel->getPositionX(), 600.f * POSY()}))));
    for (int i = 1; i <= 5; ++i)
        tattooThumbs[size_t(i)]->runAction(
            act::sequence(act::delay(1.5f), act::scaleTo(0.3f, POSX(), POSY())));
    return true;
}

void Care_View::tapPanelButton() {
    if (!offeredAt(*panelButton, touchPoint) || panelButton->numberOfRunningActions() > 0) return;
    audio().playEffect("Button.mp3");
    bounce(*panelButton);
    if (panelButton->getTag() == kButtonShowsColours) {
        for (int i = 1; i <= 5; ++i) {
            tattooThumbs[size_t(i)]->runAction(act::scaleTo(0.3f, 0.f));
            sprayThumbs[size_t(i)]->runAction(
                act::sequence(act::delay(0.3f), act::scaleTo(0.3f, POSX(), POSY())));
        }
    }
    if (panelButton->getTag() == kButtonCloses) {
        for (int i = 1; i <= 5; ++i)
            sprayThumbs[size_t(i)]->runAction(act::sequence(act::delay(0.2f), act::scaleTo(0.3f, 0.f)));
        ++currentStep;
        // Started after the bounce, so it wins where both scale the button.
        panelButton->runAction(act::sequence(act::delay(0.2f), act::scaleTo(0.2f, 0.f)));
        choicePanel->runAction(
            act::sequence(act::delay(0.5f),
                          act::easeBackOut(act::moveTo(1.f, {choicePanel->getPositionX(), 1500.f * POSY()})),
                          act::callFunc([this] { ToolComplet(); })));
    }
}

void Care_View::tapThumbs() {
    for (int i = 1; i <= 5; ++i) {
        engine::Sprite& thumb = *tattooThumbs[size_t(i)];
        if (!offeredAt(thumb, touchPoint) || thumb.numberOfRunningActions() > 0) continue;
        audio().playEffect("Button.mp3");
        bounce(thumb);
        panelButton->setTag(kButtonShowsColours);
        char name[40];
        std::snprintf(name, sizeof name, "CareView_Tatto%d.png", i);
        tattoo->setTexture(name);
        tattoo->setVisible(true);
        ToolComplet();
        panelButton->runAction(act::scaleTo(0.3f, POSX(), POSY()));
    }
    for (int i = 1; i <= 5; ++i) {
        engine::Sprite& spray = *sprayThumbs[size_t(i)];
        if (!offeredAt(spray, touchPoint) || spray.numberOfRunningActions() > 0) continue;
        bounce(spray);
        panelButton->setTag(kButtonCloses);
        audio().playEffect("Button.mp3");
        tattoo->setColor(kSprayColours[size_t(i)]);
        ToolComplet();
    }
}
