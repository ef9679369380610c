/*
 * Turns the scene registry into the list of screens the benchmarks run over and puts one of them
 * on a rig. The list is built on the first call and never changed after, so benchmarks may hold
 * references into it. Some rows get their own frame count, factory or preparation, chosen by name.
 */
#include "bench/game_screens.hpp"

#include <string_view>

#include "engine/scene/scene.hpp"
#include "game/activities/colouring/playarea.hpp"
#include "game/app/globals.hpp"
#include "game/app/scene_registry.hpp"

namespace tw_bench {

namespace {

// Three colours of strokes over the drawing.
void paintSomeStrokes(GameRig& rig) {
    Playarea* book = bookOf(rig);
    if (!book) return;
    const engine::Color3B colours[] = {{200, 40, 40}, {40, 160, 60}, {50, 70, 210}};
    for (int k = 0; k < 3; ++k) {
        book->brush->setColor(colours[k]);
        // Two strokes per colour, starting from heights 250, 370 and 490.
        const float y = 250.f + 120.f * static_cast<float>(k);
        book->paintSegment({760.f, y + 40.f}, {260.f, y});
        book->paintSegment({300.f, y + 90.f}, {700.f, y + 60.f});
    }
}

}  // namespace

const std::vector<GameScreen>& gameScreens() {
    static const std::vector<GameScreen> screens = [] {
        std::vector<GameScreen> all;
        for (const SceneRow& row : sceneRows()) {
            const std::string_view name = row.name;
            engine::SceneFactory make = sceneNamed(name);
            // Level 1's round of the hidden-object game.
            if (name == "Minigame")
                make = [make] {
                    // Set each time the scene is made, not when the list is built, so a level left
                    // by another screen does not carry over.
                    LevelNo = 1;
                    return make();
                };
            // The splash goes at 1.5 s: a second in, it is still up.
            const int frames = name == "SplashScreen" ? 60 : 150;
            all.push_back({row.name, make, frames, name == "Playarea" ? paintSomeStrokes : nullptr});
        }
        return all;
    }();
    return screens;
}

void showScreen(GameRig& rig, const GameScreen& screen, int drawn) {
    rig.show(screen.make, screen.frames, drawn);
    // Runs after the last frame, so what it paints first shows in the caller's next draw.
    if (screen.prepare) screen.prepare(rig);
}

const GameScreen& colouringBook() {
    for (const auto& s : gameScreens())
        if (std::string_view(s.name) == "Playarea") return s;
    return gameScreens().back();
}

Playarea* bookOf(GameRig& rig) {
    // Null when the first child is another kind of layer; callers test for that.
    return dynamic_cast<Playarea*>(rig.director().getRunningScene()->getChildren().at(0));
}

}  // namespace tw_bench
