/*
 * Implements pressable items and the menu that finds which one lies under a point. An item holds a
 * callback and a pressed state; the image kind mirrors that state, its opacity and its colour onto
 * two child sprites. Menu answers the hit test but does not itself press or activate what it
 * finds. The context's director must exist when a menu is built and when an item is destroyed.
 */
#include "engine/scene/menu.hpp"

#include "engine/core/context.hpp"
#include "engine/core/director.hpp"
#include "engine/scene/sprite.hpp"

namespace engine {

MenuItem::MenuItem() {
    setAnchorPoint({0.5f, 0.5f});
}

MenuItem::~MenuItem() {
    context().director().nodeGone(this);
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // A copy: the callback may replace this item's callback while it runs.
    Callback cb = callback_;
    // Nothing here reads the item after the call, and cb is a local that stays alive until the
    // callback returns.
    cb(this);
}

std::unique_ptr<MenuItemImage> MenuItemImage::create(const std::string& normalImage,
                                                     const std::string& selectedImage, Callback cb) {
    auto item = std::make_unique<MenuItemImage>();
    // The normal picture goes first because it sets the content size by which the selected one is
    // centred.
    item->setNormalImage(Sprite::create(normalImage));
    item->setSelectedImage(Sprite::create(selectedImage));
    item->setCallback(std::move(cb));
    return item;
}

void MenuItemImage::setNormalImage(std::unique_ptr<Sprite> sprite) {
    if (normal_) removeChild(normal_);
    normal_ = nullptr;
    // Null just takes the picture away; the content size stays as it was.
    if (!sprite) return;
    // setOpacity and setColor reach only the sprites present at the time, so a new one has to
    // catch up here.
    sprite->setOpacity(getOpacity());
    sprite->setColor(getColor());
    normal_ = addChild(std::move(sprite));
    // The item is as big as its normal picture; both pictures sit on its centre.
    setContentSize(normal_->getContentSize());
    const Vec2 centre{getContentSize().width / 2, getContentSize().height / 2};
    normal_->setPosition(centre);
    // The centre moves with the size: an 80 x 40 picture puts both sprites at (40, 20).
    if (selectedImage_) selectedImage_->setPosition(centre);
    updateImagesVisibility();
}

void MenuItemImage::setSelectedImage(std::unique_ptr<Sprite> sprite) {
    if (selectedImage_) removeChild(selectedImage_);
    selectedImage_ = nullptr;
    if (!sprite) return;
    sprite->setOpacity(getOpacity());
    sprite->setColor(getColor());
    selectedImage_ = addChild(std::move(sprite));
    selectedImage_->setPosition({getContentSize().width / 2, getContentSize().height / 2});
    updateImagesVisibility();
}

void MenuItemImage::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemImage::setOpacity(uint8_t o) {
    MenuItem::setOpacity(o);
    if (normal_) normal_->setOpacity(o);
    if (selectedImage_) selectedImage_->setOpacity(o);
}

void MenuItemImage::setColor(Color3B c) {
    MenuItem::setColor(c);
    if (normal_) normal_->setColor(c);
    if (selectedImage_) selectedImage_->setColor(c);
}

void MenuItemImage::updateImagesVisibility() {
    // Without a selected picture the normal one stays on while pressed.
    const bool showSelected = isSelected() && selectedImage_;
    // When both pictures exist, exactly one is visible.
    if (normal_) normal_->setVisible(!showSelected);
    if (selectedImage_) selectedImage_->setVisible(showSelected);
}

Menu::Menu() {
    const Size win = context().director().getWinSize();
    setContentSize(win);
    setAnchorPoint({0.f, 0.f});
    setPosition(win.width / 2, win.height / 2);
}

std::unique_ptr<Menu> Menu::create() {
    return std::make_unique<Menu>();
}

MenuItem* Menu::itemForTouch(Vec2 worldPoint) {
    // The items' bounding boxes are in the menu's own space, so the point is converted once for
    // all of them.
    const Vec2 local = convertToNodeSpace(worldPoint);
    const auto& order = sortedChildren();
    // Goes from the end, so where items overlap the last in sortedChildren() wins.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        // Hidden and disabled items are passed over rather than ending the search, so an item
        // beneath one can still be found.
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->boundingBox().containsPoint(local)) return item;
    }
    return nullptr;
}

}  // namespace engine
