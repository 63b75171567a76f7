/*
 * Stores sprites by name and points each at the shared texture; adding a name again replaces its
 * sprite.
 */
#include "engine/ui/SpriteAtlas.h"

namespace Engine {

void SpriteAtlas::Add(Sprite sprite) {
    sprite.texture = _texture.get();
    std::string name = sprite.name;
    _sprites[name] = std::move(sprite);
}

const Sprite* SpriteAtlas::Find(std::string_view name) const {
    auto it = _sprites.find(name);
    // Map entries don't move, so this pointer survives later additions.
    return it == _sprites.end() ? nullptr : &it->second;
}

} // namespace Engine
