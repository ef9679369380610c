#pragma once
// The screens the benchmarks visit: every row of the scene registry, under its
// name, each shown past its intro animations; the colouring book with a few
// strokes of paint on it.
#include <functional>
#include <vector>

#include "bench/game_rig.hpp"

class Playarea;

namespace tw_bench {

struct GameScreen {
    const char* name;
    engine::SceneFactory make;
    // Frames played after the change (each drawn).
    int frames;
    // Run after those frames (null: nothing).
    std::function<void(GameRig&)> prepare;
};

const std::vector<GameScreen>& gameScreens();
// Shows `screen` on `rig`; only the last `drawn` frames are drawn when given.
void showScreen(GameRig& rig, const GameScreen& screen, int drawn = -1);
// The colouring book's screen, and its layer once it is shown on `rig`.
const GameScreen& colouringBook();
Playarea* bookOf(GameRig& rig);

}  // namespace tw_bench
