#pragma once
// A sprite whose image is cut in nine by cap insets (in image pixels): corners
// keep their size, edges stretch in one direction, the centre in both, as the
// content size changes. Its initial content size is the image's.
#include <memory>
#include <string>

#include "engine/render/blend_func.hpp"
#include "engine/scene/node.hpp"

namespace engine {

class Texture;

class NineSliceSprite : public Node {
public:
    NineSliceSprite();
    // capInsets: the centre rectangle (x, y from the image's top-left, w, h).
    static std::unique_ptr<NineSliceSprite> create(const std::string& imageName, Rect capInsets);
    const Texture* getTexture() const { return texture_; }
    Rect getCapInsets() const { return capInsets_; }
    void draw(RenderSink& sink, const AffineTransform& world) override;

private:
    const Texture* texture_ = nullptr;
    Rect capInsets_;
};

}  // namespace engine
