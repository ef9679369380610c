#pragma once
// Factories for every action the game uses. Each returns a fresh action that
// runAction (or a composite) takes over.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/action.hpp"
#include "engine/base/geometry.hpp"

namespace engine {

using ActionPtr = std::unique_ptr<FiniteTimeAction>;

// A frame animation: the images by bare file name, each shown for `delay`
// seconds; the last stays on. Swapping an image sets the sprite's content size.
struct Animation {
    std::vector<std::string> frames;
    float delay = 0.1f;
};

// Waves grid effect parameters (drawing only; never moves the node).
struct WavesParams {
    float duration = 1.f;
    int gridX = 5, gridY = 5;
    int waves = 3;
    float amplitude = 3.f;
    bool horizontal = true;
    bool vertical = false;
};

namespace act {

ActionPtr moveTo(float d, Vec2 to);
ActionPtr moveBy(float d, Vec2 delta);
ActionPtr jumpBy(float d, Vec2 delta, float height, int jumps);
ActionPtr scaleTo(float d, float s);
ActionPtr scaleTo(float d, float sx, float sy);
ActionPtr rotateTo(float d, float degrees);
ActionPtr rotateBy(float d, float degrees);
ActionPtr fadeTo(float d, uint8_t opacity);
// Target must be a ProgressBar; percentage 0..100.
ActionPtr progressTo(float d, float percentage);
ActionPtr delay(float d);
ActionPtr show();
ActionPtr hide();
ActionPtr place(Vec2 p);
ActionPtr callFunc(std::function<void()> fn);
// Target must be a Sprite.
ActionPtr animate(const Animation& animation);
ActionPtr waves(const WavesParams& p);

ActionPtr sequence(std::vector<ActionPtr> actions);
ActionPtr spawn(std::vector<ActionPtr> actions);
ActionPtr repeat(ActionPtr action, int times);
// Never done; not usable inside a sequence.
std::unique_ptr<Action> repeatForever(ActionPtr action);

ActionPtr easeBackOut(ActionPtr inner);
ActionPtr easeElasticOut(ActionPtr inner, float period = 0.3f);

// Variadic helpers: sequence(a, b, c) and spawn(a, b).
template <class... A>
ActionPtr sequence(ActionPtr first, A&&... rest) {
    std::vector<ActionPtr> v;
    v.push_back(std::move(first));
    (v.push_back(std::forward<A>(rest)), ...);
    return sequence(std::move(v));
}
template <class... A>
ActionPtr spawn(ActionPtr first, A&&... rest) {
    std::vector<ActionPtr> v;
    v.push_back(std::move(first));
    (v.push_back(std::forward<A>(rest)), ...);
    return spawn(std::move(v));
}

}  // namespace act
}  // namespace engine
