/*
 * Collects vertices, indices and batches on the CPU and sends them to GL in one flush: two buffer
 * uploads, then one draw call for each batch, or for each part of a batch that has parts. Batches
 * name ranges of the shared index array and are drawn in the order they were added, with blend,
 * scissor and texture changed only where they differ from the batch before. A flush leaves the
 * arrays empty but keeps their storage.
 */
#include "engine/render/gl/gl_batcher.hpp"

#include <GLES2/gl2.h>

#include <cstddef>

#include "engine/render/gl/sprite_program.hpp"

namespace engine {

// The attribute pointers in flush() rely on this layout: two floats of position, two of uv at 8
// and four colour bytes at 16, 20 bytes in all.
static_assert(sizeof(Vertex) == 20, "vertices are uploaded as they are");
static_assert(offsetof(Vertex, uv) == 8 && offsetof(Vertex, color) == 16);

// Needs a current GL context, as does the destructor.
GlBatcher::GlBatcher() {
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
}

GlBatcher::~GlBatcher() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
}

void GlBatcher::grow(size_t vertices, size_t indices) {
    if (vertices_.size() < vertexCount_ + vertices)
        vertices_.resize(std::max(vertexCount_ + vertices, 2 * vertices_.size()));
    if (indices_.size() < indexCount_ + indices)
        indices_.resize(std::max(indexCount_ + indices, 2 * indices_.size()));
    // Vertices are capped at kMaxVertices however large the storage is, while indices may fill
    // theirs. Both rooms must be set again after a resize.
    vertexRoom_ = std::min(kMaxVertices, vertices_.size());
    indexRoom_ = indices_.size();
}

void GlBatcher::newBatch(uint32_t texture, const BlendState& state, const ClipKey& clip, uint32_t firstIndex,
                         uint32_t indexCount) {
    batches_.push_back(Batch{texture, state, clip.box, clip.serial, firstIndex, indexCount});
}

void GlBatcher::addParts(uint32_t texture, const BlendState& state, std::span<const ScissorBox> parts,
                         uint64_t& serial, uint32_t firstIndex, uint32_t indexCount) {
    if (parts.empty()) return;
    // The same index range is drawn once under each part. The first part also serves as the
    // batch's own scissor, so flush() has no scissor to change when it reaches that part. `serial`
    // is the caller's counter and stays moved on.
    batches_.push_back(Batch{texture, state, parts.front(), ++serial, firstIndex, indexCount,
                             static_cast<uint32_t>(partCount_), static_cast<uint32_t>(parts.size())});
    if (parts_.size() < partCount_ + parts.size())
        parts_.resize(std::max(2 * parts_.size(), partCount_ + parts.size()));
    // The boxes are copied, so the caller's span may go after this call; the batch finds them by
    // offset, as parts_ may move when it grows.
    std::memcpy(parts_.data() + partCount_, parts.data(), parts.size() * sizeof(ScissorBox));
    partCount_ += parts.size();
}

void GlBatcher::flush(uint32_t program, int projection, int sampler, Size points) {
    if (batches_.empty()) {
        vertexCount_ = indexCount_ = 0;
        return;
    }
    glUseProgram(program);
    // Scale, then offset, from points to GL's -1..1: at a width of 800, 0 gives -1, 400 gives 0
    // and 800 gives 1.
    glUniform4f(projection, 2.f / points.width, 2.f / points.height, -1.f, -1.f);
    glUniform1i(sampler, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount_ * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount_ * sizeof(uint16_t)),
                 indices_.data(), GL_STREAM_DRAW);
    glEnableVertexAttribArray(kSpritePosAttrib);
    glEnableVertexAttribArray(kSpriteUvAttrib);
    glEnableVertexAttribArray(kSpriteColorAttrib);
    glVertexAttribPointer(kSpritePosAttrib, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, pos)));
    glVertexAttribPointer(kSpriteUvAttrib, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    // Normalised, so a colour byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(kSpriteColorAttrib, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));

    // GL state is set for every flush: hosts and targets may have changed it.
    bool first = true;
    BlendState blend{};
    ScissorBox scissor{};
    uint32_t texture = 0;
    const auto setScissor = [&](const ScissorBox& box) {
        if (first || !(box == scissor)) {
            if (box.on) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(box.x, box.y, box.w, box.h);
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            scissor = box;
        }
    };
    for (const Batch& b : batches_) {
        if (first || !(b.blend == blend)) {
            if (b.blend.on) {
                glEnable(GL_BLEND);
                glBlendFunc(b.blend.src, b.blend.dst);
            } else {
                glDisable(GL_BLEND);
            }
            blend = b.blend;
        }
        setScissor(b.scissor);
        if (first || b.texture != texture) {
            glBindTexture(GL_TEXTURE_2D, b.texture);
            texture = b.texture;
        }
        // Cleared only after blend, scissor and texture have each been set once: their starting
        // values here say nothing of GL's real state, so the first batch must not be compared with
        // them.
        first = false;
        const auto draw = [&] {
            // With an index buffer bound the pointer is an offset in bytes: a first index of 6
            // gives 12.
            glDrawElements(
                GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_SHORT,
                reinterpret_cast<const void*>(static_cast<uintptr_t>(b.firstIndex) * sizeof(uint16_t)));
            ++drawCalls_;
        };
        if (b.partCount == 0) {
            draw();
            continue;
        }
        for (uint32_t p = 0; p < b.partCount; ++p) {
            setScissor(parts_[b.firstPart + p]);
            draw();
        }
    }
    // A scissor left on would also clip later calls such as glClear.
    glDisable(GL_SCISSOR_TEST);
    batches_.clear();
    partCount_ = 0;
    vertexCount_ = indexCount_ = 0;
}

}  // namespace engine
