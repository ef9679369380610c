/*
 * Runs one game on an engine context for the host that owns the session. The constructor sets the
 * context up from the platform's and the host's options, and launch creates the game's application
 * in it. After that the host calls step for game time, draw for pictures and showPendingDialogs
 * between frames. Flags join these calls: a service called by the game marks a dialog as pending,
 * and a settled scene change makes the next draw drop unused textures.
 */
#include "engine/host/host_session.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "engine/assets/file_utils.hpp"
#include "engine/audio/audio_engine.hpp"
#include "engine/base/live_objects.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/core/director.hpp"
#include "engine/host/data_folder.hpp"
#include "engine/host/host_dialogs.hpp"
#include "engine/host/host_services.hpp"
#include "engine/host/leak_check.hpp"
#include "engine/host/third_party_lines.hpp"
#include "engine/image/pixel_image.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/scene/scene.hpp"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string screenName(const Scene* scene) {
    if (!scene) return "none";
    return scene->name().empty() ? "unnamed" : scene->name();
}

// An empty path stays empty, as a lone slash would mean the root folder.
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// Tells one run's lines from the next (and from another game's on the same folder).
std::string runHeader(const std::string& program) {
    char when[64] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    return "--- " + program + " run, process " + std::to_string(::getpid()) + ", " + when + " ---";
}

// The share dialog's text with the picture's path in its place.
std::string withPath(std::string text, const std::string& path) {
    const std::string mark = "{path}";
    if (const size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), path);
    return text;
}

}  // namespace

// The order matters: the log file opens in setUpDataFolder, ahead of the library lines and the
// search paths, so that their messages can reach it too.
HostSession::HostSession(const Platform& platform, const HostOptions& options, RenderDevice* device,
                         HostDialogs& dialogs)
    : platform_(platform),
      context_(std::make_unique<Context>()),
      dialogs_(dialogs),
      letterbox_(options.letterbox) {
    scope_.emplace(*context_);
    context_->log().setEchoLevel(options.verbose ? LogLevel::Debug : LogLevel::Warning);
    touches_ = std::make_unique<TouchTracker>(context_->director());
    context_->setRenderDevice(device);
    if (device) LeakCheck::keepGlDriverMapped();
    if (platform_.reader) context_->files().setReader(platform_.reader);
    setUpDataFolder(options);
    if (options.libraryLinesToLog) {
        // Remembers whether the capture really started here: step and the destructor leave it
        // alone otherwise.
        ownsLibraryLines_ = ThirdPartyLines::start(platform_.programName + ": ");
        if (ownsLibraryLines_ && platform_.routeLibraryLog) platform_.routeLibraryLog(&ThirdPartyLines::note);
    }
    setUpSearchPaths(options);
    if (platform_.makeAudio)
        if (std::unique_ptr<AudioEngine> audio = platform_.makeAudio()) context_->setAudio(std::move(audio));
    // Without a seed option each run starts the generator at 1.
    context_->random().seed(options.seed.value_or(1));
    registerServices();
}

// The application goes first, then the touch tracker, which was built on the context's director.
// The last library lines are taken while the context still has a log to hold them.
HostSession::~HostSession() {
    // Scenes and nodes reach the context while they go: it must still be current.
    app_.reset();
    touches_.reset();
    if (ownsLibraryLines_) {
        ThirdPartyLines::takeInto(context_->log(), true);
        if (platform_.routeLibraryLog) platform_.routeLibraryLog(nullptr);
        ThirdPartyLines::stop();
    }
    // Read now, because the level goes with the context's log on the next line.
    const LogLevel echo = context_->log().echoLevel();
    context_.reset();
    scope_.reset();
    // With the context gone the line goes to the process's own log, which
    // echoes at the player's level too.
    currentLog().setEchoLevel(echo);
    logLiveObjects("at quit");
}

void HostSession::logLiveObjects(const char* when) {
#ifndef NDEBUG
    logInfo("host: live objects %s: %s", when, LiveObjects::describe().c_str());
#else
    (void)when;
#endif
}

Director& HostSession::director() {
    return context_->director();
}

AudioEngine& HostSession::audio() {
    return context_->audio();
}

void HostSession::setUpDataFolder(const HostOptions& options) {
    // The executable checked the player's folder already (an unusable one
    // stops it); here a failure only leaves the game without one.
    std::string path, error;
    if (!prepareDataFolder(options.dataDir, platform_, path, error)) {
        log("host: %s; the picture cannot be saved", error.c_str());
        return;
    }
    // File names are added to this path with no separator, below and in sharePicturePath, so it
    // has to end in a slash already.
    context_->files().setWritablePath(path);
    if (platform_.logFileName.empty()) return;
    // Every run's lines, debug ones included, after a line of its own.
    const std::string logPath = path + platform_.logFileName;
    std::string why;
    if (!context_->log().openFile(logPath, runHeader(platform_.programName), &why))
        log("host: cannot write the log file %s (%s)", logPath.c_str(), why.c_str());
}

void HostSession::setUpSearchPaths(const HostOptions& options) {
    std::vector<std::string> dirs;
    const auto addIfThere = [&](const std::string& dir) {
        std::error_code ec;
        if (dir.empty() || !fs::is_directory(dir, ec)) return;
        // Brings spellings of one folder to the same form before the comparison: 'assets' and
        // './assets/' become one absolute path with a slash at its end.
        const std::string canonical = withSlash(fs::weakly_canonical(dir, ec).string());
        for (const auto& d : dirs)
            if (d == canonical) return;
        dirs.push_back(canonical);
    };
    if (!options.assetOverrideDir.empty()) {
        std::error_code ec;
        if (!fs::is_directory(options.assetOverrideDir, ec))
            log("host: asset folder %s does not exist", options.assetOverrideDir.c_str());
        addIfThere(options.assetOverrideDir);
    }
    for (const std::string& dir : platform_.assetDirs) addIfThere(dir);
    if (dirs.empty()) log("host: no asset folder found; every image will be a placeholder");
    context_->files().setSearchPaths(dirs);
}

// An empty name means that the platform does not have that service, and nothing is registered. The
// dialog services hold this, so they must not be called once the session is gone.
void HostSession::registerServices() {
    const Platform::Services& names = platform_.services;
    const auto offer = [this](const std::string& name, std::function<void()> fn) {
        if (!name.empty()) context_->host().registerService(name, std::move(fn));
    };
    offer(names.fullScreenAd, [] { logInfo("host: full-screen advertisement asked (none on this host)"); });
    offer(names.appsPage, [] { logInfo("host: more apps page asked (none on this host)"); });
    // Dialogs wait for the end of the frame: the caller returns at once.
    offer(names.exitDialog, [this] { exitDialogPending_ = true; });
    // A flag, not a count: two requests before the next showPendingDialogs open one dialog.
    offer(names.shareDialog, [this] { shareDialogPending_ = true; });
}

std::string HostSession::sharePicturePath() const {
    return context_->files().getWritablePath() + platform_.sharePicture;
}

// Each flag is cleared before its dialog opens, so a request made meanwhile is kept for the next
// call. Agreeing to leave only sets quit_; a pending share dialog is still shown afterwards.
void HostSession::showPendingDialogs() {
    const Platform::Dialogs& say = platform_.dialogs;
    if (exitDialogPending_) {
        exitDialogPending_ = false;
        if (dialogs_.askYesNo(platform_.title, say.exitText, say.exitYes, say.exitNo)) {
            logInfo("host: leaving on the player's request");
            quit_ = true;
        }
    }
    if (shareDialogPending_) {
        shareDialogPending_ = false;
        const std::string path = sharePicturePath();
        if (dialogs_.askYesNo(say.shareTitle, withPath(say.shareText, path), say.shareOpen, say.shareClose))
            dialogs_.openFile(path);
    }
}

void HostSession::setFrameSize(int width, int height) {
    context_->director().setFrameSize(Size(static_cast<float>(width), static_cast<float>(height)));
}

// A missing application or a refused launch sets quit_, which quitRequested reports to the host.
// An application that refused is kept until the destructor.
void HostSession::launch(const ApplicationFactory& makeApp) {
    app_ = makeApp();
    if (!app_ || !app_->applicationDidFinishLaunching()) {
        log("host: the game did not launch");
        quit_ = true;
        return;
    }
    // The player's choice of fit keeps the frame the game chose.
    if (letterbox_) director().setDesignResolutionSize(director().getWinSize(), FitPolicy::Letterbox);
    noteRunningScene();
}

void HostSession::mouseWheel(Vec2 view, Vec2 notches) {
    if (!director().isOnPicture(view)) return;
    director().dispatchMouseWheel(view, notches);
}

void HostSession::step() {
    // Counted before the check below, so step numbers and audio move on even while the director is
    // not animating.
    ++steps_;
    if (ownsLibraryLines_) ThirdPartyLines::takeInto(context_->log());
    context_->audio().update(kStep);
    if (!director().isAnimating()) return;
    touches_->frameStarts();
    director().tick();
    noteRunningScene();
}

// Finds scene changes by comparing with what the last call stored. With a transition, the call
// that first sees the new scene just logs its name; when a later call finds the transition over,
// lastTransitioning_ is still true from the call before, and the change counts as settled. The
// next call sees nothing new. Without a transition a change settles in the call that sees it.
void HostSession::noteRunningScene() {
    const Scene* running = director().getRunningScene();
    const bool transitioning = director().isTransitioning();
    if (running != lastScene_) logInfo("host: running scene %s", screenName(running).c_str());
    // Once a change has settled, what the old scene alone drew can go, and
    // the new scene takes touches (none reach a scene during a transition).
    if ((running != lastScene_ || lastTransitioning_) && !transitioning) {
        releaseAfterDraw_ = true;
        logInfo("host: %s takes input", screenName(running).c_str());
        // Without drawing nothing is released later: the change has settled now.
        if (!context_->renderDevice()) logLiveObjects("after the scene change");
    }
    // Only compared, not followed: the old scene may be deleted by the next call.
    lastScene_ = running;
    lastTransitioning_ = transitioning;
}

std::optional<FrameRedraw::Drawn> HostSession::draw(GlRenderer& renderer, uint32_t framebuffer,
                                                    int pixelWidth, int pixelHeight, bool keepsPixels) {
    if (!director().isAnimating()) return std::nullopt;
    // The viewport in framebuffer pixels (GL's y up); the framebuffer may have
    // more pixels than the view has points (a high-density screen).
    const Rect port = director().getViewportRect();
    const Size frame = director().getFrameSize();
    // Framebuffer pixels per view point, such as 1600 / 800 = 2. An empty frame gives 1 instead of
    // a division by zero.
    const float sx = frame.width > 0.f ? static_cast<float>(pixelWidth) / frame.width : 1.f;
    const float sy = frame.height > 0.f ? static_cast<float>(pixelHeight) / frame.height : 1.f;
    const auto px = [](float v) { return static_cast<int>(std::lround(v)); };
    // The edges are rounded and the size is their difference: edges at 0.4 and 10.6 give 0 and 11,
    // thus 11 pixels, where rounding the width of 10.2 would give 10.
    const int x0 = px(port.getMinX() * sx), x1 = px(port.getMaxX() * sx);
    const int top = px(port.getMinY() * sy), bottom = px(port.getMaxY() * sy);
    // The view counts y from the top, GL from the bottom: in a framebuffer 1200 pixels high, a top
    // of 0 and a bottom of 1000 give a box that starts at 1200 - 1000 = 200.
    const GlRenderer::PixelBox viewport{x0, pixelHeight - bottom, x1 - x0, bottom - top};
    FrameRedraw::Drawn drawn = FrameRedraw::Drawn::Whole;
    // With kept pixels the scene is first drawn into redraw_'s own frame, and redraw_ then decides
    // how much of it reaches the framebuffer, which can be nothing.
    if (keepsPixels) {
        director().drawFrame(redraw_.frame());
        drawn =
            redraw_.draw(renderer, framebuffer, pixelWidth, pixelHeight, director().getWinSize(), viewport);
    } else {
        // Drawn whole every time: nothing to compare with.
        redraw_.forget();
        renderer.beginFrame(framebuffer, director().getWinSize(), viewport);
        director().drawFrame(renderer);
        renderer.endFrame();
    }
    // Frames drawn (a still screen draws none), some 30 s of a moving one.
    constexpr uint64_t kIdleFrames = 30 * 60;
    // Comes after the drawing, so that the new scene's textures have just been used and only idle
    // ones go. If draw returned early, the flag waits for the next call.
    if (releaseAfterDraw_) {
        releaseAfterDraw_ = false;
        renderer.releaseUnusedTextures(0);
        logLiveObjects("after the scene change");
    } else if (drawn != FrameRedraw::Drawn::Nothing && renderer.frameNumber() % 600 == 0) {
        // A sweep at each 600th frame, ten seconds at 60 a second. A still screen keeps its frame
        // number, so without the test for Nothing it could sweep at each call.
        renderer.releaseUnusedTextures(kIdleFrames);
    }
    return drawn;
}

bool HostSession::saveScreenshot(GlRenderer& renderer, uint32_t framebuffer, int pixelWidth, int pixelHeight,
                                 const std::string& path) {
    PixelImage image = renderer.readPixels(framebuffer, pixelWidth, pixelHeight);
    // Bytes 3, 7, 11 and so on are the alpha values. Blending can leave them below 255, which
    // would make parts of the PNG see-through.
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    std::string error;
    if (!encodeImageFile(path, ImageFormat::Png, image, error)) {
        log("host: could not write screenshot %s: %s", path.c_str(), error.c_str());
        return false;
    }
    logInfo("host: screenshot %s", path.c_str());
    return true;
}

void HostSession::backKey() {
    director().dispatchBackKey();
}

// A repeated event is ignored, so the application hears of each change once. Touches end first, so
// none is still held down when the application is told.
void HostSession::enterBackground() {
    if (background_) return;
    background_ = true;
    touches_->endAll();
    if (app_) app_->applicationDidEnterBackground();
}

void HostSession::enterForeground() {
    if (!background_) return;
    background_ = false;
    if (app_) app_->applicationWillEnterForeground();
}

}  // namespace engine
