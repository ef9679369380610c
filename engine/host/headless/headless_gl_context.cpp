/*
 * Creates an OpenGL ES 2 context without a window. create() first tries Mesa's surfaceless
 * platform and falls back to the default display with a tiny pbuffer. Each handle is stored in the
 * object once it is ready, so an early return lets the destructor release what was made so far.
 * makeCurrent() binds the same context and surface again later.
 */
#include "engine/host/headless/headless_gl_context.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

namespace engine {

namespace {

// Matches whole names in a space-separated list: a search for "EGL_KHR_image" must not succeed on
// "EGL_KHR_image_base". A hit that is only part of a longer name is skipped and the search goes on
// behind it.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    }
    return false;
}

EGLDisplay surfacelessDisplay() {
    // Asked without a display, this lists the client extensions; it gives null where EGL does not
    // support them, which hasExtension takes as not found.
    const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExts, "EGL_MESA_platform_surfaceless")) return EGL_NO_DISPLAY;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

}  // namespace

std::unique_ptr<HeadlessGlContext> HeadlessGlContext::create(std::string& error) {
    std::unique_ptr<HeadlessGlContext> ctx(new HeadlessGlContext());
    EGLDisplay dpy = surfacelessDisplay();
    EGLint major = 0, minor = 0;
    bool surfaceless = dpy != EGL_NO_DISPLAY && eglInitialize(dpy, &major, &minor);
    if (!surfaceless) {
        dpy = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
            error = "no EGL display (neither surfaceless nor default)";
            return nullptr;
        }
    }
    ctx->display_ = dpy;
    // eglCreateContext makes a context for the API bound to this thread, so this has to come
    // first.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        error = "EGL cannot bind the GLES API";
        return nullptr;
    }
    // 0 asks for no surface type at all; leaving the attribute out would mean EGL's default,
    // window support.
    const EGLint surfaceType = surfaceless ? 0 : EGL_PBUFFER_BIT;
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_ES2_BIT,
                                    EGL_SURFACE_TYPE,
                                    surfaceType,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig succeeds with a count of 0 when nothing matches, so both are tested.
    if (!eglChooseConfig(dpy, configAttribs, &config, 1, &count) || count == 0) {
        // Surfaceless displays may offer configs with no surface bits at all.
        const EGLint anyAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
        if (!eglChooseConfig(dpy, anyAttribs, &config, 1, &count) || count == 0) {
            error = "no EGL config for GLES2";
            return nullptr;
        }
    }
    // Without the version attribute EGL would ask for an ES 1 context.
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext glctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, contextAttribs);
    if (glctx == EGL_NO_CONTEXT) {
        error = "eglCreateContext failed for GLES2";
        return nullptr;
    }
    ctx->context_ = glctx;
    EGLSurface surface = EGL_NO_SURFACE;
    if (!surfaceless) {
        // One pixel is enough: the surface only gives the context something to be current with.
        const EGLint pbufferAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(dpy, config, pbufferAttribs);
        if (surface == EGL_NO_SURFACE) {
            error = "eglCreatePbufferSurface failed";
            return nullptr;
        }
        ctx->surface_ = surface;
    }
    if (!eglMakeCurrent(dpy, surface, surface, glctx)) {
        error = "eglMakeCurrent failed";
        return nullptr;
    }
    ctx->kind_ = surfaceless ? "surfaceless" : "pbuffer";
    return ctx;
}

bool HeadlessGlContext::makeCurrent() {
    return display_ && context_ && eglMakeCurrent(display_, surface_, surface_, context_);
}

HeadlessGlContext::~HeadlessGlContext() {
    if (!display_) return;
    // EGL puts off destroying a context while it is current, so it is released first. If another
    // context is current on this thread, that one is left bound.
    if (eglGetCurrentContext() == context_)
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_) eglDestroySurface(display_, surface_);
    if (context_) eglDestroyContext(display_, context_);
    // No eglTerminate: the display is shared by every context of the process,
    // and terminating it would pull the others from under their owners.
}

}  // namespace engine
