#pragma once
// A textured quad. Created from an image by bare file name through the texture
// cache; its content size is the image's size (read from the PNG itself, so no
// GL context is needed). Default anchor: the centre.
#include <memory>
#include <string>

#include "engine/render/blend_func.hpp"
#include "engine/render/quad_trim.hpp"
#include "engine/render/render_sink.hpp"
#include "engine/scene/node.hpp"

namespace engine {

class Texture;
class WavesMesh;

class Sprite : public Node {
public:
    Sprite();
    ~Sprite() override;
    // A missing or broken image logs its name once and gives a placeholder of
    // a fixed size (TextureCache::kPlaceholderSize).
    static std::unique_ptr<Sprite> create(const std::string& imageName);
    // A sprite showing an existing texture (render textures).
    static std::unique_ptr<Sprite> createWithTexture(const Texture* texture);

    // Replaces the image; the content size becomes the new image's size.
    void setTexture(const std::string& imageName);
    void setTexture(const Texture* texture);
    const Texture* getTexture() const { return texture_; }
    const std::string& getImageName() const;

    // Mirrors the picture inside the sprite; anchor, position and bounding box
    // stay where they are.
    void setFlippedX(bool f) { flippedX_ = f, quadValid_ = false; }
    bool isFlippedX() const { return flippedX_; }
    void setFlippedY(bool f) { flippedY_ = f, quadValid_ = false; }
    bool isFlippedY() const { return flippedY_; }

    void setBlendFunc(BlendFunc b) { blend_ = b, quadValid_ = false; }
    BlendFunc getBlendFunc() const { return blend_; }

    void setContentSize(Size s) override;
    void setColor(Color3B c) override;
    void setOpacity(uint8_t o) override;

    void draw(RenderSink& sink, const AffineTransform& world) override;

private:
    const Texture* texture_ = nullptr;
    bool flippedX_ = false;
    bool flippedY_ = false;
    BlendFunc blend_ = BlendFunc::premultiplied();
    // Made on the first frame of a waves effect, kept for the next ones.
    std::unique_ptr<WavesMesh> waves_;
    // The last quad drawn and what it was built from besides the sprite's
    // own look (whose setters clear quadValid_).
    bool quadValid_ = false;
    uint64_t quadStamp_ = 0;
    uint64_t quadGeneration_ = 0;
    AffineTransform quadWorld_;
    Vertex quad_[4];
    // How quad_ was cut to the image's content (planned: it is cut wherever
    // the corners land, as long as they make a parallelogram).
    QuadTrimPlan trimPlan_;
    bool trimPlanned_ = false;
    bool quadCut_ = false;
    // What the sink made of quad_ (cleared with every new look, told of moves).
    QuadMemo memo_;

    void makeQuad(const Texture::DeviceView& view, const AffineTransform& world);
    // The kept quad carried to `world` (`turnKept`: with quadWorld_'s linear
    // part): false when its cut would change.
    bool moveQuad(const AffineTransform& world, bool turnKept);
    // Where the corners of the content land under `world`.
    void corners(const AffineTransform& world, Vec2 (&pos)[4]);
    // The same when turned_ was made for world's linear part.
    void placeCorners(const AffineTransform& world, Vec2 (&pos)[4]) const {
        for (int i = 0; i < 4; ++i) pos[i] = {turned_[i].x + world.tx, turned_[i].y + world.ty};
    }
    // The corners carried by the linear part of the world transform alone
    // (a x + c y, b x + d y), and that part: a sprite that only moves adds
    // its translation to them, the very sums AffineTransform::apply makes.
    // Whenever the quad is valid they are made for quadWorld_'s linear part.
    Vec2 turned_[4];
    float turnedBy_[4] = {};
    bool turnedValid_ = false;
};

}  // namespace engine
