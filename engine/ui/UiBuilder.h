#pragma once
// Shortcuts for view code that builds screens: each call makes a GameObject with a
// RectTransform and the components of one control, wired the usual way (a button's label, a
// toggle's check mark, a slider's fill and handle, a scroll view's viewport and content).
// Positions and sizes are set by the caller on the returned RectTransforms.
#include "engine/ui/UiTypes.h"

#include <memory>
#include <string>
#include <string_view>

namespace Engine {

class Button;
class Font;
class GameObject;
class Image;
class RectTransform;
class Scene;
class ScrollRect;
class Slider;
class SpriteAtlas;
class Text;
class Toggle;
struct Sprite;

class UiBuilder {
public:
    UiBuilder(std::shared_ptr<Font> font, const SpriteAtlas* sprites) : _font(std::move(font)), _sprites(sprites) {}

    const Sprite* FindSprite(std::string_view name) const;
    const std::shared_ptr<Font>& GetFont() const { return _font; }

    // A screen-space canvas scaled to a design resolution (match 0 = width, 1 = height).
    GameObject& CreateCanvas(Scene& scene, std::string name, Vector2 referenceResolution, float match = 0.5f, int sortOrder = 0,
                             int layer = 0);
    GameObject& CreateRect(GameObject& parent, std::string name);
    Image& CreateImage(GameObject& parent, std::string name, std::string_view sprite, Color color = {1, 1, 1, 1});
    Text& CreateText(GameObject& parent, std::string name, std::string text, float size, Color color = {1, 1, 1, 1},
                     TextAnchor alignment = TextAnchor::MiddleCenter);
    Button& CreateButton(GameObject& parent, std::string name, std::string label, Color color, float fontSize = 40);
    Toggle& CreateToggle(GameObject& parent, std::string name, std::string label, float fontSize = 36);
    Slider& CreateSlider(GameObject& parent, std::string name, Color fill);
    // A vertical scroll list: its Content has a vertical layout and fits the rows' height.
    ScrollRect& CreateScrollView(GameObject& parent, std::string name, float spacing = 12);

private:
    std::shared_ptr<Font> _font;
    const SpriteAtlas* _sprites;
};

} // namespace Engine
