/*
 * Assembles the mother from sprites and sets her moving. buildMother must run before
 * startBreathingAndBlink, which dereferences characterBody and closedEyes, both null until then.
 * The layer owns the chair and the body, the body owns its parts, and the members are plain
 * pointers that last only as long as those nodes.
 */
#include "game/kit/mother.hpp"

#include <memory>

#include "engine/actions/actions.hpp"
#include "engine/base/random.hpp"
#include "game/app/layout.hpp"

namespace act = engine::act;

namespace {

engine::Sprite* addSprite(engine::Node& parent, const char* image, engine::Vec2 design, int z = 0) {
    auto sprite = engine::Sprite::create(image);
    sprite->setPosition(designPoint(design.x, design.y));
    return parent.addChild(std::move(sprite), z);
}

}  // namespace

void Mother::buildMother(engine::Node& layer, const MotherLook& look) {
    const float sx = POSX(), sy = POSY();
    chair = addSprite(layer, look.chairImage, {262.97f, 257.13f});
    chair->setScale(sx, sy);
    characterBody = addSprite(layer, "Character_body.png", {172.99f, 330.5f});
    characterBody->setScale(sx, sy);

    // Each entry holds the address of a member, so the loop both creates the sprite and fills in
    // the pointer. The body has to exist by now, being the parent of them all.
    const struct {
        engine::Sprite** part;
        const char* image;
        engine::Vec2 at;
        int z;
        bool hidden;
    } parts[] = {
        {&characterHand, look.handImage, look.hand, 0, false},
        {&clothes, "ChackUp_Clothuse.png", {341.98f, 596.11f}, 0, true},
        {&frontHand, "Character_front_hand.png", {437.31f, 506.29f}, 0, false},
        {&backHair, "Character_back_hair.png", {249.08f, 553.23f}, -1, false},
        {&closedEyes, "Character_eyeclose.png", {359.49f, 639.56f}, 0, true},
        {&openLips, "Character_open_lips.png", {369.87f, 594.65f}, 0, true},
    };
    for (const auto& p : parts) {
        *p.part = addSprite(*characterBody, p.image, p.at, p.z);
        (*p.part)->setVisible(!p.hidden);
    }

    if (look.withCharacterPart) {
        characterPart = addSprite(layer, "char_part.png", {121.11f, 360.49f});
        characterPart->setScale(sx, sy);
    }
}

void breathe(engine::Node& body) {
    const float s = POSXY();
    body.runAction(act::repeatForever(act::sequence(act::scaleTo(0.5f, s), act::scaleTo(0.5f, 0.995f * s))));
}

void Mother::startBreathingAndBlink() {
    breathe(*characterBody);
    // The remainder is 0 or 1, so the first delay is 1.5 or 2.5 s. With 0.2 s closed and the last
    // 1 s, a cycle takes 2.7 or 3.7 s.
    const float open = 1.5f + static_cast<float>(engine::random() % 2);
    closedEyes->runAction(act::repeatForever(
        act::sequence(act::delay(open), act::show(), act::delay(0.2f), act::hide(), act::delay(1.f))));
}
