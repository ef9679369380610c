#pragma once
// Blend factors as the GL constants, so the renderer hands them through.
#include <cstdint>

namespace engine {

namespace gl_factor {
constexpr uint32_t kZero = 0;
constexpr uint32_t kOne = 1;
constexpr uint32_t kSrcAlpha = 0x0302;
constexpr uint32_t kOneMinusSrcAlpha = 0x0303;
constexpr uint32_t kDstAlpha = 0x0304;
constexpr uint32_t kOneMinusDstAlpha = 0x0305;
constexpr uint32_t kDstColor = 0x0306;
}  // namespace gl_factor

struct BlendFunc {
    uint32_t src = gl_factor::kOne;
    uint32_t dst = gl_factor::kOneMinusSrcAlpha;
    constexpr bool operator==(const BlendFunc&) const = default;

    // Default for premultiplied images.
    static constexpr BlendFunc premultiplied() { return {gl_factor::kOne, gl_factor::kOneMinusSrcAlpha}; }
    // Drops the source colour and multiplies the destination by (1 - src alpha).
    static constexpr BlendFunc erase() { return {gl_factor::kZero, gl_factor::kOneMinusSrcAlpha}; }
    static constexpr BlendFunc additive() { return {gl_factor::kSrcAlpha, gl_factor::kOne}; }

    // A factor GL knows: zero, one, or 0x0300 (src colour) to 0x0308 (src alpha saturate).
    static constexpr bool isFactor(uint32_t f) { return f <= 1 || (f >= 0x0300 && f <= 0x0308); }
    // What the device draws with: a function with an unknown factor falls
    // back to the default.
    constexpr BlendFunc effective() const { return isFactor(src) && isFactor(dst) ? *this : premultiplied(); }
    // A fully transparent (premultiplied zero) source leaves the pixel as it was.
    constexpr bool clearSourceKeepsPixel() const {
        const uint32_t d = effective().dst;
        return d == gl_factor::kOne || d == gl_factor::kOneMinusSrcAlpha;
    }
};

}  // namespace engine
