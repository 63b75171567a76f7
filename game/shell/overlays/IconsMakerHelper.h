#pragma once
// A marker without behaviour, found by other code.
#include "engine/core/Component.h"

namespace Frostmere {

class IconsMakerHelper final : public Engine::Component {
public:
    const char* TypeName() const override { return "IconsMakerHelper"; }
};

} // namespace Frostmere
