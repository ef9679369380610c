#pragma once
// The temporary files being written right now, where a signal handler can
// remove them: a fixed table that it reads without a lock or an allocation.
// A run stopped by a second signal (the first lets the writes finish) leaves
// no half-written "PICTURE.png.XXXXXX" behind.
#include <string>

namespace engine {

class TempFiles {
public:
    static constexpr int kSlots = 8;
    static constexpr size_t kMaxPath = 4096;
    // The slot noted for `path`, or -1 when the table is full or the path too
    // long (the file is then only not removed by a signal).
    static int add(const std::string& path);
    // Forgets the slot, once the file is renamed or removed.
    static void remove(int slot);
    // Unlinks every file noted; safe in a signal handler.
    static void unlinkAll();
    static int noted();
};

}  // namespace engine
