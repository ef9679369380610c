#pragma once
// A bar progress display over a sprite. Percentage 0..100. The midpoint and the
// bar change rate say where the bar grows from and along which axes, as in
// the usual bar type: midpoint (0, y) with rate (1, 0) fills from the left;
// midpoint (x, 0) with rate (0, 1) fills from the bottom. The node's content
// size is the sprite's; default anchor the centre.
#include <memory>

#include "engine/scene/node.hpp"

namespace engine {

class Sprite;

class ProgressBar : public Node {
public:
    ProgressBar();
    static std::unique_ptr<ProgressBar> create(std::unique_ptr<Sprite> sprite);
    void setMidpoint(Vec2 m) { midpoint_ = m; }
    Vec2 getMidpoint() const { return midpoint_; }
    void setBarChangeRate(Vec2 r) { rate_ = r; }
    Vec2 getBarChangeRate() const { return rate_; }
    void setPercentage(float p);
    float getPercentage() const { return percentage_; }
    Sprite* getSprite() const { return sprite_.get(); }

    // The visible part of the sprite as a rectangle in the node's own points.
    Rect visibleRect() const;
    // The bar is drawn with its sprite's look; these pass on to it.
    void setOpacity(uint8_t o) override;
    void setColor(Color3B c) override;
    void draw(RenderSink& sink, const AffineTransform& world) override;

private:
    std::unique_ptr<Sprite> sprite_;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1.f, 1.f};
    float percentage_ = 0.f;
};

}  // namespace engine
