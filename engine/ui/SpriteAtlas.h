#pragma once
// Named sprites packed into one texture.
#include "engine/ui/Sprite.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

class SpriteAtlas {
public:
    explicit SpriteAtlas(std::shared_ptr<UiTexture> texture) : _texture(std::move(texture)) {}

    const UiTexture& Texture() const { return *_texture; }
    std::shared_ptr<UiTexture> SharedTexture() const { return _texture; }
    void Add(Sprite sprite);
    // Null when the atlas has no such sprite.
    const Sprite* Find(std::string_view name) const;
    std::size_t Count() const { return _sprites.size(); }

private:
    std::shared_ptr<UiTexture> _texture;
    std::map<std::string, Sprite, std::less<>> _sprites;
};

} // namespace Engine
