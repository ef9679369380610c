#include "engine/scene/render_texture.hpp"

#include <algorithm>

#include "engine/assets/file_utils.hpp"
#include "engine/base/log.hpp"
#include "engine/core/context.hpp"
#include "engine/image/image_codec.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/picture_writer.hpp"
#include "engine/scene/textured_quad.hpp"

namespace engine {

RecordingRenderTarget::RecordingRenderTarget(int w, int h)
    : w_(std::max(1, w)), h_(std::max(1, h)), texture_("render target", w_, h_, false) {
    texture_.flippedV = true;
}

void RecordingRenderTarget::begin() {
    ++begins_;
    open_ = true;
}

void RecordingRenderTarget::end() {
    open_ = false;
}

void RecordingRenderTarget::clear(Color4F) {
    draws_.clear();
    total_ = 0;
}

bool RecordingRenderTarget::save(const std::string& path, ImageFormat format, std::string& error) {
    // The stand-in has no pixels: a transparent (black as JPEG) canvas of the
    // right size keeps the file valid for whoever opens it next.
    const std::vector<uint8_t> pixels(size_t(w_) * size_t(h_) * 4, 0);
    return encodeImage(path, pixels.data(), w_, h_, format, false, 90, error);
}

void RecordingRenderTarget::drawTriangles(const Texture* texture, BlendFunc blend,
                                          std::span<const Vertex> vertices,
                                          std::span<const uint16_t> indices) {
    if (vertices.empty()) return;
    auto record = [&](std::span<const Vertex> vs) {
        float minX = vs[0].pos.x, maxX = minX, minY = vs[0].pos.y, maxY = minY;
        for (const Vertex& v : vs) {
            minX = std::min(minX, v.pos.x);
            maxX = std::max(maxX, v.pos.x);
            minY = std::min(minY, v.pos.y);
            maxY = std::max(maxY, v.pos.y);
        }
        if (draws_.size() >= kKeep) draws_.erase(draws_.begin(), draws_.begin() + kKeep / 4);
        draws_.push_back({texture, blend, {(minX + maxX) / 2, (minY + maxY) / 2}, vs[0].color});
        ++total_;
    };
    // Quad lists (four vertices, six indices each) are recorded quad by quad;
    // anything else (a grid mesh) as one draw.
    if (vertices.size() % 4 == 0 && indices.size() == vertices.size() / 4 * 6) {
        for (size_t i = 0; i < vertices.size(); i += 4) record(vertices.subspan(i, 4));
    } else {
        record(vertices);
    }
}

struct RenderTexture::Spread {
    using Done = std::function<void(bool ok, const std::string& error)>;
    struct Save {
        std::string path;
        ImageFormat format;
        Done done;
    };
    std::shared_ptr<RenderTarget> target;
    DrawList list;
    int band = 0;
    // Saves asked for while bands were still to come. Their pixels are read
    // a band at a time, at the step after the one that drew it, so that no
    // frame waits for the device: the rows below rowsRead are in `rows`.
    std::vector<Save> saves;
    std::vector<uint8_t> rows;
    int rowsRead = 0;

    bool finished() const { return band >= kPictureBands; }
    // Every band drawn and every save handed on.
    bool done() const { return finished() && saves.empty(); }
    // The first row above band b (whole pixel rows: a row drawn in two bands
    // would be blended twice).
    int rowAbove(int b) const { return target->pixelHeight() * b / kPictureBands; }
    // One step: reads what earlier steps drew (the device has done it by
    // now: reading it costs a copy, not a wait), then draws the next band of
    // rows, bottom first. After the last band, one more step reads it and
    // hands the pixels on. True when there is nothing left to do.
    bool drawBand() {
        if (!saves.empty()) {
            // No band touches the rows of another, and nothing else draws
            // into the target before the last step (it finishes the drawing
            // first): the rows are read as they will be saved.
            const int drawn = rowAbove(band);
            target->readRows(rowsRead, drawn, rows);
            rowsRead = drawn;
        }
        if (finished()) {
            handOn();
            return true;
        }
        const int w = target->pixelWidth();
        const int y0 = rowAbove(band), y1 = rowAbove(band + 1);
        ++band;
        target->begin();
        RenderSink& sink = target->sink();
        sink.pushScissor(Rect(0.f, float(y0), float(w), float(y1 - y0)));
        list.replayRows(sink, float(y0), float(y1));
        sink.popScissor();
        target->end();
        return done();
    }
    void handOn() {
        for (size_t i = 0; i < saves.size(); ++i) {
            std::vector<uint8_t> pixels = i + 1 < saves.size() ? rows : std::move(rows);
            target->saveRowsLater(saves[i].path, saves[i].format, std::move(pixels),
                                  std::move(saves[i].done));
        }
        saves.clear();
    }
    // The rows of the bands drawn so far are read at the next step.
    void addSave(std::string path, ImageFormat format, Done done) {
        if (saves.empty()) {
            rows = context().pictures().buffer(static_cast<size_t>(target->pixelWidth()) *
                                               static_cast<size_t>(target->pixelHeight()) * 4);
            rowsRead = 0;
        }
        saves.push_back({std::move(path), format, std::move(done)});
    }
};

RenderTexture::RenderTexture() {
    setAnchorPoint({0.5f, 0.5f});
}

std::unique_ptr<RenderTexture> RenderTexture::create(int width, int height) {
    auto rt = std::make_unique<RenderTexture>();
    width = std::max(1, width);
    height = std::max(1, height);
    if (RenderDevice* device = context().renderDevice())
        rt->target_ = device->createRenderTarget(width, height);
    if (!rt->target_) {
        auto recording = std::make_unique<RecordingRenderTarget>(width, height);
        rt->recording_ = recording.get();
        rt->target_ = std::move(recording);
    }
    rt->setContentSize({float(width), float(height)});
    return rt;
}

void RenderTexture::begin() {
    if (drawing_) return;
    target_->begin();
    drawing_ = true;
}

void RenderTexture::drawNode(Node& node) {
    if (&node == this) return;  // a canvas cannot show itself
    const bool wrap = !drawing_;
    if (wrap) begin();
    node.visit(target_->sink(), AffineTransform::identity());
    if (wrap) end();
}

void RenderTexture::drawNodeOverFrames(Node& node) {
    if (&node == this) return;
    if (!target_->spreadsOverFrames()) return drawNode(node);
    auto spread = std::make_shared<Spread>();
    spread->target = target_;
    node.visit(spread->list, AffineTransform::identity());
    spread_ = spread;
    context().pictures().drawLater([spread] { return spread->drawBand(); });
}

void RenderTexture::end() {
    if (!drawing_) return;
    target_->end();
    drawing_ = false;
}

void RenderTexture::clear(Color4F color) {
    target_->clear(color);
}

bool RenderTexture::saveToFile(const std::string& fileName, ImageFormat format) {
    const std::string dir = context().files().getWritablePath();
    const std::string path = dir + fileName;
    if (dir.empty() || fileName.empty()) {
        log("could not save picture to %s: no writable directory", path.c_str());
        return false;
    }
    if (drawing_) end();
    if (spread_ && !spread_->done()) context().pictures().finishDrawing();
    std::string error;
    if (!target_->save(path, format, error)) {
        log("could not save picture to %s: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

void RenderTexture::saveToFile(const std::string& fileName, ImageFormat format,
                               std::function<void(bool saved)> then) {
    const std::string dir = context().files().getWritablePath();
    const std::string path = dir + fileName;
    if (dir.empty() || fileName.empty()) {
        log("could not save picture to %s: no writable directory", path.c_str());
        if (then) then(false);
        return;
    }
    if (drawing_) end();
    auto done = [path, then = std::move(then)](bool ok, const std::string& error) {
        if (!ok) log("could not save picture to %s: %s", path.c_str(), error.c_str());
        if (then) then(ok);
    };
    if (spread_ && !spread_->done()) {
        // Read back as the bands are drawn, handed on after the last.
        spread_->addSave(path, format, std::move(done));
        return;
    }
    target_->saveLater(path, format, std::move(done));
}

void RenderTexture::draw(RenderSink& sink, const AffineTransform& world) {
    const Texture* tex = target_->texture();
    if (!tex) return;
    const Size s = getContentSize();
    const Rect whole(0.f, 0.f, s.width, s.height);
    const Color4B colour = premultiplied(getColor(), getOpacity());
    // Outside what was drawn into it the canvas is transparent, and drawing
    // that changes no pixel: a clip keeps the device to the part that can.
    // The quad stays whole, so every pixel inside is what it always was;
    // the margin covers the filter's reach from the pixels just outside.
    const std::optional<Rect> drawn = clipToDrawn_ ? target_->drawnArea() : whole;
    if (!drawn) return;
    const float sx = s.width / static_cast<float>(target_->pixelWidth());
    const float sy = s.height / static_cast<float>(target_->pixelHeight());
    constexpr float kMargin = 2.f;
    const float x0 = std::max(0.f, (drawn->getMinX() - kMargin) * sx);
    const float y0 = std::max(0.f, (drawn->getMinY() - kMargin) * sy);
    const float x1 = std::min(s.width, (drawn->getMaxX() + kMargin) * sx);
    const float y1 = std::min(s.height, (drawn->getMaxY() + kMargin) * sy);
    if (x1 <= x0 || y1 <= y0) return;
    const bool clip = x0 > 0.f || y0 > 0.f || x1 < s.width || y1 < s.height;
    if (clip) sink.pushScissor(world.apply(Rect(x0, y0, x1 - x0, y1 - y0)));
    emitQuad(sink, tex, BlendFunc::premultiplied(), world, whole, uvFor(tex, 0.f, 0.f, 1.f, 1.f), colour);
    if (clip) sink.popScissor();
}

}  // namespace engine
