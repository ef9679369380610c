#include "game/app/layout.hpp"

#include "engine/core/context.hpp"
#include "engine/core/director.hpp"

namespace {
// Read at each use: nothing may cache the factors.
engine::Size winSize() {
    return engine::context().director().getWinSize();
}
}  // namespace

float POSX() {
    const auto s = winSize();
    return s.width < s.height ? s.width / 768.f : s.width / 1024.f;
}

float POSY() {
    const auto s = winSize();
    return s.width > s.height ? s.height / 768.f : s.height / 1024.f;
}

float POSXY() {
    return (POSX() + POSY()) / 2.f;
}

engine::Vec2 designPoint(float x, float y) {
    return {POSX() * x, POSY() * y};
}

LayoutScales readLayoutScales() {
    LayoutScales l;
    l.winSize = winSize();
    const float w = l.winSize.width;
    const float h = l.winSize.height;
    // The orientation test here is strict both ways, so a square window gets
    // W/768 and H/1024, unlike POSX/POSY.
    l.layoutScaleX = w > h ? w / 1024.f : w / 768.f;
    l.layoutScaleY = w > h ? h / 768.f : h / 1024.f;
    return l;
}
