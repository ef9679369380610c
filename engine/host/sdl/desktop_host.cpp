#include "engine/host/sdl/desktop_host.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/audio/sdl/sdl_mixer_audio_engine.hpp"
#include "engine/base/log.hpp"
#include "engine/core/director.hpp"
#include "engine/host/headless/input_script.hpp"
#include "engine/host/headless/script_driver.hpp"
#include "engine/host/headless/script_recorder.hpp"
#include "engine/host/sdl/frame_clock.hpp"
#include "engine/host/sdl/sdl_dialogs.hpp"
#include "engine/render/gl/gl_renderer.hpp"

namespace engine {

namespace {

class Desktop {
public:
    Desktop(const HostOptions& options, SDL_Window* window, HostSession& session, GlRenderer& renderer,
            ScriptRecorder& recorder)
        : options_(options), window_(window), session_(session), renderer_(renderer), recorder_(recorder) {
        SDL_GetWindowSize(window_, &viewW_, &viewH_);
    }

    // False when the player closed the window.
    bool handle(const SDL_Event& e);
    void setScript(ScriptDriver* driver) { script_ = driver; }
    void takeScreenshot(const std::string& name);
    void noteResize() {
        SDL_GetWindowSize(window_, &viewW_, &viewH_);
        session_.setFrameSize(viewW_, viewH_);
        if (script_) script_->setViewSize(viewW_, viewH_);
    }
    bool resumed() { return std::exchange(resumed_, false); }
    std::vector<std::string> takePendingShots() { return std::exchange(pendingShots_, {}); }

private:
    Vec2 toScript(Vec2 view) const {
        return {view.x * 1024.f / static_cast<float>(viewW_), view.y * 768.f / static_cast<float>(viewH_)};
    }
    void touch(const char* what, int id, Vec2 view) {
        recorder_.touch(session_.steps(), what, id, toScript(view));
        if (what[0] == 'd')
            session_.touches().down(id, view);
        else if (what[0] == 'm')
            session_.touches().move(id, view);
        else
            session_.touches().up(id, view);
    }
    void background() {
        if (session_.inBackground()) return;
        recorder_.command(session_.steps(), "background");
        session_.enterBackground();
    }
    void foreground() {
        if (!session_.inBackground() || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) return;
        recorder_.command(session_.steps(), "foreground");
        session_.enterForeground();
        resumed_ = true;
    }
    int fingerId(SDL_FingerID finger) {
        auto it = fingers_.find(finger);
        if (it != fingers_.end()) return it->second;
        // Mouse is touch 0; fingers get the smallest free id from 1.
        int id = 1;
        while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& f) { return f.second == id; }))
            ++id;
        fingers_[finger] = id;
        return id;
    }

    const HostOptions& options_;
    SDL_Window* window_;
    HostSession& session_;
    GlRenderer& renderer_;
    ScriptRecorder& recorder_;
    ScriptDriver* script_ = nullptr;
    int viewW_ = 1, viewH_ = 1;
    bool mouseDown_ = false;
    bool resumed_ = false;
    int shotCount_ = 0;
    std::map<SDL_FingerID, int> fingers_;
    std::vector<std::string> pendingShots_;
};

void Desktop::takeScreenshot(const std::string& name) {
    int pw = 0, ph = 0;
    SDL_GL_GetDrawableSize(window_, &pw, &ph);
    std::error_code ec;
    std::filesystem::create_directories(options_.shotsDir, ec);
    const std::string path = (std::filesystem::path(options_.shotsDir) / (name + ".png")).string();
    session_.saveScreenshot(renderer_, 0, pw, ph, path);
}

bool Desktop::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_KEYDOWN: {
            const SDL_Keycode key = e.key.keysym.sym;
            if (e.key.repeat) break;
            if (key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK) {
                recorder_.command(session_.steps(), "back");
                session_.backKey();
            } else if (key == SDLK_F11) {
                const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                noteResize();
            } else if (key == SDLK_F12) {
                const std::string name = "shot" + std::to_string(++shotCount_);
                recorder_.command(session_.steps(), "screenshot " + name);
                // Taken after the next frame is drawn, as a replay takes it.
                pendingShots_.push_back(name);
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = true;
            touch("down", 0, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            touch("move", 0, {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
                break;
            mouseDown_ = false;
            touch("up", 0, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // synthesised from the mouse
            // 0..1 of the window, possibly outside it.
            const Vec2 view{e.tfinger.x * static_cast<float>(viewW_),
                            e.tfinger.y * static_cast<float>(viewH_)};
            const bool known = fingers_.count(e.tfinger.fingerId) != 0;
            if (e.type == SDL_FINGERDOWN) {
                touch("down", fingerId(e.tfinger.fingerId), view);
            } else if (known && e.type == SDL_FINGERMOTION) {
                touch("move", fingers_[e.tfinger.fingerId], view);
            } else if (known) {
                touch("up", fingers_[e.tfinger.fingerId], view);
                fingers_.erase(e.tfinger.fingerId);
            }
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    noteResize();
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    background();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    foreground();
                    break;
                default:
                    break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            background();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            foreground();
            break;
        case SDL_AUDIODEVICEREMOVED:
            if (!e.adevice.iscapture && session_.audio()) session_.audio()->deviceLost();
            break;
        default:
            break;
    }
    if (!session_.inBackground()) return true;
    // Touches that the background ended are gone for good.
    mouseDown_ = false;
    fingers_.clear();
    return true;
}

}  // namespace

int DesktopHost::run(const HostOptions& options, const ApplicationFactory& makeApp) {
    std::optional<InputScript> script;
    if (!options.scriptFile.empty()) {
        std::string error;
        script.emplace();
        if (!InputScript::load(options.scriptFile, *script, error)) {
            std::fprintf(stderr, "tidewyn: %s\n", error.c_str());
            return 2;
        }
    }
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "tidewyn: no window system (%s); try --headless\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window =
        SDL_CreateWindow("Tidewyn Vaskel Checkup", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options.windowWidth, options.windowHeight, flags);
    if (!window) {
        std::fprintf(stderr, "tidewyn: cannot open a window (%s)\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_GLContext glContext = SDL_GL_CreateContext(window);
    if (!glContext) {
        std::fprintf(stderr, "tidewyn: no OpenGL ES 2.0 context (%s)\n", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    if (SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);

    int code = 0;
    {
        GlRenderer renderer;
        int pw = 0, ph = 0;
        SDL_GL_GetDrawableSize(window, &pw, &ph);
        if (renderer.ok()) renderer.warmUp(0, pw, ph);
        log("host: window on the %s video driver, %s, drawable %dx%d", SDL_GetCurrentVideoDriver(),
            renderer.deviceName().c_str(), pw, ph);
        SdlDialogs dialogs(window);
        HostSession session(options, renderer.ok() ? &renderer : nullptr, dialogs);
        ScriptRecorder recorder;
        if (!options.recordFile.empty()) {
            std::string error;
            if (!recorder.open(options.recordFile, options.seed.value_or(1), error))
                std::fprintf(stderr, "tidewyn: %s; not recording\n", error.c_str());
        }
        Desktop desktop(options, window, session, renderer, recorder);
        desktop.noteResize();
        std::optional<ScriptDriver> driver;
        if (script) {
            int vw = 0, vh = 0;
            SDL_GetWindowSize(window, &vw, &vh);
            driver.emplace(*script, session, vw, vh);
            desktop.setScript(&*driver);
            driver->applyLeadingSeeds();
        }
        session.launch(makeApp);

        FrameClock clock;
        Uint64 last = SDL_GetPerformanceCounter();
        const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
        bool running = true;
        while (running && !session.quitRequested()) {
            SDL_Event e;
            while (SDL_PollEvent(&e))
                if (!desktop.handle(e)) running = false;
            const Uint64 now = SDL_GetPerformanceCounter();
            const double elapsed = static_cast<double>(now - last) / frequency;
            last = now;
            if (desktop.resumed()) clock.reset();  // coming back: no catching up
            int steps = clock.advance(elapsed);
            bool stepped = false;
            while (steps-- > 0 && running) {
                if (driver && !driver->deliver()) {
                    running = false;
                    break;
                }
                session.showPendingDialogs();
                if (session.quitRequested() || (driver && driver->done())) {
                    running = false;
                    break;
                }
                session.step();
                stepped = true;
                // Screenshots show the frame they were asked before, read
                // from the back buffer before any swap.
                auto shots = desktop.takePendingShots();
                if (driver)
                    for (auto& name : driver->takeScreenshots()) shots.push_back(std::move(name));
                SDL_GL_GetDrawableSize(window, &pw, &ph);
                if (!shots.empty() && renderer.ok() && session.draw(renderer, 0, pw, ph))
                    for (const auto& name : shots) desktop.takeScreenshot(name);
            }
            if (stepped && renderer.ok()) {
                SDL_GL_GetDrawableSize(window, &pw, &ph);
                if (session.draw(renderer, 0, pw, ph)) SDL_GL_SwapWindow(window);
            }
            if (session.inBackground())
                SDL_WaitEventTimeout(nullptr, 100);
            else if (!stepped)
                SDL_Delay(1);
        }
        if (recorder.isOpen()) recorder.command(session.steps(), "quit");
        recorder.close();
        log("host: window closed after %llu frames", static_cast<unsigned long long>(session.steps()));
    }
    SDL_GL_DeleteContext(glContext);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return code;
}

}  // namespace engine
