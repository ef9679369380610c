#include "engine/host/sdl/desktop_host.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/assets/file_utils.hpp"
#include "engine/base/log.hpp"
#include "engine/core/director.hpp"
#include "engine/host/frame_loop.hpp"
#include "engine/host/host_dialogs.hpp"
#include "engine/host/input_script.hpp"
#include "engine/host/script_driver.hpp"
#include "engine/host/script_recorder.hpp"
#include "engine/host/sdl/desktop_input.hpp"
#include "engine/host/sdl/frame_clock.hpp"
#include "engine/host/sdl/sdl_dialogs.hpp"
#include "engine/host/sdl/window_fit.hpp"
#include "engine/host/sdl/window_surface.hpp"
#include "engine/host/stop_signals.hpp"
#ifdef __EMSCRIPTEN__
#include "engine/host/web/web_page.hpp"
#endif
#include "engine/image/image_codec.hpp"
#include "engine/image/image_scale.hpp"
#include "engine/render/gl/gl_renderer.hpp"

namespace engine {

namespace {

// Most a side of the icon handed to the window system: X takes a picture in
// one request of limited size (a 2048x2048 one ended the game before its
// first frame), and no title bar shows more.
constexpr int kMaxIconSide = 256;

// The window's icon is a picture from the pack, so it is the game's own art
// whatever folder the pack was found in.
void setWindowIcon(SDL_Window* window, const FileUtils& files, const std::string& name) {
    if (name.empty()) return;
    const std::string path = files.fullPathForFilename(name);
    if (path.empty()) {
        log("host: no window icon (%s not found)", name.c_str());
        return;
    }
    RgbaImage decoded;
    std::string why;
    if (!decodeImage(*files.reader(), path, decoded, why)) {
        log("host: no window icon (%s: %s)", name.c_str(), why.c_str());
        return;
    }
    RgbaImage image = shrinkToFit(decoded, kMaxIconSide);
    if (image.width != decoded.width)
        logInfo("host: window icon %s shrunk from %dx%d to %dx%d", name.c_str(), decoded.width,
                decoded.height, image.width, image.height);
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(image.pixels.data(), image.width, image.height, 32,
                                                           image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

// The frame the window manager puts around the window. It tells SDL only
// after the window is shown, in an event: a window that must shrink waits for
// it a little (with no window manager it never comes).
WindowBorders frameOf(SDL_Window* window) {
    WindowBorders b;
    // Waits about half a second at most, 50 tries of 10 ms. Four zero borders count as not known
    // yet, so a window that really has none takes the whole wait.
    for (int tries = 0; tries < 50; ++tries) {
        SDL_PumpEvents();
        if (SDL_GetWindowBordersSize(window, &b.top, &b.left, &b.bottom, &b.right) == 0 &&
            (b.top || b.left || b.bottom || b.right))
            return b;
        SDL_Delay(10);
    }
    return {};
}

// A window asked for larger than the screen shrinks to fit, its title bar on
// the screen. The window manager's frame is known only once the window is
// shown, so the fit is made again then.
WindowFit fitToScreen(SDL_Window* window, int width, int height) {
    SDL_Rect usable;
    // The first call comes before a window exists and measures display 0 without borders. SDL
    // returns a negative index on error, which also becomes display 0.
    const int display = window ? std::max(0, SDL_GetWindowDisplayIndex(window)) : 0;
    WindowFit asked;
    asked.width = width;
    asked.height = height;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return asked;
    WindowBorders borders;
    if (window) borders = frameOf(window);
    const Rect area(static_cast<float>(usable.x), static_cast<float>(usable.y), static_cast<float>(usable.w),
                    static_cast<float>(usable.h));
    return WindowFit::compute(width, height, area, borders);
}

}  // namespace

int DesktopHost::run(const Platform& platform, const HostOptions& options,
                     const ApplicationFactory& makeApp) {
    const char* program = platform.programName.c_str();
    std::optional<InputScript> script;
    if (!options.scriptFile.empty()) {
        std::string error;
        script.emplace();
        if (!InputScript::load(platform.fileReader(), options.scriptFile, *script, error)) {
            std::fprintf(stderr, "%s: %s\n", program, error.c_str());
            return 2;
        }
    }
    StopSignals::install();
    // Else SDL turns them into a quit event, and a second one would not end the run.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The click that brings the window back to the front is the child's
    // first touch, not one for the window manager alone.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "%s: no window system (%s); try --headless\n", program, SDL_GetError());
        return 1;
    }
    SdlQuitGuard sdl;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const WindowFit first = fitToScreen(nullptr, options.windowWidth, options.windowHeight);
    const int x = first.shrunk ? first.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const int y = first.shrunk ? first.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    SdlWindowHandle windowHandle{
        SDL_CreateWindow(platform.title.c_str(), x, y, first.width, first.height, flags)};
    SDL_Window* window = windowHandle.window;
    if (!window) {
        std::fprintf(stderr, "%s: cannot open a window (%s)\n", program, SDL_GetError());
        return 1;
    }
    SDL_SetWindowMinimumSize(window, WindowFit::kMinWidth, WindowFit::kMinHeight);
    if (!options.fullscreen && first.shrunk) {
        const WindowFit fit = fitToScreen(window, options.windowWidth, options.windowHeight);
        if (fit.shrunk) {
            SDL_SetWindowSize(window, fit.width, fit.height);
            SDL_SetWindowPosition(window, fit.x, fit.y);
        }
    }
    SdlGlContextHandle glContext{SDL_GL_CreateContext(window)};
    if (!glContext.context) {
        std::fprintf(stderr, "%s: no OpenGL ES 2.0 context (%s)\n", program, SDL_GetError());
        return 1;
    }
    if (SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);

    int code = 0;
    {
        GlRenderer renderer;
        WindowCanvas canvas(window);
        int pw = 0, ph = 0;
        SDL_GL_GetDrawableSize(window, &pw, &ph);
        // Into the back buffer, which lives as long as the window (the
        // picture's framebuffer is made anew when the window is resized);
        // its offscreen half warms what the picture is drawn into.
        if (renderer.ok()) renderer.warmUp(0, pw, ph);
        // A script must never wait for a player: its dialogs answer as the
        // headless host's do.
        SdlDialogs windowDialogs(window, platform.programName);
        LoggingDialogs scriptDialogs;
        HostDialogs& dialogs = script ? static_cast<HostDialogs&>(scriptDialogs) : windowDialogs;
        HostSession session(platform, options, renderer.ok() ? &renderer : nullptr, dialogs);
        logInfo("host: window on the %s video driver, %s, drawable %dx%d", SDL_GetCurrentVideoDriver(),
                renderer.deviceName().c_str(), pw, ph);
        setWindowIcon(window, session.context().files(), platform.iconImage);
        ScriptRecorder recorder;
        if (!options.recordFile.empty()) {
            std::string error;
            if (!recorder.open(options.recordFile, options.seed.value_or(1), platform.programName, error))
                std::fprintf(stderr, "%s: %s; not recording\n", program, error.c_str());
        }
        DesktopInput desktop(window, session, recorder);
        desktop.noteResize();
        std::optional<ScriptDriver> driver;
        if (script) {
            driver.emplace(*script, session);
            driver->applyLeadingSeeds();
        }
        session.launch(makeApp);
        WindowSurface surface(canvas, renderer, desktop, platform.programName);
        FrameLoop loop(session, driver ? &*driver : nullptr, frameLimit(options), options.shotsDir);
        std::string timesError;
        if (!options.frameTimesFile.empty() && !loop.recordFrameTimes(options.frameTimesFile, timesError)) {
            std::fprintf(stderr, "%s: %s\n", program, timesError.c_str());
            return 2;
        }
#ifdef __EMSCRIPTEN__
        WebPage(window, session, desktop, surface, loop).run();
#endif

        FrameClock clock;
        Uint64 last = SDL_GetPerformanceCounter();
        const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
        bool closed = false;
        while (!closed && !loop.ended() && !session.quitRequested()) {
            if (const int signal = StopSignals::caught()) {
                log("host: stopped by signal %d", signal);
                code = StopSignals::exitCode(signal);
                break;
            }
            SDL_Event e;
            while (SDL_PollEvent(&e))
                if (!desktop.handle(e)) closed = true;
            const Uint64 now = SDL_GetPerformanceCounter();
            const double elapsed = static_cast<double>(now - last) / frequency;
            last = now;
            if (desktop.resumed()) clock.resume();  // coming back: one step, no catching up
            int steps = clock.advance(elapsed);
            bool stepped = false;
            while (steps-- > 0 && !closed && loop.step(surface)) stepped = true;
            if (stepped) loop.present(surface);
            canvas.showIfNeeded(desktop.takeUncovered());
            if (stepped) loop.frameShown();
            if (session.inBackground())
                SDL_WaitEventTimeout(nullptr, 100);
            else if (!stepped)
                SDL_Delay(1);
        }
        if (loop.exitCode() != 0) code = loop.exitCode();
        if (recorder.isOpen()) recorder.command(session.steps(), "quit");
        recorder.close();
        logInfo("host: window closed after %llu frames", static_cast<unsigned long long>(session.steps()));
    }
    return code;
}

}  // namespace engine
