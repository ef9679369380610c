#pragma once
// Pictures encoded and written off the engine's thread: the frame that asks
// pays only for the pixels it hands over. Each file is written as a whole
// (writeFileAtomically: complete, or the old one untouched), not synced to the
// disk: the pictures are read at once by whoever they are for. Whoever asked
// hears back on the engine's thread, in the order the writes were asked for,
// when poll() runs (the director's tick) after the file is complete.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/render_device.hpp"

namespace engine {

class BackgroundWork;

class PictureWriter {
public:
    using Done = std::function<void(bool ok, const std::string& error)>;

    explicit PictureWriter(BackgroundWork& work);
    // Writes in flight still finish (the worker threads see to it); their
    // call-backs do not run.
    ~PictureWriter();
    PictureWriter(const PictureWriter&) = delete;
    PictureWriter& operator=(const PictureWriter&) = delete;

    // `pixels`: width * height * 4 bytes of premultiplied RGBA, rows from the
    // bottom when `bottomUp` (as the device reads them back). PNG keeps
    // straight alpha; JPEG keeps the colour as it is (over black).
    void write(std::string path, ImageFormat format, std::vector<uint8_t> pixels, int width, int height,
               bool bottomUp, Done done);
    // A picture still being drawn, spread over frames so that no single frame
    // pays for all of it: each poll() runs `step` once (it draws a part, and
    // asks for the write after the last) until it returns true.
    void drawLater(std::function<bool()> step);
    // Runs every drawing still waiting to its end, oldest first. Whatever
    // would change what they draw from (a render target drawn into, cleared
    // or deleted; the renderer or the scenes going) calls this first.
    void finishDrawing();
    size_t drawingsWaiting() const { return drawings_.size(); }
    // Steps the drawings waiting, then runs the call-backs of the writes
    // finished so far, oldest first, up to the first one still going.
    void poll();
    // Finishes the drawings, waits for every write asked for, then polls.
    void finishAll();
    // A buffer of `bytes` to read pixels into: the last one a finished write
    // gave back when there is one (a picture's worth of fresh memory costs
    // more to touch than to fill).
    std::vector<uint8_t> buffer(size_t bytes);
    size_t pending() const { return pending_.size(); }

    // The work itself, on whichever thread: encode and write `path`.
    static bool encodeAndWrite(const std::string& path, ImageFormat format,
                               const std::vector<uint8_t>& pixels, int width, int height, bool bottomUp,
                               std::string& error);

private:
    struct Result;
    struct Pending {
        std::shared_ptr<Result> result;
        Done done;
    };
    BackgroundWork& work_;
    std::deque<Pending> pending_;
    std::deque<std::function<bool()>> drawings_;
    // Handed back by the worker; the engine's thread takes it.
    struct Spare;
    std::shared_ptr<Spare> spare_;
};

}  // namespace engine
