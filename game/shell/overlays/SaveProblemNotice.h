#pragma once
// A banner above everything else while the game cannot save progress (a full or read-only disk).
// It hides again once saving works; the progress itself is held in memory meanwhile.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"

namespace Engine {
class GameObject;
class UiSystem;
} // namespace Engine

namespace Frostmere {

class SaveProblemNotice final : public Engine::Component {
public:
    static constexpr const char* Message =
        "Your progress cannot be saved right now: the disk is full or cannot be written. It is kept and will be "
        "saved as soon as the disk allows.";

    Engine::GameObject* Banner = nullptr;

    const char* TypeName() const override { return "SaveProblemNotice"; }
    void Awake() override;
    void OnDestroy() override;
    bool IsShown() const { return _shown; }

    // The notice on the given object, and its banner's canvas in the object's scene.
    static SaveProblemNotice& AddTo(Engine::GameObject& object, Engine::UiSystem* ui);

private:
    void Show(bool show);
    bool _shown = false;
    Engine::Connection _subscription; // last: released first
};

} // namespace Frostmere
