#pragma once
// What both hosts share: the engine context and its services, the game's
// application object, touches, life-cycle and the fixed frame step. A host
// owns one session and drives it; the renderer and the GL context must
// outlive it (render targets point at the renderer).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/context.hpp"
#include "engine/host/application.hpp"
#include "engine/host/command_line.hpp"
#include "engine/host/platform.hpp"
#include "engine/host/touch_tracker.hpp"
#include "engine/render/gl/frame_redraw.hpp"

namespace engine {

class AudioEngine;
class GlRenderer;
class HostDialogs;
class Scene;
class Director;

using ApplicationFactory = std::function<std::unique_ptr<Application>()>;

class HostSession {
public:
    static constexpr double kStep = 1.0 / 60.0;

    // Sets up the file reader, the data folder and the log file in it, search
    // paths, the audio engine, the random seed and the four services, all as
    // `platform` has them; `device` may be null (no drawing).
    HostSession(const Platform& platform, const HostOptions& options, RenderDevice* device,
                HostDialogs& dialogs);
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // The view size in window pixels (touch coordinates).
    void setFrameSize(int width, int height);
    // Runs the game's launch; with --letterbox the frame it chose keeps its shape.
    void launch(const ApplicationFactory& makeApp);
    // The mouse wheel over a view point; `notches` y > 0 rolls away from the
    // player. Nothing on a letterbox bar.
    void mouseWheel(Vec2 view, Vec2 notches);

    Context& context() { return *context_; }
    Director& director();
    TouchTracker& touches() { return *touches_; }
    AudioEngine& audio();
    const Platform& platform() const { return platform_; }

    // One fixed frame (no time passes in the game while in the background);
    // resting touches report their place first.
    void step();
    uint64_t steps() const { return steps_; }
    // Draws the running scene into `framebuffer` (FrameRedraw: only what
    // changed where `keepsPixels`, the framebuffer holding the last frame
    // drawn into it); none when nothing was drawn (in the background).
    std::optional<FrameRedraw::Drawn> draw(GlRenderer& renderer, uint32_t framebuffer, int pixelWidth,
                                           int pixelHeight, bool keepsPixels = false);
    // Writes the pixels of `framebuffer` as an opaque PNG.
    bool saveScreenshot(GlRenderer& renderer, uint32_t framebuffer, int pixelWidth, int pixelHeight,
                        const std::string& path);

    void backKey();
    void enterBackground();
    void enterForeground();
    bool inBackground() const { return background_; }

    // Dialogs asked for during a frame are shown between frames.
    void showPendingDialogs();
    // Where the share service finds the picture the game saved.
    std::string sharePicturePath() const;
    bool quitRequested() const { return quit_; }
    void requestQuit() { quit_ = true; }

private:
    // Debug builds log the live-object counts (engine/base/live_objects.hpp).
    static void logLiveObjects(const char* when);
    void setUpDataFolder(const HostOptions& options);
    void setUpSearchPaths(const HostOptions& options);
    void registerServices();
    void noteRunningScene();

    Platform platform_;
    std::unique_ptr<Context> context_;
    std::optional<ContextScope> scope_;
    std::unique_ptr<TouchTracker> touches_;
    std::unique_ptr<Application> app_;
    HostDialogs& dialogs_;
    bool letterbox_ = false;
    bool ownsLibraryLines_ = false;
    uint64_t steps_ = 0;
    bool background_ = false;
    bool quit_ = false;
    bool exitDialogPending_ = false;
    bool shareDialogPending_ = false;
    const Scene* lastScene_ = nullptr;
    bool lastTransitioning_ = false;
    bool releaseAfterDraw_ = false;
    FrameRedraw redraw_;
};

}  // namespace engine
