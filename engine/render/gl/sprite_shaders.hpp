#pragma once

// The one program every draw goes through. Both the image and the vertex
// colour are premultiplied, so their product is too. Kept apart from the
// renderer so that a replay of its draws can compile the very same source.

namespace engine::gl_shaders {

inline constexpr const char* kSpriteVertex = R"(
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

inline constexpr const char* kSpriteFragment = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_texture, v_uv) * v_color;
}
)";

}  // namespace engine::gl_shaders
