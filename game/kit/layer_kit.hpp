#pragma once
// The skeleton every screen follows and the effects several screens share.
#include <array>
#include <memory>
#include <vector>

#include "engine/actions/actions.hpp"
#include "engine/core/touch.hpp"
#include "engine/scene/layer.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/sprite.hpp"

// X::create(): a new X whose set-up (init) ran; null if the set-up failed.
template <class T>
std::unique_ptr<T> createLayer() {
    auto layer = std::make_unique<T>();
    if (!layer->init()) return nullptr;
    return layer;
}

// X::scene(): an empty scene holding X::create() as its only child.
template <class T>
std::unique_ptr<engine::Scene> sceneWith() {
    auto scene = engine::Scene::create();
    if (auto layer = T::create()) scene->addChild(std::move(layer));
    return scene;
}

// Touch conversion: any one touch of the set (the first), view -> GL.
engine::Vec2 touchToGL(const std::vector<engine::Touch>& touches);
// ... and then into the layer's own node space.
engine::Vec2 touchToNode(const engine::Node& layer, const std::vector<engine::Touch>& touches);
// The same for one chosen touch (the finger a drag belongs to, DragFinger).
engine::Vec2 touchToGL(const engine::Touch& touch);
engine::Vec2 touchToNode(const engine::Node& layer, const engine::Touch& touch);

// Praise: stops the previous praise, plays one of the seven at random (not
// looped) and stores and returns its id.
unsigned PlaySound(unsigned& praiseEffectId);

// Completion burst at P: "Particle.mp3", then "Tool_Cmplt_Particle.plist" added
// to the layer at z 100, placed at P, scaled (sx, sy).
void completionBurst(engine::Node& layer, engine::Vec2 p, float sx, float sy);

// A button's press: it shrinks to `pressed` and comes back to `rest`, each
// half in kPressSeconds (the title, the level selection, the settings row,
// the skip, the colouring book's buttons, care's thumbs).
inline constexpr float kPressSeconds = 0.2f;
engine::ActionPtr pressPulse(float pressed, float rest);
engine::ActionPtr pressPulse(float pressed, float restX, float restY);

// The spinning drop target of the drag activities: rotate-by 0.2 s 50°,
// forever.
void spinTargetGlow(engine::Sprite& glow);
// The hand hint comes back this long after a tool is let go short of the
// target, or after a step completes.
inline constexpr float kHintAgainSeconds = 0.3f;

// Hand-hint wobble: place the hand at p, show it, and repeat forever move-to
// `legSeconds` to (x + a, y), move-to to (x - a, y); a in points.
void handHintWobble(engine::Sprite& hand, engine::Vec2 p, float amplitude = 10.f, float legSeconds = 0.5f);

// The activities' back key: stop all effects, "Button.mp3", back key off, the
// level selection's scene at once (discarding the whole scene stack).
void activityBackKey(engine::Layer& layer);

// The underwater ambience.
struct FishRow {
    engine::Vec2 startDesign;  // start point, design coordinates
    float wavesSeconds;        // waves grid effect duration
    engine::Vec2 lineFrom;     // swim line, points
    engine::Vec2 lineTo;
    int swimBase;  // swim time = swimBase + (random mod swimMod) s
    int swimMod;   // 0: no random part (drawn nothing)
    bool pulse;    // the fish-4 scale pulse before its swim loop
    bool flipped;  // mirrored horizontally
};
// The standard table (title, level selection, hidden-object game, check-up).
const std::array<FishRow, 5>& standardFishTable();

// Waves grid effect of the background: 7 s, 5x5, 3 waves, amplitude 3,
// horizontal, forever.
void runBackgroundWaves(engine::Node& background);
// Bubbles ("BackGround_BBl_Particle.plist") added to `parent` at (512, -100)
// points, scaled (sx, sy). Returns the system.
engine::Node* addBubbles(engine::Node& parent, float sx, float sy, int z = 0);
// Fish i = 1..5 ("fish_%d.png") added to `layer` at z 0, scaled (sx, sy), placed
// at their start points, mirrored as the table says, waves effects started, then
// the swim loops in table order. Random numbers are drawn in the order of the
// rows that need one.
std::array<engine::Sprite*, 5> addFishes(engine::Node& layer, const std::array<FishRow, 5>& table, float sx,
                                         float sy);
