#pragma once
// The one object through which engine services are reached: log, random source,
// files, textures, audio, host services, scheduler, actions, director and (when
// drawing) the render device. Hosts build one; tests build their own and make it
// current with ContextScope.
#include <memory>

namespace engine {

class Log;
class Random;
class FileUtils;
class TextureCache;
class AudioEngine;
class HostServices;
class Scheduler;
class ActionManager;
class Director;
class RenderDevice;
class BackgroundWork;
class PictureWriter;

class Context {
public:
    // Creates every service with its default: a recording audio engine, an empty
    // host registry, no render device, a random source seeded with 1.
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    Log& log() { return *log_; }
    Random& random() { return *random_; }
    FileUtils& files() { return *files_; }
    TextureCache& textures() { return *textures_; }
    AudioEngine& audio() { return *audio_; }
    HostServices& host() { return *host_; }
    Scheduler& scheduler() { return *scheduler_; }
    ActionManager& actions() { return *actions_; }
    Director& director() { return *director_; }
    // Worker threads, and the pictures written on them.
    BackgroundWork& background() { return *background_; }
    PictureWriter& pictures() { return *pictures_; }
    // Null in logic-only runs (tests without GL).
    RenderDevice* renderDevice() { return renderDevice_; }

    void setAudio(std::unique_ptr<AudioEngine> audio);
    // Not owned: the host keeps its renderer alive longer than the context's scenes.
    void setRenderDevice(RenderDevice* device) { renderDevice_ = device; }

private:
    // Declaration order is destruction order reversed: the director (and with it
    // every scene and node) goes first, while scheduler and actions still exist.
    std::unique_ptr<Log> log_;
    // Before everything that may post work, so that it goes last: its end
    // waits for tasks still running (a picture being written).
    std::unique_ptr<BackgroundWork> background_;
    std::unique_ptr<PictureWriter> pictures_;
    std::unique_ptr<Random> random_;
    std::unique_ptr<FileUtils> files_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<AudioEngine> audio_;
    std::unique_ptr<HostServices> host_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actions_;
    RenderDevice* renderDevice_ = nullptr;
    std::unique_ptr<Director> director_;
};

// The current context. There is always one: a default context exists for
// code that runs before anything installs its own.
Context& context();

// Makes `c` current for the scope's lifetime, then restores the previous one.
class ContextScope {
public:
    explicit ContextScope(Context& c);
    ~ContextScope();
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    Context* previous_;
};

}  // namespace engine
