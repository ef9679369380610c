// The floor of a launch, as a process of its own: started, an EGL context
// without a window (surfaceless, or a pbuffer where that is missing, as the
// game's headless host does), a 1024x768 framebuffer, the splash drawn by
// drawSplash, finished. It prints the wall-clock time of that moment the way
// the game logs its first frame, so a launcher measures both from before exec.
//
//   tw_minimal_first_frame PACK_DIR [RGBA_FILE]   (RGBA_FILE: the frame, top row first)
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/minimal_splash.hpp"

namespace {

constexpr int kW = 1024, kH = 768;

bool makeContext() {
    EGLDisplay dpy = EGL_NO_DISPLAY;
    const char* exts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (exts && std::strstr(exts, "EGL_MESA_platform_surfaceless") && getPlatformDisplay)
        dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    bool surfaceless = dpy != EGL_NO_DISPLAY && eglInitialize(dpy, nullptr, nullptr);
    if (!surfaceless) {
        dpy = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, nullptr, nullptr)) return false;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint attribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE,
                              surfaceless ? 0 : EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(dpy, attribs, &config, 1, &count) || count == 0) return false;
    const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(dpy, config, EGL_NO_CONTEXT, version);
    if (context == EGL_NO_CONTEXT) return false;
    EGLSurface surface = EGL_NO_SURFACE;
    if (!surfaceless) {
        const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(dpy, config, size);
    }
    return eglMakeCurrent(dpy, surface, surface, context);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tw_minimal_first_frame PACK_DIR [RGBA_FILE]\n");
        return 2;
    }
    if (!makeContext()) {
        std::fprintf(stderr, "tw_minimal_first_frame: no GLES2 context\n");
        return 1;
    }
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::string error;
    if (!tw_bench::drawSplash(std::string(argv[1]) + "/SplashIPAD.png", framebuffer, kW, kH, error)) {
        std::fprintf(stderr, "tw_minimal_first_frame: %s\n", error.c_str());
        return 1;
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const long long us = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    std::printf("first frame drawn at %lld.%06lld\n", us / 1000000, us % 1000000);
    std::fflush(stdout);
    if (argc > 2) {
        const std::vector<uint8_t> rgba = tw_bench::readTopDown(framebuffer, kW, kH);
        FILE* f = std::fopen(argv[2], "wb");
        if (!f || std::fwrite(rgba.data(), 1, rgba.size(), f) != rgba.size() || std::fclose(f) != 0) return 1;
    }
    return 0;
}
