/*
 * The modules receive player events through the overrides of their shared base, and two of them
 * also take services through Inject, which forwards to Construct. SetHolder must be called before
 * a look arrives, or the look is ignored. The sled module pushes each new sled into the skin
 * module, and the animations module asks the skin module for its current skin. These links are raw
 * pointers that own nothing, so the skin module has to outlive its use by the other two.
 */
#pragma once
// The rider's presentation modules: the skin on the rider (pose by game state, lean, ragdoll
// at a crash and stand-up after it), the sled under it (visual level, speeds, landings) and the
// animator's triggers.
#include "engine/core/Connection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "game/economy/customization/Looks.h"
#include "game/run/player/PlayerControllerModule.h"
#include "game/shell/types/UpgradeType.h"

#include <algorithm>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Frostmere {
class IKController;
class IRunUpgrades;
class IRiderWardrobe;
class Ragdoll;
class Skin;
class Sled;
} // namespace Frostmere

namespace Frostmere::Player::Modules {

class PlayerSkinModule final : public PlayerControllerModule, public Engine::IInjectable {
public:
    void SetHolder(Engine::GameObject& holder, int ragdollLayer) {
        _skinHolder = &holder;
        _ragdollLayer = ragdollLayer;
    }
    void Inject(Engine::Container& container) override;
    void Construct(IRiderWardrobe& wardrobe);

    void SetSkin(const Customization::SkinLook& look);
    void SetSled(Sled* sled);
    // Null until the first look has been built. Every SetSkin destroys the old skin, so ask again
    // rather than keep the pointer.
    Skin* CurrentSkin() const { return _skin; }
    const std::string& CurrentSkinId() const { return _skinId; }

    void OnInit() override;
    void OnRestart() override;
    void OnMove(Engine::Vector2 move, Engine::Vector3 relativeMove) override;
    void OnGroundEnter(float impactForce, Engine::Collider* collider, bool silent) override;
    void OnGameStateSwitch(GameState state) override;
    void OnCrash() override;
    void OnStop() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    const char* TypeName() const override { return "PlayerSkinModule"; }

private:
    void WireRagdoll();
    void AimIK();

    Engine::GameObject* _skinHolder = nullptr;
    int _ragdollLayer = 0;
    IRiderWardrobe* _wardrobe = nullptr;
    // This pointer and the next two belong to the same model and are replaced together in SetSkin.
    Skin* _skin = nullptr;
    Ragdoll* _ragdoll = nullptr;
    IKController* _ikController = nullptr;
    // Owned by the sled module's holder and handed over through SetSled; it is used for the IK
    // targets.
    Sled* _sled = nullptr;
    std::string _skinId;
    Engine::Vector3 _targetUp{0, 1, 0};
    // Last steering input from OnMove; Update uses its x, clamped to -1..1, for the lean.
    Engine::Vector3 _relativeMove{0};
    Engine::Vector3 _initScale{1};
    // Remembered for skins that arrive after the state switch.
    GameState _gameState = GameState::Menu;
    // Seconds until the ragdoll stands up; negative when none is pending.
    float _standUpIn = -1;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true); // for looks that answer late
    // Live while the module is enabled and a wardrobe is known; OnDisable releases it.
    Engine::Connection _selection;
};

class PlayerSledModule final : public PlayerControllerModule, public Engine::IInjectable {
public:
    void SetHolder(Engine::GameObject& holder) { _boardHolder = &holder; }
    // The skin whose IK follows this sled's holds.
    void SetSkinModule(PlayerSkinModule* module) { _skinModule = module; }
    void Inject(Engine::Container& container) override;
    void Construct(IRiderWardrobe& wardrobe, IRunUpgrades* upgrades = nullptr);
    void SetSled(const Customization::SledLook& look);
    // Null until a sled is built, and replaced by every SetSled.
    Sled* CurrentSled() const { return _sled; }
    // The sled upgrade's visual level: (level − 1) div the cycle size.
    void UpdateSledVisual(bool immediately);
    // With a cycle of 5, levels 1 to 5 give 0 and level 6 gives 1. Level 0 counts as level 1, and
    // a cycle size of zero or less gives 0 instead of dividing by it.
    static int VisualLevel(int level, int cycleSize) { return cycleSize > 0 ? std::max(level - 1, 0) / cycleSize : 0; }
    void Update() override;

    void OnGroundEnter(float impactForce, Engine::Collider* collider, bool silent) override;
    void FixedUpdate() override;
    const char* TypeName() const override { return "PlayerSledModule"; }

private:
    void OnUpgradeUpdated(UpgradeType type, int level, bool immediately);

    Engine::GameObject* _boardHolder = nullptr;
    IRunUpgrades* _upgrades = nullptr;
    float _punchElapsed = -1;  // the board's punch within a cycle
    PlayerSkinModule* _skinModule = nullptr;
    Sled* _sled = nullptr;
    // Expires with the module, so a late answer with the current sled is ignored.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    // Holds the upgrade and sled selection callbacks, which capture this module; Construct empties
    // it before subscribing again.
    std::vector<Engine::Connection> _connections;
};

class PlayerAnimationsModule final : public PlayerControllerModule {
public:
    void SetSkinModule(PlayerSkinModule* module) { _skinModule = module; }
    void OnGameStateSwitch(GameState state) override;
    void Update() override;
    const char* TypeName() const override { return "PlayerAnimationsModule"; }

private:
    void Trigger(const char* name);
    PlayerSkinModule* _skinModule = nullptr;
    // Seconds until the next "Reset" trigger; negative outside the menu.
    float _resetIn = -1;
    std::mt19937 _random{std::random_device{}()};
};

// Puts the skin and sled holders and the three modules on a rider.
void AddRiderPresentation(Engine::GameObject& rider, Engine::GameObject& modules, int ragdollLayer);

} // namespace Frostmere::Player::Modules
