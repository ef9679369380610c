#pragma once
// What a node tree drew, kept to be drawn again: the textures, blends,
// vertices and clips in the order they came. A picture taken now can then be
// drawn later, or in parts, exactly as it would have been drawn now; two
// frames' lists tell where their pictures can differ.
// Textures are held by pointer (with the serial of their pixels then): a
// list played back needs them alive and as they were. Compared, it only
// looks at the pointers and serials.
#include <cstdint>
#include <vector>

#include "engine/base/geometry.hpp"
#include "engine/render/render_sink.hpp"

namespace engine {

class DrawList : public RenderSink {
public:
    // `keepsMemos`: kept quads are played back as kept quads, with the
    // caller's memo. Only for a list played back before any node changes
    // (a frame recorded and drawn at once): a memo must not see an old quad.
    explicit DrawList(bool keepsMemos = false) : keepsMemos_(keepsMemos) {}

    void drawTriangles(const Texture* texture, BlendFunc blend, std::span<const Vertex> vertices,
                       std::span<const uint16_t> indices) override;
    void drawQuad(const Texture* texture, BlendFunc blend, const Vertex (&v)[4]) override;
    void drawKeptQuad(const Texture* texture, BlendFunc blend, const Vertex (&v)[4], QuadMemo& memo) override;
    void pushScissor(const Rect& worldRect) override;
    void popScissor() override;

    // Everything recorded, into `sink`, in order.
    void replay(RenderSink& sink) const;
    // The same for a band of rows [y0, y1) drawn under a clip to it: the
    // draws that lie wholly above or below it (a point's margin for
    // rounding) are left out, as they could not change a pixel of it.
    void replayRows(RenderSink& sink, float y0, float y1) const;
    // The same for an area (world points) drawn under a clip to it: the
    // draws wholly outside it, by the same margin, are left out.
    void replayWithin(RenderSink& sink, const Rect& area) const;
    bool empty() const { return steps_ == 0; }
    void clear();
    // Whether any draw uses `texture`.
    bool uses(const Texture* texture) const;
    // Every texture drawn, once for each draw.
    template <class F>
    void forEachTexture(F&& f) const {
        for (size_t i = 0; i < steps_; ++i)
            if (step_[i].texture) f(*step_[i].texture);
    }

    // Where the picture this list draws can differ from the one `before`
    // drew (world points, draws and clips as they were): the draws that are
    // not the same at the same place in both lists, with the same textures
    // and pixels in them and under the same clip, each where it lies (within
    // its clip), in one box. Every pixel outside it is drawn by the same
    // draws in the same order in both.
    // A change of `frame` (its points from 0, 0) over three quarters of it
    // or more counts as everywhere.
    struct Change {
        bool any = false;
        // A draw whose place is unknown (a NaN), or most of the frame.
        bool everywhere = false;
        Rect area;
    };
    Change changeFrom(const DrawList& before, Size frame) const;

private:
    enum class Kind : uint8_t { Triangles, Quad, Push, Pop };
    struct Step {
        const Texture* texture;
        // The texture's pixels as they were when it was drawn.
        uint64_t serial;
        // A kept quad's memo (keepsMemos only).
        QuadMemo* memo;
        BlendFunc blend;
        uint32_t firstVertex, vertexCount;
        uint32_t firstIndex, indexCount;
        // A draw's vertices lie in this box (all of it for a NaN). A clip
        // keeps its rectangle here as given: origin x, y, width, height.
        float minX, minY, maxX, maxY;
        Kind kind;
    };
    // The storage is kept from frame to frame (clear() keeps it): a frame
    // recorded again allocates nothing.
    Step& addStep(Kind kind) {
        if (steps_ == step_.size()) growSteps();
        Step& s = step_.data()[steps_++];
        s.kind = kind;
        return s;
    }
    Vertex* addVertices(size_t n) {
        if (vertices_ + n > vertex_.size()) growVertices(n);
        Vertex* out = vertex_.data() + vertices_;
        vertices_ += n;
        return out;
    }
    [[gnu::noinline]] void growSteps();
    [[gnu::noinline]] void growVertices(size_t n);
    // A draw's step and vertices; its box is placed by the caller.
    [[gnu::always_inline]] inline Step& addDraw(Kind kind, const Texture* texture, BlendFunc blend,
                                                const Vertex* vertices, size_t count, QuadMemo* memo);
    static void placeBox(Step& s, float x0, float y0, float x1, float y1, float sum);
    void addQuad(const Texture* texture, BlendFunc blend, const Vertex (&v)[4], QuadMemo* memo);
    void replaySteps(RenderSink& sink, float x0, float y0, float x1, float y1) const;
    bool sameDraw(const Step& a, const DrawList& other, const Step& b) const;
    std::vector<Step> step_;
    std::vector<Vertex> vertex_;
    std::vector<uint16_t> index_;
    size_t steps_ = 0, vertices_ = 0, indices_ = 0;
    bool keepsMemos_;
    // This recording's own number (QuadMemo::listed), new at every clear().
    uint64_t recording_ = freshRecording();
    static uint64_t freshRecording();
};

}  // namespace engine
