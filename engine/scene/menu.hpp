#pragma once
// Menus are served before layers: a touch that begins on a visible, enabled item
// (whose menu and ancestors are visible) is claimed by the menu for its whole
// life. The item shows its selected image while the touch is inside it and
// fires its callback when the touch ends inside it. Claimed touches are removed
// from the sets the layers get.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/touch.hpp"
#include "engine/scene/node.hpp"

namespace engine {

class Sprite;

class MenuItem : public Node {
public:
    using Callback = std::function<void(MenuItem* sender)>;
    MenuItem();
    // A touch the menu captured for this item is dropped when the item goes.
    ~MenuItem() override;
    void setCallback(Callback cb) { callback_ = std::move(cb); }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void activate();

private:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// An item drawn by one of two sprite children (normal, selected). Its content
// size is the normal image's; default anchor the centre.
class MenuItemImage : public MenuItem {
public:
    static std::unique_ptr<MenuItemImage> create(const std::string& normalImage,
                                                 const std::string& selectedImage, Callback cb);
    // "Images X": replace both images with new sprites made from these.
    void setNormalImage(std::unique_ptr<Sprite> sprite);
    void setSelectedImage(std::unique_ptr<Sprite> sprite);
    Sprite* getNormalImage() const { return normal_; }
    Sprite* getSelectedImage() const { return selectedImage_; }
    void selected() override;
    void unselected() override;
    // Passed on to both images, which are what is drawn.
    void setOpacity(uint8_t o) override;
    void setColor(Color3B c) override;

private:
    Sprite* normal_ = nullptr;
    Sprite* selectedImage_ = nullptr;
    void updateImagesVisibility();
};

// Holds items as children. Its default position is the window centre, with a
// zero anchor, so item positions are offsets from the centre.
class Menu : public Node {
public:
    Menu();
    static std::unique_ptr<Menu> create();
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

    // Input dispatch: the item under a touch that begins at `worldPoint`, or null.
    MenuItem* itemForTouch(Vec2 worldPoint);

private:
    bool enabled_ = true;
};

}  // namespace engine
