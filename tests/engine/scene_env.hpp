#pragma once
// A fresh engine context for one test: quiet log, the image fixtures on the
// search path, a 1024x768 window, plus a sink that keeps what was drawn.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "engine/assets/file_utils.hpp"
#include "engine/base/log.hpp"
#include "engine/core/context.hpp"
#include "engine/core/director.hpp"
#include "engine/render/render_sink.hpp"

namespace engine::test {

class SceneEnv : public ::testing::Test {
protected:
    SceneEnv() : scope_(ctx_) {
        ctx_.log().setEcho(false);
        ctx_.files().addSearchPath(std::string(TW_FIXTURE_DIR) + "/images");
        ctx_.director().setFrameSize({1024, 768});
    }
    Context& ctx() { return ctx_; }
    Director& director() { return ctx_.director(); }
    Log& log() { return ctx_.log(); }

private:
    Context ctx_;
    ContextScope scope_;
};

struct DrawCall {
    const Texture* texture;
    BlendFunc blend;
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
};

class CapturingSink : public RenderSink {
public:
    void drawTriangles(const Texture* t, BlendFunc b, std::span<const Vertex> v,
                       std::span<const uint16_t> i) override {
        calls.push_back({t, b, {v.begin(), v.end()}, {i.begin(), i.end()}});
    }
    void pushScissor(const Rect&) override {}
    void popScissor() override {}
    std::vector<DrawCall> calls;
};

inline Touch touchAt(Vec2 view, int id = 0) {
    return Touch{id, view, view, view};
}

}  // namespace engine::test
