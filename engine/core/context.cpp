#include "engine/core/context.hpp"

#include "engine/actions/action_manager.hpp"
#include "engine/assets/file_utils.hpp"
#include "engine/audio/recording_audio_engine.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/core/background_work.hpp"
#include "engine/core/director.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/host/host_services.hpp"
#include "engine/render/picture_writer.hpp"
#include "engine/render/texture_cache.hpp"

namespace engine {

namespace {
// Null means the default context.
Context* g_current = nullptr;

Log& contextLog() {
    return context().log();
}
Random& contextRandom() {
    return context().random();
}

// The base layer's log and random source follow the current context from the
// moment this file is linked in.
[[maybe_unused]] const bool kSourcesInstalled =
    (setLogSource(&contextLog), setRandomSource(&contextRandom), true);
}  // namespace

Context::Context() {
    // Services may log or ask for the context while they are built; point
    // context() here so that the default context never recurses into itself.
    Context* previous = g_current;
    g_current = this;
    log_ = std::make_unique<Log>();
    background_ = std::make_unique<BackgroundWork>();
    pictures_ = std::make_unique<PictureWriter>(*background_);
    random_ = std::make_unique<Random>(1);
    files_ = std::make_unique<FileUtils>();
    textures_ = std::make_unique<TextureCache>();
    audio_ = std::make_unique<RecordingAudioEngine>();
    host_ = std::make_unique<HostServices>();
    scheduler_ = std::make_unique<Scheduler>();
    actions_ = std::make_unique<ActionManager>();
    director_ = std::make_unique<Director>();
    g_current = previous;
}

Context::~Context() {
    // Nodes unregister their actions and timers through context(), so this
    // context must be the current one while its scenes go. The director is
    // deleted while director_ still points at it: scene code that reaches for
    // context().director() during tear-down finds the dying object, not null.
    Context* previous = g_current;
    g_current = this;
    // A picture still being drawn draws from the scenes' textures: it is
    // finished while they stand.
    if (pictures_) pictures_->finishDrawing();
    if (director_) {
        director_.get_deleter()(director_.get());
        (void)director_.release();
    }
    g_current = previous == this ? nullptr : previous;
}

void Context::setAudio(std::unique_ptr<AudioEngine> audio) {
    if (!audio) {
        log_->write("Context: no audio engine given, keeping the current one");
        return;
    }
    audio_ = std::move(audio);
}

Context& context() {
    if (g_current) return *g_current;
    static Context fallback;
    return fallback;
}

ContextScope::ContextScope(Context& c) : previous_(g_current) {
    g_current = &c;
}

ContextScope::~ContextScope() {
    g_current = previous_;
}

}  // namespace engine
