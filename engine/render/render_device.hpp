#pragma once
// The drawing backend as the scene module sees it: render targets for render
// textures. Implemented by the GLES2 renderer; absent (null in the context) in
// logic-only runs, where RenderTexture uses its stand-in.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/color.hpp"
#include "engine/base/geometry.hpp"
#include "engine/base/live_objects.hpp"
#include "engine/image/image_format.hpp"
#include "engine/render/render_sink.hpp"

namespace engine {

class Texture;

class RenderTarget {
public:
    virtual ~RenderTarget() = default;
    // Between begin and end, draws emitted into sink() land in the target.
    virtual void begin() = 0;
    virtual void end() = 0;
    virtual RenderSink& sink() = 0;
    virtual void clear(Color4F color) = 0;
    // Writes the pixels to `path` as a whole; finished when it returns. False
    // (with `error`; the old file untouched) on failure; the caller logs.
    virtual bool save(const std::string& path, ImageFormat format, std::string& error) = 0;
    // The same, finished later: the pixels are taken now, the encoding and
    // writing go on elsewhere, and `done` runs on the engine's thread once
    // the file is complete (or could not be written). Here at once, through
    // save(); a device target hands the work to the context's PictureWriter.
    virtual void saveLater(const std::string& path, ImageFormat format,
                           std::function<void(bool ok, const std::string& error)> done) {
        std::string error;
        const bool ok = save(path, format, error);
        if (done) done(ok, error);
    }
    // A picture read back in parts as it is drawn (a drawing spread over
    // frames, a band of rows at a time): rows [y0, y1), counted from the
    // bottom, into `rows` (pixelWidth() * pixelHeight() * 4 bytes, as
    // saveLater reads them) at their place. Nothing where nothing spreads.
    virtual void readRows(int /*y0*/, int /*y1*/, std::vector<uint8_t>& /*rows*/) {}
    // saveLater with the pixels readRows gave, every row of them read since
    // the last change. By default the target reads them itself.
    virtual void saveRowsLater(const std::string& path, ImageFormat format, std::vector<uint8_t> /*rows*/,
                               std::function<void(bool ok, const std::string& error)> done) {
        saveLater(path, format, std::move(done));
    }
    // The part of the target (its points, from the bottom-left corner) that
    // anything was drawn into since it was last cleared to transparent; every
    // pixel outside it is transparent. Null when nothing was. The whole target
    // where that is not tracked.
    virtual std::optional<Rect> drawnArea() const {
        return Rect(0.f, 0.f, static_cast<float>(pixelWidth()), static_cast<float>(pixelHeight()));
    }
    // Whether a drawing into it gains by being spread over frames (a device
    // that draws as it is asked, not one that finishes a frame's work later,
    // gains nothing). Such a target finishes what waits before it changes.
    virtual bool spreadsOverFrames() const { return false; }
    // The texture that shows the target's pixels (drawn by the RenderTexture).
    virtual const Texture* texture() const = 0;
    virtual int pixelWidth() const = 0;
    virtual int pixelHeight() const = 0;

private:
    LiveCounted<LiveKind::RenderTarget> live_;
};

class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    // A target of w x h points.
    virtual std::unique_ptr<RenderTarget> createRenderTarget(int width, int height) = 0;
    // The texture will be drawn soon (its scene is being built): its pixels
    // may start decoding now. Nothing by default.
    virtual void prefetch(const Texture& /*texture*/) {}
};

}  // namespace engine
