#pragma once
// A GLES2 context with no window, for the headless host and the pixel tests.
// Tries Mesa's surfaceless platform first (no display server at all), then a
// 1x1 pbuffer on the default display. Drawing goes into framebuffer objects.
#include <memory>
#include <string>

namespace engine {

class HeadlessGlContext {
public:
    // Null (with `error` filled) when no EGL display or GLES2 context is available.
    static std::unique_ptr<HeadlessGlContext> create(std::string& error);
    ~HeadlessGlContext();
    HeadlessGlContext(const HeadlessGlContext&) = delete;
    HeadlessGlContext& operator=(const HeadlessGlContext&) = delete;

    // Makes this context current again (after another one was used).
    bool makeCurrent();
    // "surfaceless" or "pbuffer".
    const std::string& kind() const { return kind_; }

private:
    HeadlessGlContext() = default;
    void* display_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    std::string kind_;
};

}  // namespace engine
