#include "engine/render/picture_writer.hpp"

#include <atomic>
#include <cstring>
#include <mutex>

#include "engine/assets/atomic_write.hpp"
#include "engine/core/background_work.hpp"
#include "engine/image/image_codec.hpp"
#include "engine/image/jpeg_encoder.hpp"

namespace engine {

namespace {
constexpr int kJpegQuality = 90;
}  // namespace

// Held by shared pointer because a task may finish after the writer is gone. It keeps one buffer
// at most.
struct PictureWriter::Spare {
    std::mutex mutex;
    std::vector<uint8_t> bytes;
};

PictureWriter::PictureWriter(BackgroundWork& work) : work_(work), spare_(std::make_shared<Spare>()) {}

PictureWriter::~PictureWriter() = default;

std::vector<uint8_t> PictureWriter::buffer(size_t bytes) {
    std::vector<uint8_t> out;
    {
        std::lock_guard<std::mutex> lock(spare_->mutex);
        out.swap(spare_->bytes);
    }
    // Resized outside the lock, so a worker never waits for the allocation. A reused buffer still
    // holds old pixels, so the caller must overwrite all of it.
    out.resize(bytes);
    return out;
}

// `ok` and `error` belong to the worker until `finished` is seen as true; only then may the
// polling thread read them.
struct PictureWriter::Result {
    std::atomic<bool> finished{false};
    bool ok = false;
    std::string error;
};

bool PictureWriter::encodeAndWrite(const std::string& path, ImageFormat format,
                                   const std::vector<uint8_t>& pixels, int width, int height, bool bottomUp,
                                   std::string& error) {
    const size_t stride = static_cast<size_t>(width) * 4;
    if (width <= 0 || height <= 0 || pixels.size() < stride * static_cast<size_t>(height)) {
        error = "no pixels";
        return false;
    }
    std::vector<uint8_t> bytes;
    if (format == ImageFormat::Jpeg) {
        if (!encodeJpeg(pixels.data(), width, height, bottomUp, kJpegQuality, bytes, error)) return false;
    } else {
        // PNG rows go from the top, in straight alpha.
        std::vector<uint8_t> topDown(pixels.begin(), pixels.begin() + static_cast<long>(stride * height));
        if (bottomUp)
            for (int y = 0; y < height; ++y)
                std::memcpy(&topDown[static_cast<size_t>(y) * stride],
                            &pixels[static_cast<size_t>(height - 1 - y) * stride], stride);
        if (!encodeImage(bytes, topDown.data(), width, height, format, true, kJpegQuality, error))
            return false;
    }
    // Replaced whole, every write checked, but not synced: the picture is
    // handed to the share dialog, which reads it at once through the system's
    // cache, and every share writes it again. A power cut in the next seconds
    // may leave it empty, which the next share mends. The sync was half of
    // the whole save where it was measured (tw_share_bench, BM_SharePictureParts).
    return writeFileAtomically(path, bytes, error, Durability::Unsynced);
}

void PictureWriter::write(std::string path, ImageFormat format, std::vector<uint8_t> pixels, int width,
                          int height, bool bottomUp, Done done) {
    auto result = std::make_shared<Result>();
    // Queued before the task is posted, so call-backs follow the order of asking whichever task
    // ends first.
    pending_.push_back({result, std::move(done)});
    // The task owns what it works on: the asker may be gone when it runs.
    work_.post([result, spare = spare_, path = std::move(path), format, pixels = std::move(pixels), width,
                height, bottomUp]() mutable {
        result->ok = encodeAndWrite(path, format, pixels, width, height, bottomUp, result->error);
        {
            std::lock_guard<std::mutex> lock(spare->mutex);
            // Keeps the larger of the two buffers; the smaller goes with the task.
            if (spare->bytes.capacity() < pixels.capacity()) spare->bytes.swap(pixels);
        }
        // Stored last: the release pairs with the acquire in poll, which makes `ok` and `error`
        // visible there. The buffer is back by then, so a call-back can reuse it.
        result->finished.store(true, std::memory_order_release);
    });
}

void PictureWriter::drawLater(std::function<bool()> step) {
    // An empty function is dropped here, as calling it later would throw.
    if (step) drawings_.push_back(std::move(step));
}

// The outer loop repeats because a step may queue further drawings; each one is run until it
// returns true.
void PictureWriter::finishDrawing() {
    // Taken out first: a drawing that draws into a target calls back here.
    while (!drawings_.empty()) {
        std::deque<std::function<bool()>> now;
        now.swap(drawings_);
        for (auto& step : now)
            while (!step()) {
            }
    }
}

void PictureWriter::poll() {
    std::deque<std::function<bool()>> now;
    now.swap(drawings_);
    // Unfinished drawings keep their order: with A and B left and C newly added, pushing B and
    // then A to the front gives A, B, C.
    std::deque<std::function<bool()>> more;
    for (auto& step : now)
        if (!step()) more.push_back(std::move(step));
    // Still waiting, ahead of any asked for meanwhile.
    for (auto it = more.rbegin(); it != more.rend(); ++it) drawings_.push_front(std::move(*it));
    // Stops at the first unfinished write, so a later one that is already done waits its turn.
    while (!pending_.empty() && pending_.front().result->finished.load(std::memory_order_acquire)) {
        Pending p = std::move(pending_.front());
        pending_.pop_front();
        // A call-back may ask for another write.
        if (p.done) p.done(p.result->ok, p.result->error);
    }
}

// Drawings go first because their last step may ask for a write, which the drain then covers. A
// write asked for by a call-back in the final poll is not waited for.
void PictureWriter::finishAll() {
    finishDrawing();
    work_.drain();
    poll();
}

}  // namespace engine
