#pragma once
// A skin's own picture: its rider on a small stage of its own, seen by a camera into a texture,
// as the skins shop draws its cells. Skins have no atlas icon; a screen that shows one holds its
// picture while it is on screen. The skins shop's side builds the models.
#include <cstdint>
#include <memory>

namespace Engine {
class UiTexture;
}

namespace Frostmere::UI {

class ISkinPictures {
public:
    virtual ~ISkinPictures() = default;
    // The skin's picture, drawn from now until Release; none for a skin the catalogue lacks.
    virtual std::shared_ptr<Engine::UiTexture> Show(std::int32_t skinId) = 0;
    virtual void Release(std::int32_t skinId) = 0;
};

} // namespace Frostmere::UI
