#pragma once
// A look that grows with an upgrade: the children of a holder are its visual levels, one shown
// at a time. A higher level is announced first and shown only when it is applied (the showcase
// does that), so the player sees it change; going down, or the first level, shows at once.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "game/shell/storage/CallbackList.h"

#include <string>
#include <vector>

namespace Engine {
class ParticleSystem;
}

namespace Frostmere {

class IRunFeedback;
class IHaptics;

// One visual level: its object, the name shown by the level-up window and the camera that frames it.
class UpgradeInfo : public Engine::Component {
public:
    const char* TypeName() const override { return "UpgradeInfo"; }
    std::string Name;
    Engine::Ref<Engine::GameObject> Camera;
    CallbackList<bool> OnApplied;

    // Shown: the previous level hides first, then the appliers hear of it (with or without effects).
    void SetActive(bool value, bool fx);
    void SetPrevUpgrade(UpgradeInfo* prev) { _prev = Engine::Ref<Engine::Component>(prev); }
    void PreApply() { OnPreApply(); }

protected:
    virtual void OnPreApply() {}
    virtual void OnApply(bool) {}

private:
    Engine::Ref<Engine::Component> _prev; // an UpgradeInfo
};

// A virtual camera under a level object that frames it from offset (local), asleep until a showcase.
Engine::GameObject& ShowcaseCamera(Engine::GameObject& level, const Engine::Vector3& offset, const Engine::Vector3& aim);

// What every upgradable look shares, whatever its level type.
class UpgradableLook : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> upgradesHolder;
    Engine::ParticleSystem* levelUpParticles = nullptr;
    std::string levelUpBeginSound, levelUpSound;

    void SetFeedback(IRunFeedback* feedback, IHaptics* haptics) {
        _feedback = feedback;
        _haptics = haptics;
    }
    int Level() const { return _level; }
    int AvailableVisualLevels() const;
    // The level object of the current level, announced or shown.
    virtual UpgradeInfo* CurrentInfo() const = 0;

    void OnDestroy() override { _punch.Kill(false); }

protected:
    virtual void OnLevelUpFX(UpgradeInfo& info);
    virtual void PlayParticlesFX();
    virtual void PlaySoundFX();
    void PlaySound(const std::string& id);
    // Runs whenever a level object is applied; the first application plays nothing.
    virtual void LevelUpFX(UpgradeInfo& info, bool fx);

    int _level = -1;
    bool _first = true;

private:
    IRunFeedback* _feedback = nullptr;
    IHaptics* _haptics = nullptr;
    Engine::Tween _punch;
};

template <typename T>
class Upgradable : public UpgradableLook {
public:
    CallbackList<T&> OnLevelUped;

    const std::vector<T*>& Upgrades() {
        if (!_collected && upgradesHolder) {
            _collected = true;
            upgradesHolder->GetComponentsInChildren(_upgrades, true);
            for (T* info : _upgrades)
                _applied.push_back(info->OnApplied.Add([this, ref = Engine::Ref<T>(info)](bool fx) {
                    if (T* i = ref.Get()) LevelUpFX(*i, fx);
                }));
        }
        return _upgrades;
    }
    UpgradeInfo* CurrentInfo() const override { return At(_level); }
    T* At(int level) const {
        return level >= 0 && level < static_cast<int>(_upgrades.size()) ? _upgrades[static_cast<std::size_t>(level)] : nullptr;
    }

    void SetLevel(int level) {
        const auto& all = Upgrades();
        if (all.empty()) return;
        const int next = Clamp(level), old = _level;
        bool changed = next != old;
        if (next < old || old == -1) {
            DisableAllUpgrades();
            changed = true;
        }
        if (changed) {
            _level = next;
            T& info = *all[static_cast<std::size_t>(next)];
            info.SetPrevUpgrade(old >= 0 ? At(old) : nullptr);
            if (next < old || _first) info.SetActive(true, false);
            else if (next > 0) {
                OnLevelUped(info);
                OnLevelUp(info);
                PlaySound(levelUpBeginSound);
            }
        }
        OnLevelSet(*all[static_cast<std::size_t>(_level)]);
    }

    void SetLevelSilently(int level) {
        const auto& all = Upgrades();
        if (all.empty()) return;
        const int next = Clamp(level);
        for (std::size_t i = 0; i < all.size(); ++i)
            if (static_cast<int>(i) != next) all[i]->GetGameObject().SetActive(false);
        T& info = *all[static_cast<std::size_t>(next)];
        info.GetGameObject().SetActive(true);
        _level = next;
        LevelUpFX(info, false);
        OnLevelSet(info);
    }

protected:
    virtual void DisableAllUpgrades() {
        for (T* info : Upgrades()) info->SetActive(false, true);
    }
    virtual void OnLevelUp(T&) {}
    virtual void OnLevelSet(T&) {}

private:
    int Clamp(int level) const { return std::clamp(level, 0, static_cast<int>(_upgrades.size()) - 1); }
    std::vector<T*> _upgrades;
    bool _collected = false;
    std::vector<Engine::Connection> _applied;
};

} // namespace Frostmere
