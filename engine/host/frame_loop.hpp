#pragma once
// The one frame step every host runs: the input script's commands for the
// frame, the dialogs asked for, the end check, the frame limit, the fixed
// step, the screenshots asked for, and the drawing. A host keeps only its
// surface (window, canvas or offscreen framebuffer), its GL context and its
// event pump, and calls step() as often as its clock says, then present().
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/host/frame_times.hpp"

namespace engine {

class GlRenderer;
class HostSession;
class ScriptDriver;

// What a host draws into.
class FrameSurface {
public:
    virtual ~FrameSurface() = default;
    // Null when nothing is drawn (no GL, or a renderer that did not start).
    virtual GlRenderer* renderer() = 0;
    virtual uint32_t framebuffer() const { return 0; }
    // In pixels, as of now (a window may have been resized).
    virtual void pixelSize(int& width, int& height) = 0;
    // Screenshots asked for by the player since the last step (a key), as
    // the files to write: the host keeps them where the player finds them.
    virtual std::vector<std::string> takeShots() { return {}; }
    // True where nothing paces the frames: every step is drawn (the
    // headless host); else a host draws once after its steps, in present().
    virtual bool drawsEveryStep() const { return false; }
    // After each frame drawn by step() (drawsEveryStep).
    virtual void drawn() {}
    // Whether framebuffer() keeps its pixels from one frame to the next (an
    // offscreen one): then only what changed is drawn into it.
    virtual bool keepsPixels() const { return false; }
    // A frame drawn into it changed its pixels (a window shows them then).
    virtual void pixelsChanged() {}
    // A screenshot was written; `player` when takeShots() asked for it.
    virtual void shotSaved(const std::string& /*path*/, bool /*player*/) {}
};

class FrameLoop {
public:
    // `script` may be null; `frameLimit` 0 is none; screenshots go into `shotsDir`.
    FrameLoop(HostSession& session, ScriptDriver* script, uint64_t frameLimit, std::string shotsDir);

    // One fixed frame. False when the run ends: the script or the game said
    // so (after a screenshot asked for on the last frame), a stop signal came,
    // or the frame limit was reached; endReason() says which.
    bool step(FrameSurface& surface);
    // Draws the running scene once more (what a host shows after its steps),
    // telling the surface when its pixels changed; false when the
    // framebuffer does not hold the frame (in the background, or no renderer).
    bool present(FrameSurface& surface);
    // A host that draws in present() calls this once the frame is on the
    // screen (after its swap), whenever step() ran since the last call.
    void frameShown();

    // Each frame's time into `path` from now on (FrameTimes), a surface
    // that draws every step finishing each frame before its time is taken;
    // the summary goes into the log when the loop ends. False with `error`.
    bool recordFrameTimes(const std::string& path, std::string& error);

    bool ended() const { return ended_; }
    const char* endReason() const { return reason_; }
    // 0, or 1 when a screenshot could not be taken, kFrameLimitExit, or the
    // signal's code.
    int exitCode() const { return code_; }

private:
    bool end(const char* why);
    // Each path with whether the player asked for it.
    void screenshots(FrameSurface& surface, const std::vector<std::pair<std::string, bool>>& shots,
                     bool drawn);

    HostSession& session_;
    FrameTimes times_;
    ScriptDriver* script_;
    uint64_t limit_;
    std::string shotsDir_;
    bool ended_ = false;
    const char* reason_ = "";
    int code_ = 0;
};

}  // namespace engine
