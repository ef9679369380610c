/*
 * Turns each callback into a string in a vector the test owns, so the order across several layers
 * is checked by comparing one list. The scene owns its layer, and callers only borrow the pointer
 * they get back. The vector must outlive the last event and the flag the layer itself, since the
 * destructor writes to it.
 */
#pragma once
// A layer that counts its frames and records what reaches it, for the
// director and input tests.
#include <string>
#include <vector>

#include "engine/core/touch.hpp"
#include "engine/scene/layer.hpp"
#include "engine/scene/scene.hpp"

namespace engine::test {

class ProbeLayer : public Layer {
public:
    explicit ProbeLayer(std::string name, std::vector<std::string>* events = nullptr, bool* gone = nullptr)
        : name_(std::move(name)), events_(events), gone_(gone) {
        // Asked for at construction, so the count starts with the first frame in which the
        // scheduler runs this layer.
        scheduleUpdate();
    }
    ~ProbeLayer() override {
        if (gone_) *gone_ = true;
    }
    void update(float) override { ++frames; }
    void onTouchesBegan(const std::vector<Touch>& t) override { note("began", t); }
    void onTouchesMoved(const std::vector<Touch>& t) override { note("moved", t); }
    void onTouchesEnded(const std::vector<Touch>& t) override { note("ended", t); }
    void onBackKey() override {
        if (events_) events_->push_back(name_ + ":back");
    }
    int frames = 0;

private:
    void note(const char* phase, const std::vector<Touch>& t) {
        // One entry per batch, not per touch: two touches in one call give "layer:began:2". Ids
        // and positions are not kept.
        if (events_) events_->push_back(name_ + ":" + phase + ":" + std::to_string(t.size()));
    }
    std::string name_;
    std::vector<std::string>* events_;
    bool* gone_;
};

// A scene holding one probe layer; `out` receives the layer.
inline std::unique_ptr<Scene> probeScene(const std::string& name, ProbeLayer** out = nullptr,
                                         std::vector<std::string>* events = nullptr, bool* gone = nullptr) {
    auto scene = Scene::create();
    auto* layer = scene->addChild(std::make_unique<ProbeLayer>(name, events, gone));
    layer->setTouchEnabled(true);
    layer->setKeypadEnabled(true);
    if (out) *out = layer;
    return scene;
}

}  // namespace engine::test
