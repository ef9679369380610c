/*
 * Builds the GL program that draws textured, tinted sprites. buildSpriteProgram compiles both
 * stages, ties the attributes to the fixed slots from the header and links. A failure at any stage
 * gives 0 with the driver's log in the error text, and the shader objects are released either way.
 */
#include "engine/render/gl/sprite_program.hpp"

namespace engine {

namespace {

// u_projection holds the scale in xy and the offset in zw: with scale 0.0025 and offset -1, x =
// 800 lands on 1, the right edge of clip space.
constexpr const char* kVertexSource = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform vec4 u_projection;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    gl_Position = vec4(a_pos * u_projection.xy + u_projection.zw, 0.0, 1.0);
    v_uv = a_uv;
    v_color = a_color;
}
)";

constexpr const char* kFragmentSource = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_texture, v_uv) * v_color;
}
)";

GLuint compile(GLenum type, const char* source, std::string& error) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        char info[512] = {};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        error = std::string("shader does not compile: ") + info;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GLuint buildSpriteProgram(std::string& error) {
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertexSource, error);
    // The fragment stage is not tried after a failed vertex stage, so the error keeps the first
    // message.
    const GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, kFragmentSource, error) : 0;
    GLuint program = 0;
    if (vs && fs) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        // Attribute slots take effect at link time, so they must be bound before glLinkProgram.
        glBindAttribLocation(program, kSpritePosAttrib, "a_pos");
        glBindAttribLocation(program, kSpriteUvAttrib, "a_uv");
        glBindAttribLocation(program, kSpriteColorAttrib, "a_color");
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) {
            char info[512] = {};
            glGetProgramInfoLog(program, sizeof info, nullptr, info);
            error = std::string("shader does not link: ") + info;
            glDeleteProgram(program);
            program = 0;
        }
    }
    // A shader still attached to a program is only marked here and goes away with that program.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return program;
}

}  // namespace engine
