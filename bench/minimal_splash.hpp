#pragma once
// What the least program showing the splash does once it has a GLES2 context:
// the PNG decoded with libpng (premultiplied, as the game keeps its images),
// one shader, one texture, one quad over the whole framebuffer, finished. The
// launch benchmarks compare the game's first frame with this, in a process of
// its own (minimal_first_frame.cpp) and in the benchmark's.
#include <cstdint>
#include <string>
#include <vector>

namespace tw_bench {

// Draws `pngPath` into `framebuffer` (w x h) and waits for the device. False
// with `error` when the picture cannot be read.
bool drawSplash(const std::string& pngPath, uint32_t framebuffer, int w, int h, std::string& error);

// The framebuffer's pixels as RGBA rows, top row first.
std::vector<uint8_t> readTopDown(uint32_t framebuffer, int w, int h);

}  // namespace tw_bench
