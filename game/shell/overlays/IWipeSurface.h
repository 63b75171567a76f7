#pragma once
// The full-screen image that shows the wipe: it draws with the wipe material and is shown or
// hidden by its object. The UI toolkit's image provides it; WipeQuadGraphic draws it directly.
#include "engine/render/Material.h"

namespace Frostmere {

class IWipeSurface {
public:
    virtual ~IWipeSurface() = default;
    virtual void SetMaterial(Engine::MaterialPtr material) = 0;
    virtual bool IsActive() const = 0;
    virtual void SetActive(bool active) = 0;
};

} // namespace Frostmere
