/*
 * Records draws and clips as steps in one flat list, plays them back into another sink, and finds
 * the box where two lists can draw different pixels. Steps refer to shared vertex and index arrays
 * by offset, since those arrays may move as they grow; the arrays' sizes are the room, while
 * steps_, vertices_ and indices_ count what is in use. Each draw gets a bounding box as it is
 * recorded, which playback uses to leave out draws away from the wanted area and changeFrom uses
 * to place a difference. Clip steps are passed on in every playback, so pushes and pops stay
 * paired as recorded.
 */
#include "engine/render/draw_list.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

#include "engine/render/texture.hpp"

namespace engine {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// Rounding to pixels, and a filter's reach past a draw's edge.
constexpr float kMargin = 1.f;

// Starts inside out, so it is empty and the first join takes over the other box whole. A box of no
// width or height (x0 == x1) is not empty; one with a NaN edge is, as the test is a negated <=.
struct Box {
    float x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
    bool empty() const { return !(x0 <= x1 && y0 <= y1); }
    // Boxes that do not touch give an inside-out, hence empty, result: x from 0 to 10 met with 20
    // to 30 gives x0 = 20, x1 = 10. Where an edge is NaN, std::max and std::min return their first
    // argument, so a NaN in this box stays and one in `o` is ignored.
    Box meet(const Box& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    void join(const Box& o) {
        if (o.empty()) return;
        x0 = std::min(x0, o.x0), y0 = std::min(y0, o.y0), x1 = std::max(x1, o.x1), y1 = std::max(y1, o.y1);
    }
    bool operator==(const Box&) const = default;
};

// Puts the corners in order, so a rectangle of negative width or height still gives a proper box.
Box boxOf(const Rect& r) {
    const float ax = r.getMinX(), bx = r.getMaxX(), ay = r.getMinY(), by = r.getMaxY();
    return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

// The clips in force as a list is walked: each the meet of those around it.
class ClipWalk {
public:
    const Box& now() const { return now_; }
    bool clipped() const { return !outer_.empty(); }
    // The clip before is saved whole, so pop() restores it without working anything out again. The
    // saved ones also count the open clips, which is what clipped() asks; a pop with none open
    // changes nothing.
    void push(const Box& b) {
        outer_.push_back(now_);
        now_ = b.meet(now_);
    }
    void pop() {
        if (outer_.empty()) return;
        now_ = outer_.back();
        outer_.pop_back();
    }

private:
    Box now_{-kInf, -kInf, kInf, kInf};
    std::vector<Box> outer_;
};

template <size_t N>
bool sameBytes(const void* a, const void* b) {
    return std::memcmp(a, b, N) == 0;
}

}  // namespace

uint64_t DrawList::freshRecording() {
    // Relaxed order is enough: the numbers need only differ between recordings, on whatever thread
    // they are made, and they order no other memory. Counting starts at 1, so the first number
    // handed out is not 0.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void DrawList::clear() {
    // Only the counts go back to zero; the old contents stay in the arrays and are written over.
    // The new number makes memos listed in the last recording free to be held again.
    steps_ = 0, vertices_ = 0, indices_ = 0;
    recording_ = freshRecording();
}

void DrawList::growSteps() {
    step_.resize(std::max<size_t>(64, step_.size() * 2));
}

void DrawList::growVertices(size_t n) {
    // At least doubles, so the cost of copying spreads over many draws: from empty, a quad makes
    // room for 256 vertices, and filling those makes room for 768.
    vertex_.resize(std::max(vertices_ + n, vertex_.size() * 2 + 256));
}

DrawList::Step& DrawList::addDraw(Kind kind, const Texture* texture, BlendFunc blend, const Vertex* vertices,
                                  size_t count, QuadMemo* memo) {
    // Taken before addVertices moves the count on. Steps are reused without being reset, so every
    // field must be written for each draw: kind by addStep, the box by placeBox, the rest here.
    const uint32_t first = static_cast<uint32_t>(vertices_);
    std::memcpy(addVertices(count), vertices, count * sizeof(Vertex));
    Step& s = addStep(kind);
    s.texture = texture;
    s.serial = texture ? texture->contentSerial() : 0;
    s.memo = memo;
    s.blend = blend;
    s.firstVertex = first, s.vertexCount = static_cast<uint32_t>(count);
    s.firstIndex = static_cast<uint32_t>(indices_), s.indexCount = 0;
    return s;
}

// `sum` adds up all the coordinates and serves only to find a bad one. A finite sum minus itself
// is 0, while NaN or infinity gives NaN, which differs from 0. The box alone would not tell, as
// comparisons with a NaN are false and can pass over it.
void DrawList::placeBox(Step& s, float x0, float y0, float x1, float y1, float sum) {
    // Nothing is known of where a NaN (or an infinity) lands: such a draw
    // is never left out, and may change anything.
    if (sum - sum != 0.f) x0 = y0 = -kInf, x1 = y1 = kInf;
    s.minX = x0, s.minY = y0, s.maxX = x1, s.maxY = y1;
}

void DrawList::drawTriangles(const Texture* texture, BlendFunc blend, std::span<const Vertex> vertices,
                             std::span<const uint16_t> indices) {
    Step& s = addDraw(Kind::Triangles, texture, blend, vertices.data(), vertices.size(), nullptr);
    s.indexCount = static_cast<uint32_t>(indices.size());
    float x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf, sum = 0.f;
    for (const Vertex& v : vertices) {
        x0 = std::min(x0, v.pos.x), x1 = std::max(x1, v.pos.x);
        y0 = std::min(y0, v.pos.y), y1 = std::max(y1, v.pos.y);
        sum += v.pos.x + v.pos.y;
    }
    placeBox(s, x0, y0, x1, y1, sum);
    if (indices_ + indices.size() > index_.size())
        index_.resize(std::max(indices_ + indices.size(), index_.size() * 2 + 256));
    // Indices are kept as given, counted from the draw's own first vertex; replaySteps hands out a
    // vertex span that starts there, so they need no shift.
    std::memcpy(index_.data() + indices_, indices.data(), indices.size() * sizeof(uint16_t));
    indices_ += indices.size();
}

void DrawList::drawQuad(const Texture* texture, BlendFunc blend, const Vertex (&v)[4]) {
    // Kept as a quad: a sink may draw quads its own way.
    addQuad(texture, blend, v, nullptr);
}

void DrawList::drawKeptQuad(const Texture* texture, BlendFunc blend, const Vertex (&v)[4], QuadMemo& memo) {
    // A memo held already (the quad drawn again in this frame) is not held
    // twice: the second draw goes as a plain quad.
    const bool hold = keepsMemos_ && memo.listed != recording_;
    if (hold) memo.listed = recording_;
    addQuad(texture, blend, v, hold ? &memo : nullptr);
}

void DrawList::addQuad(const Texture* texture, BlendFunc blend, const Vertex (&v)[4], QuadMemo* memo) {
    // Every sprite comes this way: its box written out for four corners.
    Step& s = addDraw(Kind::Quad, texture, blend, v, 4, memo);
    const auto lo = [](float a, float b) { return b < a ? b : a; };
    const auto hi = [](float a, float b) { return a < b ? b : a; };
    placeBox(s, lo(lo(v[0].pos.x, v[1].pos.x), lo(v[2].pos.x, v[3].pos.x)),
             lo(lo(v[0].pos.y, v[1].pos.y), lo(v[2].pos.y, v[3].pos.y)),
             hi(hi(v[0].pos.x, v[1].pos.x), hi(v[2].pos.x, v[3].pos.x)),
             hi(hi(v[0].pos.y, v[1].pos.y), hi(v[2].pos.y, v[3].pos.y)),
             v[0].pos.x + v[1].pos.x + v[2].pos.x + v[3].pos.x + v[0].pos.y + v[1].pos.y + v[2].pos.y +
                 v[3].pos.y);
}

void DrawList::pushScissor(const Rect& worldRect) {
    // The values go in the order of Step's fields, so a change to that order must be made here and
    // in popScissor too. The kind is given again because the assignment replaces the whole step,
    // with the kind addStep had set.
    addStep(Kind::Push) = Step{nullptr,
                               0,
                               nullptr,
                               {},
                               0,
                               0,
                               0,
                               0,
                               worldRect.origin.x,
                               worldRect.origin.y,
                               worldRect.size.width,
                               worldRect.size.height,
                               Kind::Push};
}

void DrawList::popScissor() {
    addStep(Kind::Pop) = Step{nullptr, 0, nullptr, {}, 0, 0, 0, 0, 0.f, 0.f, 0.f, 0.f, Kind::Pop};
}

void DrawList::replay(RenderSink& sink) const {
    replaySteps(sink, -kInf, -kInf, kInf, kInf);
}

void DrawList::replayRows(RenderSink& sink, float y0, float y1) const {
    replaySteps(sink, -kInf, y0 - kMargin, kInf, y1 + kMargin);
}

void DrawList::replayWithin(RenderSink& sink, const Rect& area) const {
    const Box b = boxOf(area);
    // The margin widens the bounds on every side: for an area from x = 10 to 20 they are 9 and 21,
    // so a draw ending at 8.5 is left out and one ending at 9 is kept.
    replaySteps(sink, b.x0 - kMargin, b.y0 - kMargin, b.x1 + kMargin, b.y1 + kMargin);
}

void DrawList::replaySteps(RenderSink& sink, float x0, float y0, float x1, float y1) const {
    for (size_t i = 0; i < steps_; ++i) {
        const Step& s = step_[i];
        // For a draw: it lies wholly outside (a clip's rectangle is not a box).
        const bool outside = s.maxY < y0 || s.minY > y1 || s.maxX < x0 || s.minX > x1;
        // With the infinite bounds of replay() no draw counts as outside, since the comparisons
        // are strict; the same holds for a draw whose own box is infinite, whatever the bounds.
        switch (s.kind) {
            case Kind::Triangles:
                if (outside) break;
                sink.drawTriangles(s.texture, s.blend,
                                   std::span<const Vertex>(&vertex_[s.firstVertex], s.vertexCount),
                                   std::span<const uint16_t>(index_.data() + s.firstIndex, s.indexCount));
                break;
            case Kind::Quad: {
                if (outside) break;
                const auto& quad = *reinterpret_cast<const Vertex(*)[4]>(&vertex_[s.firstVertex]);
                if (s.memo)
                    sink.drawKeptQuad(s.texture, s.blend, quad, *s.memo);
                else
                    sink.drawQuad(s.texture, s.blend, quad);
                break;
            }
            case Kind::Push:
                sink.pushScissor(Rect(s.minX, s.minY, s.maxX, s.maxY));
                break;
            case Kind::Pop:
                sink.popScissor();
                break;
        }
    }
}

bool DrawList::uses(const Texture* texture) const {
    // Clip steps hold a null texture, so without the test of the kind a search for null would find
    // them as well as untextured draws.
    for (size_t i = 0; i < steps_; ++i)
        if ((step_[i].kind == Kind::Triangles || step_[i].kind == Kind::Quad) && step_[i].texture == texture)
            return true;
    return false;
}

// Offsets and memos are not compared: the same draw may lie elsewhere in the other list's arrays.
// The counts are checked before the bytes, so memcmp stays within both draws.
bool DrawList::sameDraw(const Step& a, const DrawList& other, const Step& b) const {
    if (a.kind != b.kind || a.texture != b.texture || a.serial != b.serial || !(a.blend == b.blend))
        return false;
    const Vertex* va = vertex_.data() + a.firstVertex;
    const Vertex* vb = other.vertex_.data() + b.firstVertex;
    // Bit for bit: the same bits make the same pixels.
    if (a.kind == Kind::Quad) return sameBytes<4 * sizeof(Vertex)>(va, vb);
    return a.vertexCount == b.vertexCount && a.indexCount == b.indexCount &&
           std::memcmp(va, vb, a.vertexCount * sizeof(Vertex)) == 0 &&
           std::memcmp(index_.data() + a.firstIndex, other.index_.data() + b.firstIndex,
                       a.indexCount * sizeof(uint16_t)) == 0;
}

DrawList::Change DrawList::changeFrom(const DrawList& before, Size frame) const {
    // A change over most of the frame is drawn whole: the clip would leave
    // out little, and the rest of the comparison is not worth its cost.
    const float most = 0.75f * frame.width * frame.height;
    const Box inFrame{0.f, 0.f, frame.width, frame.height};
    Box changed;
    bool everywhere = false;
    ClipWalk ours, theirs;
    // Where a draw can change pixels: its box within its clip.
    const auto reach = [&](const Step& s, const ClipWalk& clips) {
        // An unknown place under a clip is still bounded by that clip; only without one can it be
        // anywhere. Testing x is enough, as placeBox makes both axes infinite together.
        if (s.minX == -kInf && s.maxX == kInf && !clips.clipped()) everywhere = true;
        changed.join(Box{s.minX, s.minY, s.maxX, s.maxY}.meet(clips.now()));
    };
    const auto walk = [&](const Step& s, ClipWalk& clips) {
        switch (s.kind) {
            case Kind::Push:
                clips.push(boxOf(Rect(s.minX, s.minY, s.maxX, s.maxY)));
                break;
            case Kind::Pop:
                clips.pop();
                break;
            default:
                reach(s, clips);
                break;
        }
    };
    const size_t n = std::max(steps_, before.steps_);
    for (size_t i = 0; i < n; ++i) {
        // Steps are paired by position, so a draw put in early shifts all that follow, and those
        // no longer equal to their partner count as changed. Past the end of the shorter list only
        // the other one is walked.
        const Step* a = i < steps_ ? &step_[i] : nullptr;
        const Step* b = i < before.steps_ ? &before.step_[i] : nullptr;
        // Only draws are skipped. Clip steps are walked even when equal, to keep both clips up to
        // date, so equal draws under different clips still count as changed.
        if (a && b && (a->kind == Kind::Quad || a->kind == Kind::Triangles) && sameDraw(*a, before, *b) &&
            ours.now() == theirs.now())
            continue;
        // Both places join the box, the old one to be cleared and the new one to be drawn: a quad
        // moved from x 10..20 to 15..25 changes 10..25, and with the margin the area starts at 9
        // and is 17 wide.
        if (a) walk(*a, ours);
        if (b) walk(*b, theirs);
        if (everywhere) break;
        // Measured within the frame, so what lies off it does not count. In a frame of 800 by 600
        // the limit is 360000: a box of 700 by 520 passes it.
        const Box seen = changed.meet(inFrame);
        if (!seen.empty() && (seen.x1 - seen.x0) * (seen.y1 - seen.y0) >= most) {
            everywhere = true;
            break;
        }
    }
    Change change;
    change.everywhere = everywhere;
    change.any = everywhere || !changed.empty();
    if (change.any && !everywhere)
        change.area = Rect(changed.x0 - kMargin, changed.y0 - kMargin, changed.x1 - changed.x0 + 2 * kMargin,
                           changed.y1 - changed.y0 + 2 * kMargin);
    return change;
}

}  // namespace engine
