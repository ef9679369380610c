#pragma once
// Keeps the leak check of sanitizer builds honest about the GL driver. The
// check runs at exit, after the driver has been unloaded: what the driver's
// own data still pointed to then looks leaked, in a library that has no name
// any more, and no suppression can tell it from a leak of ours. Kept mapped,
// the driver's data is scanned and none of it shows.
namespace engine {

class LeakCheck {
public:
    // Once a GL context exists; does nothing outside sanitizer builds.
    static void keepGlDriverMapped();
};

}  // namespace engine
