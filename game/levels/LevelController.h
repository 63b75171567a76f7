/*
 * Declares the component other level code asks about the current scene. Its scene references may
 * be empty, and most calls then do nothing or use a default. The level's id is also the key under
 * which LevelCollectablesService loads and saves the level's pickups.
 */
#pragma once
// The heart of a level scene: where the slingshot stands, where the finish line is, the
// mini-mission checkpoints, the optional theme scenery and the level's identity.
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/levels/LevelFinish.h"
#include "game/levels/ThemeController.h"
#include "game/shell/storage/SerializableGuid.h"

#include <vector>

namespace Frostmere::Runtime::Features::Levels {

class LevelController final : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> _slingshotPosition;
    Engine::Ref<Themes::ThemeController> _themeController;
    Engine::Ref<Engine::GameObject> _miniMissions;
    Engine::Ref<LevelFinish> _levelFinishFX;

    Engine::Vector3 SlingshotPosition() const;
    // Throws std::logic_error when no finish is set, whereas SlingshotPosition falls back to the
    // origin.
    float FinishPosition() const;
    const SerializableGuid& ID() const { return _id; }
    // Must be called before the level's pickups are enabled, because they load their saved state
    // by this id.
    void SetID(const SerializableGuid& id) { _id = id; }
    int GetMinimissionIndex(float distance) const;
    const std::vector<float>& CheckPoints() const { return _checkPoints; }
    // Completes at once when the level has no theme.
    Engine::Task<> PrepareAsync();
    void Restart();
    void Finish(const Engine::Vector3& position);

    LevelFinish* FinishFX() const { return _levelFinishFX.Get(); }
    Themes::ThemeController* Theme() const { return _themeController.Get(); }

    void Awake() override;
    const char* TypeName() const override { return "LevelController"; }

private:
    SerializableGuid _id;
    // World z of the counted markers in child order, filled by Awake; until then
    // GetMinimissionIndex returns 0.
    std::vector<float> _checkPoints;
};

// Marks a mini-mission checkpoint for the authoring tools.
class MiniMissionCheckpointGizmo final : public Engine::Component {
public:
    // Text for the marker only; the checkpoint's position comes from its object's transform.
    std::string _label;
    const std::string& Label() const { return _label; }
    void SetLabel(std::string label) { _label = std::move(label); }
    const char* TypeName() const override { return "MiniMissionCheckpointGizmo"; }
};

// Holds no data or behaviour beyond its type name.
class LevelCoinsRewardConfigurator final : public Engine::Component {
public:
    const char* TypeName() const override { return "LevelCoinsRewardConfigurator"; }
};

} // namespace Frostmere::Runtime::Features::Levels
