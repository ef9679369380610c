#pragma once
// Layout factors, computed at each use from the director's window size (W, H):
//   POSX = W / 768 if W < H, else W / 1024
//   POSY = H / 768 if W > H, else H / 1024
//   POSXY = (POSX + POSY) / 2
// A design position (x, y) means (POSX·x, POSY·y) points.
#include "engine/base/geometry.hpp"

float POSX();
float POSY();
float POSXY();

// (POSX·x, POSY·y).
engine::Vec2 designPoint(float x, float y);

// The class-held copies some screens keep: W/1024 if W > H else W/768, and
// H/768 if W > H else H/1024 (they differ from POSX/POSY on a square window).
struct LayoutScales {
    engine::Size winSize;
    float layoutScaleX = 0.f;
    float layoutScaleY = 0.f;
};
LayoutScales readLayoutScales();
