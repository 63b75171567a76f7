#pragma once
// The scene's handle on the input system's actions; enables its default map when it wakes.
#include "engine/core/Component.h"

#include <string>
#include <string_view>

namespace Engine {

class InputAction;
class InputActionAsset;

class PlayerInput final : public Component {
public:
    const char* TypeName() const override { return "PlayerInput"; }

    const std::string& DefaultMap() const { return _defaultMap; }
    void SetDefaultMap(std::string map) { _defaultMap = std::move(map); }

    // Nothing when the runtime has no input system.
    InputActionAsset* Actions() const;
    // "Player/Jump"; nothing when missing.
    InputAction* FindAction(std::string_view path) const;

    void Awake() override;

private:
    std::string _defaultMap = "Player";
};

} // namespace Engine
