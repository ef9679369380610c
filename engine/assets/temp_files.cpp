/*
 * Keeps paths in a fixed table where each slot's atomic state tells whether its path is ready to
 * read, so unlinkAll skips a slot that add is still filling.
 */
#include "engine/assets/temp_files.hpp"

#include <unistd.h>

#include <atomic>
#include <cstring>

namespace engine {

namespace {

// 0: free, 1: being filled, 2: holds a path.
std::atomic<int> g_state[TempFiles::kSlots];
char g_paths[TempFiles::kSlots][TempFiles::kMaxPath];

}  // namespace

int TempFiles::add(const std::string& path) {
    if (path.size() >= kMaxPath) return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = 0;
        // Taking the slot from 0 to 1 keeps other threads off it; 2 is set only after the copy,
        // terminator included.
        if (!g_state[i].compare_exchange_strong(expected, 1)) continue;
        std::memcpy(g_paths[i], path.c_str(), path.size() + 1);
        g_state[i].store(2);
        return i;
    }
    return -1;
}

void TempFiles::remove(int slot) {
    if (slot >= 0 && slot < kSlots) g_state[slot].store(0);
}

void TempFiles::unlinkAll() {
    for (int i = 0; i < kSlots; ++i)
        if (g_state[i].load() == 2) ::unlink(g_paths[i]);
}

int TempFiles::noted() {
    int n = 0;
    for (int i = 0; i < kSlots; ++i) n += g_state[i].load() == 2;
    return n;
}

}  // namespace engine
