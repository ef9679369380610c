/*
 * Holds the table of screens to measure and brings a rig to one of them. showScreen() plays the
 * entry's frames first and then runs its preparation, so what that changes reaches the window only
 * with the next draw.
 */
#include "bench/game_screens.hpp"

#include "engine/scene/scene.hpp"
#include "game/activities/baby_scan/baby_view.hpp"
#include "game/activities/care/care_view.hpp"
#include "game/activities/checkup/check_up_view.hpp"
#include "game/activities/colouring/playarea.hpp"
#include "game/activities/hidden_object/minigame.hpp"
#include "game/app/globals.hpp"
#include "game/screens/level_screen.hpp"
#include "game/screens/main_screen.hpp"
#include "game/screens/splash_screen.hpp"

namespace tw_bench {

namespace {

// Three colours of strokes over the drawing.
void paintSomeStrokes(GameRig& rig) {
    auto* book = dynamic_cast<Playarea*>(rig.director().getRunningScene()->getChildren().at(0));
    if (!book) return;
    const engine::Color3B colours[] = {{200, 40, 40}, {40, 160, 60}, {50, 70, 210}};
    // Two segments per colour, with y = 250, 370 and 490 in turn; the brush is coloured first
    // because paintSegment() paints with it.
    for (int k = 0; k < 3; ++k) {
        book->brush->setColor(colours[k]);
        const float y = 250.f + 120.f * static_cast<float>(k);
        book->paintSegment({760.f, y + 40.f}, {260.f, y});
        book->paintSegment({300.f, y + 90.f}, {700.f, y + 60.f});
    }
}

}  // namespace

const std::vector<GameScreen>& gameScreens() {
    // Benchmarks register during static initialisation and keep references to these entries, so
    // the table is built on first use and lives until the program ends.
    static const std::vector<GameScreen> screens = {
        // The splash goes at 1.5 s: a second in, it is still up.
        {"Splash", &SplashScreen::scene, 60, nullptr},
        {"Title", &Main_Screen::scene, 150, nullptr},
        {"LevelSelection", &Level_Screen::scene, 150, nullptr},
        {"HiddenObject",
         [] {
             // LevelNo is a global: setting it inside the factory keeps a level left by an earlier
             // screen from carrying over.
             LevelNo = 1;
             return Minigame::scene();
         },
         150, nullptr},
        {"CheckUp", &CheckUp_View::scene, 150, nullptr},
        {"BabyScan", &Baby_View::scene, 150, nullptr},
        {"Care", &Care_View::scene, 150, nullptr},
        {"ColouringBook", &Playarea::scene, 150, paintSomeStrokes},
    };
    return screens;
}

void showScreen(GameRig& rig, const GameScreen& screen, int drawn) {
    rig.show(screen.make, screen.frames, drawn);
    if (screen.prepare) screen.prepare(rig);
}

}  // namespace tw_bench
