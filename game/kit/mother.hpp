#pragma once
// The expectant mother on her chair, as the title, the check-up and the care
// activity show her: the same images at the same places, her breathing and
// her blink. A screen that shows her is also a Mother, so her parts are its
// members under the names its design gives them.
#include "engine/base/geometry.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/sprite.hpp"

// What differs between the screens: the check-up has its own examination
// chair and her hand resting elsewhere, and no "char_part.png".
struct MotherLook {
    const char* chairImage = "Chair2.png";
    const char* handImage = "Character_Hand2.png";
    engine::Vec2 hand{378.62f, 449.61f};  // design coordinates in the body's points
    bool withCharacterPart = true;
};

// Breathing: repeat forever scale-to 0.5 s to POSXY, scale-to 0.5 s to
// 0.995 POSXY. The mother breathes so, and the baby on the scan too.
void breathe(engine::Node& body);

struct Mother {
    engine::Sprite* chair = nullptr;
    // Parent of the hand, the clothes, the front hand, the back hair, the
    // closed eyes and the open lips (and of whatever else a screen puts on her).
    engine::Sprite* characterBody = nullptr;
    engine::Sprite* characterHand = nullptr;
    engine::Sprite* clothes = nullptr;  // hidden until a screen dresses her
    engine::Sprite* frontHand = nullptr;
    engine::Sprite* backHair = nullptr;  // behind the body
    engine::Sprite* closedEyes = nullptr;
    engine::Sprite* openLips = nullptr;
    engine::Sprite* characterPart = nullptr;  // null without it

    // Adds the chair, the body with its parts and "char_part.png" to the
    // layer at z 0, in that order, so later children draw over them. Body
    // parts are placed at design coordinates in the body's own points and
    // keep scale 1; the eyes, the lips and the clothes start hidden.
    void buildMother(engine::Node& layer, const MotherLook& look = {});
    // Breathing and blinking, forever. The blink's pause (1.5 s plus one
    // random second or not) is drawn here, once for the life of the scene.
    void startBreathingAndBlink();
};
