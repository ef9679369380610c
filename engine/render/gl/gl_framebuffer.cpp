/*
 * Creates a texture and a framebuffer around it, leaves the caller's GL bindings as they were, and
 * owns both names until release() deletes them. A refused framebuffer is released at once, so a
 * nonzero fbo_ doubles as the sign of success.
 */
#include "engine/render/gl/gl_framebuffer.hpp"

#include <GLES2/gl2.h>

#include <utility>

#include "engine/render/gl/gl_sampling.hpp"

namespace engine {

// A size of zero or less becomes 1, so a request for 0x20 makes a 1x20 target.
GlFramebuffer::GlFramebuffer(int pixelWidth, int pixelHeight)
    : width_(pixelWidth > 0 ? pixelWidth : 1), height_(pixelHeight > 0 ? pixelHeight : 1) {
    GLint previousFbo = 0, previousTexture = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFbo);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    setTextureSampling();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        // A new target starts transparent.
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, width_, height_);
        glClearColor(0.f, 0.f, 0.f, 0.f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The bindings go back before release() on failure, so the names deleted there are not the
    // bound ones.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFbo));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    if (!complete) release();
}

GlFramebuffer::~GlFramebuffer() {
    release();
}

// The source keeps zero names, so its destructor deletes nothing; its size stays readable.
GlFramebuffer::GlFramebuffer(GlFramebuffer&& other) noexcept
    : fbo_(std::exchange(other.fbo_, 0)),
      texture_(std::exchange(other.texture_, 0)),
      width_(other.width_),
      height_(other.height_) {}

GlFramebuffer& GlFramebuffer::operator=(GlFramebuffer&& other) noexcept {
    if (this != &other) {
        // The old names are deleted first, or overwriting them would leak both objects.
        release();
        fbo_ = std::exchange(other.fbo_, 0);
        texture_ = std::exchange(other.texture_, 0);
        width_ = other.width_;
        height_ = other.height_;
    }
    return *this;
}

void GlFramebuffer::release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (texture_) glDeleteTextures(1, &texture_);
    fbo_ = 0;
    texture_ = 0;
}

}  // namespace engine
