#pragma once
// The frame's draws on their way to the device: vertices and indices written
// in place into storage that only grows (a frame allocates nothing), and runs
// of indices that share a texture, blend state and clip, each one draw call
// when flushed. The clip is part of a batch's key, so no draw ever moves
// across a change of clip.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "engine/base/geometry.hpp"
#include "engine/render/render_sink.hpp"
#include "engine/render/sparse_regions.hpp"

namespace engine {

struct BlendState {
    bool on = true;
    uint32_t src = 0, dst = 0;
    bool operator==(const BlendState&) const = default;
};

// The clip a draw is made under, and a number for it that changes whenever
// it may: draws under one number share a batch without comparing boxes.
struct ClipKey {
    ScissorBox box{};
    uint64_t serial = 0;
};

class GlBatcher {
public:
    // 16-bit indices reach this many vertices.
    static constexpr size_t kMaxVertices = 65535;

    GlBatcher();
    ~GlBatcher();
    GlBatcher(const GlBatcher&) = delete;
    GlBatcher& operator=(const GlBatcher&) = delete;

    bool empty() const { return batches_.empty(); }
    size_t vertexCount() const { return vertexCount_; }
    std::span<const Vertex> pendingVertices() const { return {vertices_.data(), vertexCount_}; }
    std::span<const uint16_t> pendingIndices() const { return {indices_.data(), indexCount_}; }
    // True when `vertices` more still fit the storage as it is and the
    // 16-bit indices.
    bool hasRoom(size_t vertices, size_t indices) const {
        return vertexCount_ + vertices <= vertexRoom_ && indexCount_ + indices <= indexRoom_;
    }
    // Grows the storage to hold that much more (the caller flushed first
    // when the indices would run out).
    [[gnu::noinline]] void grow(size_t vertices, size_t indices);

    // A quad in device form (uvs in the page, cut) with its {0, 1, 2, 2, 1, 3};
    // room was made for it.
    void appendQuad(uint32_t texture, BlendState state, const ClipKey& clip, const Vertex* device) {
        const size_t base = vertexCount_;
        std::memcpy(vertices_.data() + base, device, 4 * sizeof(Vertex));
        vertexCount_ += 4;
        const auto firstIndex = static_cast<uint32_t>(indexCount_);
        quadIndices(indices_.data() + firstIndex, static_cast<uint16_t>(base));
        indexCount_ += 6;
        addToBatch(texture, state, clip, firstIndex, 6);
    }
    // The same drawn once under each of `parts` (addParts). The store is
    // written out in both: shared, the kept quad's path costs more (see
    // GlRenderer::drawKeptQuad).
    void appendQuadParts(uint32_t texture, const BlendState& state, std::span<const ScissorBox> parts,
                         uint64_t& serial, const Vertex* device) {
        const size_t base = vertexCount_;
        std::memcpy(vertices_.data() + base, device, 4 * sizeof(Vertex));
        vertexCount_ += 4;
        const auto firstIndex = static_cast<uint32_t>(indexCount_);
        quadIndices(indices_.data() + firstIndex, static_cast<uint16_t>(base));
        indexCount_ += 6;
        addParts(texture, state, parts, serial, firstIndex, 6);
    }

    // Room for a draw of `vertices` and `indices`, written by the caller:
    // where they go and the first vertex's number (for the indices).
    struct Slot {
        Vertex* vertices;
        uint16_t* indices;
        uint16_t base;
        uint32_t firstIndex;
    };
    Slot take(size_t vertices, size_t indices) {
        if (vertices_.size() < vertexCount_ + vertices || indices_.size() < indexCount_ + indices)
            grow(vertices, indices);
        Slot s{vertices_.data() + vertexCount_, indices_.data() + indexCount_,
               static_cast<uint16_t>(vertexCount_), static_cast<uint32_t>(indexCount_)};
        vertexCount_ += vertices;
        indexCount_ += indices;
        return s;
    }
    static void quadIndices(uint16_t* out, uint16_t b) {
        out[0] = b, out[1] = static_cast<uint16_t>(b + 1), out[2] = static_cast<uint16_t>(b + 2);
        out[3] = static_cast<uint16_t>(b + 2), out[4] = static_cast<uint16_t>(b + 1);
        out[5] = static_cast<uint16_t>(b + 3);
    }

    // `indexCount` indices from `firstIndex` into the last batch when it has
    // the same key, else into a new one.
    void addToBatch(uint32_t texture, const BlendState& state, const ClipKey& clip, uint32_t firstIndex,
                    uint32_t indexCount) {
        if (!batches_.empty()) {
            Batch& last = batches_.back();
            if (last.texture == texture && last.blend == state && last.partCount == 0 &&
                (last.clipSerial == clip.serial || last.scissor == clip.box)) {
                last.indexCount += indexCount;
                return;
            }
        }
        newBatch(texture, state, clip, firstIndex, indexCount);
    }
    [[gnu::noinline]] void newBatch(uint32_t texture, const BlendState& state, const ClipKey& clip,
                                    uint32_t firstIndex, uint32_t indexCount);
    // The same indices once under each of `parts` (a sparse image's): one
    // batch drawn once per part, each under that part's clip (the same draw
    // calls as a batch a part), never joined by a later draw.
    void addParts(uint32_t texture, const BlendState& state, std::span<const ScissorBox> parts,
                  uint64_t& serial, uint32_t firstIndex, uint32_t indexCount);

    // Uploads the lot and draws each batch with `program` (the sprite
    // program, its projection at `projection` set for `points`), then empties.
    void flush(uint32_t program, int projection, int sampler, Size points);
    uint64_t drawCalls() const { return drawCalls_; }
    // Draws that count in no figure (the warm-up's) are taken back out.
    void uncount(uint64_t drawCallsBefore) { drawCalls_ = drawCallsBefore; }

private:
    struct Batch {
        uint32_t texture;
        BlendState blend;
        ScissorBox scissor;
        uint64_t clipSerial;
        uint32_t firstIndex;
        uint32_t indexCount;
        // Drawn once under each of parts_[firstPart ..] instead of `scissor`.
        uint32_t firstPart = 0, partCount = 0;
    };
    // parts_[0, partCount_) are the frame's; the rest is room (as with the
    // vertices and indices, the storage only grows).
    std::vector<ScissorBox> parts_;
    size_t partCount_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
    size_t vertexCount_ = 0, indexCount_ = 0;
    // What hasRoom compares with: the storage's sizes (the vertices' no more
    // than the indices reach), kept by grow().
    size_t vertexRoom_ = 0, indexRoom_ = 0;
    std::vector<Batch> batches_;
    uint32_t vbo_ = 0, ibo_ = 0;
    uint64_t drawCalls_ = 0;
};

}  // namespace engine
