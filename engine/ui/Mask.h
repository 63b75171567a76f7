#pragma once
// Clips everything below it to the shape of the graphic on its object, through the stencil:
// rounded panels, circular avatars.
#include "engine/core/Component.h"

namespace Engine {

class Mask : public Component {
public:
    bool ShowMaskGraphic() const { return _show; }
    void SetShowMaskGraphic(bool v) { _show = v; }

private:
    bool _show = true;
};

} // namespace Engine
