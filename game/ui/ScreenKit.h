#pragma once
// The game's look, drawn by code: one palette, one font, rounded panels, raised buttons with a
// drop under the face, pill labels and round icon buttons, sized for thumbs. Every screen is
// built from these so the screens read as one game.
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

private:
    Engine::UiBuilder _builder;
    const Engine::SpriteAtlas* _sprites;
};

} // namespace Frostmere::UI
