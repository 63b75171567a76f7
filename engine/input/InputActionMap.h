#pragma once
// A named set of actions that are enabled and disabled together ("Player"), and the asset that
// holds the maps and finds actions by "Map/Action".
#include "engine/input/InputAction.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class InputActionMap {
public:
    explicit InputActionMap(std::string name) : _name(std::move(name)) {}
    InputActionMap(const InputActionMap&) = delete;
    InputActionMap& operator=(const InputActionMap&) = delete;

    const std::string& Name() const { return _name; }
    // Throws std::invalid_argument when the map already has an action of that name.
    InputAction& AddAction(std::string name, InputActionType type);
    InputAction* FindAction(std::string_view name) const;
    const std::vector<std::unique_ptr<InputAction>>& Actions() const { return _actions; }

    bool Enabled() const { return _enabled; }
    void Enable() { _enabled = true; }
    void Disable();

private:
    std::string _name;
    std::vector<std::unique_ptr<InputAction>> _actions;
    bool _enabled = false;
};

class InputActionAsset {
public:
    InputActionMap& AddMap(std::string name);
    InputActionMap* FindMap(std::string_view name) const;
    // "Map/Action"; nothing when either is missing.
    InputAction* FindAction(std::string_view path) const;
    const std::vector<std::unique_ptr<InputActionMap>>& Maps() const { return _maps; }

private:
    std::vector<std::unique_ptr<InputActionMap>> _maps;
};

} // namespace Engine
