#pragma once
// The game's look, drawn by code: one palette, one font, rounded panels, raised buttons with a
// drop under the face, pill labels and round icon buttons, sized for thumbs. Every screen is
// built from these so the screens read as one game.
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/UiBuilder.h"

#include <memory>
#include <string>
#include <string_view>

namespace Engine {
class GameObject;
class Image;
class RectTransform;
class Text;
} // namespace Engine

namespace Frostmere::UI {

class TweenButton;

namespace Palette {
inline const Engine::Color Ink{0.14f, 0.20f, 0.31f, 1};       // dark navy text on light panels
inline const Engine::Color Paper{1, 1, 1, 1};
inline const Engine::Color PaperShade{0.86f, 0.91f, 0.97f, 1}; // panel inner tint
inline const Engine::Color Green{0.24f, 0.80f, 0.35f, 1};
inline const Engine::Color GreenShade{0.13f, 0.58f, 0.23f, 1};
inline const Engine::Color Orange{1.0f, 0.71f, 0.15f, 1};
inline const Engine::Color OrangeShade{0.85f, 0.50f, 0.0f, 1};
inline const Engine::Color Blue{0.23f, 0.61f, 1.0f, 1};
inline const Engine::Color BlueShade{0.13f, 0.42f, 0.80f, 1};
inline const Engine::Color Red{1.0f, 0.38f, 0.40f, 1};
inline const Engine::Color RedShade{0.78f, 0.20f, 0.24f, 1};
inline const Engine::Color Chip{0.10f, 0.16f, 0.28f, 0.72f};   // dark translucent pills over the world
inline const Engine::Color Gold{1.0f, 0.84f, 0.22f, 1};
} // namespace Palette

// Where a widget sits in its parent: its anchor, its position from the anchor and its size; the
// pivot is the anchor unless given.
struct Placement {
    Engine::Vector2 anchor;
    Engine::Vector2 position;
    Engine::Vector2 size;
    Engine::Vector2 pivot{-1, -1};
};

namespace Anchor {
inline constexpr Engine::Vector2 Center{0.5f, 0.5f}, Top{0.5f, 1}, Bottom{0.5f, 0}, Left{0, 0.5f}, Right{1, 0.5f};
inline constexpr Engine::Vector2 TopLeft{0, 1}, TopRight{1, 1}, BottomLeft{0, 0}, BottomRight{1, 0};
} // namespace Anchor

// A popup's panel: its id, size, title band, where it sits (from the centre) and the scale it
// hides to; with a close button in its top-right corner unless told otherwise.
struct PopupLook {
    std::string id;
    Engine::Vector2 size;
    std::string title;
    Engine::Color band = Palette::Blue;
    Engine::Vector2 at{0, -10};
    Engine::Vector2 hiddenScale{0.7f, 0.7f};
    bool closeButton = true;
};

template <typename T>
struct BuiltPopup {
    T& popup;
    Engine::GameObject& panel;
    TweenButton* close; // none when the look asks for none
};

class ScreenKit {
public:
    ScreenKit(std::shared_ptr<Engine::Font> font, const Engine::SpriteAtlas* sprites)
        : _builder(std::move(font), sprites), _sprites(sprites) {}
    Engine::UiBuilder& Builder() { return _builder; }
    const Engine::SpriteAtlas* Sprites() const { return _sprites; }

    Engine::GameObject& Rect(Engine::GameObject& parent, std::string name);
    Engine::GameObject& Stretch(Engine::GameObject& parent, std::string name);
    static Engine::RectTransform& Place(Engine::GameObject& object, Engine::Vector2 anchor, Engine::Vector2 position,
                                        Engine::Vector2 size, Engine::Vector2 pivot = {-1, -1});
    static Engine::RectTransform& Place(Engine::GameObject& object, const Placement& at) {
        return Place(object, at.anchor, at.position, at.size, at.pivot);
    }
    // A label with a soft drop shadow, legible over the snow.
    Engine::Text& Label(Engine::GameObject& parent, std::string name, std::string text, float size,
                        Engine::Color color = Palette::Paper, bool bold = true, bool shadow = true);
    Engine::Image& Icon(Engine::GameObject& parent, std::string name, std::string_view sprite, Engine::Vector2 size,
                        Engine::Color color = {1, 1, 1, 1});
    // A white rounded panel with a drop shadow and a title band.
    Engine::GameObject& Panel(Engine::GameObject& parent, std::string name, Engine::Vector2 size, std::string title = {},
                              Engine::Color band = Palette::Blue);
    // A dark pill over the world: currency chips, the distance, hints.
    Engine::GameObject& Pill(Engine::GameObject& parent, std::string name, Engine::Vector2 size);
    // A raised button: a coloured face over a darker drop, with a caption.
    TweenButton& Button(Engine::GameObject& parent, std::string name, std::string caption, Engine::Color face,
                        Engine::Color shade, Engine::Vector2 size, float fontSize = 44);
    // A round button with an icon (back, restart) or a short caption.
    TweenButton& RoundButton(Engine::GameObject& parent, std::string name, std::string_view icon, Engine::Color face,
                             Engine::Color shade, float diameter, std::string caption = {});

    // The same widgets made and placed in one call, the size given once.
    Engine::Text& LabelAt(Engine::GameObject& parent, std::string name, std::string text, float fontSize, const Placement& at,
                          Engine::Color color = Palette::Paper, bool bold = true, bool shadow = true);
    Engine::Image& IconAt(Engine::GameObject& parent, std::string name, std::string_view sprite, const Placement& at,
                          Engine::Color color = {1, 1, 1, 1});
    Engine::GameObject& PillAt(Engine::GameObject& parent, std::string name, const Placement& at);
    TweenButton& ButtonAt(Engine::GameObject& parent, std::string name, std::string caption, Engine::Color face,
                          Engine::Color shade, const Placement& at, float fontSize = 44);
    // The popups' close button: red, round, over the panel's top-right corner.
    TweenButton& CloseButton(Engine::GameObject& panel);

    // A popup of type T on its panel under the layer, asleep, under its id: content(panel, popup)
    // builds what is inside, then the close button goes on top of it.
    template <typename T, typename Content>
    BuiltPopup<T> Popup(Engine::GameObject& layer, const PopupLook& look, Content&& content) {
        auto& panel = PopupPanel(layer, look);
        auto& popup = panel.template AddComponent<T>();
        popup.SetPopupId(look.id);
        popup.SetHiddenScale(look.hiddenScale);
        content(panel, popup);
        return {popup, panel, look.closeButton ? &CloseButton(panel) : nullptr};
    }

private:
    Engine::GameObject& PopupPanel(Engine::GameObject& layer, const PopupLook& look);
    Engine::UiBuilder _builder;
    const Engine::SpriteAtlas* _sprites;
};

} // namespace Frostmere::UI
