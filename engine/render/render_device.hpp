#pragma once
// The drawing backend as the scene module sees it: render targets for render
// textures. Implemented by the GLES2 renderer; absent (null in the context) in
// logic-only runs, where RenderTexture uses its stand-in.
#include <memory>
#include <string>

#include "engine/base/color.hpp"
#include "engine/base/live_objects.hpp"
#include "engine/render/render_sink.hpp"

namespace engine {

class Texture;

enum class ImageFormat { Png, Jpeg };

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
};

}  // namespace engine
