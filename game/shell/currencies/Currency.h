#pragma once
// A balance of the game: a persisted integer that also knows how to show itself (icon, sounds,
// fountain and flying icons through its presenter).
#include "game/shell/currencies/ICurrencyPresenter.h"
#include "game/shell/currencies/KeyframeCurve.h"
#include "game/shell/storage/PrefsInt.h"

#include <memory>
#include <string>
#include <vector>

namespace Frostmere {

class Currency : public PrefsInt {
public:
    explicit Currency(std::string id, std::string name = {}, std::int32_t defaultValue = 0);
    ~Currency() override;

    // The asset's name, used in transaction texts.
    const std::string& Name() const { return _name; }
    // The reward source's ID is the currency ID.
    const std::string& RewardSourceId() const { return ID(); }

    virtual int GetCountToSpawn(int count);

    void SetPresenter(std::shared_ptr<ICurrencyPresenter> presenter) { _presenter = std::move(presenter); }
    ICurrencyPresenter* Presenter() const { return _presenter.get(); }
    // A world fountain of its own comes before the presenter's.
    void SetWorldFountain(ICurrencyWorldFountain* fountain) { _worldFountain = fountain; }
    bool HasFountain() const { return _worldFountain || (_presenter && _presenter->HasFountain(*this)); }
    // World burst of pieces for an amount; onDone at once when there is nothing to show.
    void EmitAsync(const Engine::Vector3& position, int amount, const Engine::Vector3& up, std::function<void()> onDone);
    // Sends the fountain's settled pieces to the HUD; with updateCounters the shown value catches up.
    float Collect(bool updateCounters);

    // Screen bursts: how long one of count icons takes, and how many are due at a fraction of it.
    static float ScreenBurstDuration(int count, float intervalPerItem, float maxTotalDuration);
    static int ScreenBurstDue(int count, float fraction);

    ICurrencyHudIcon* IconRectTransform() const { return _iconRectTransforms.empty() ? nullptr : _iconRectTransforms.back(); }
    void SetIconRectTransform(ICurrencyHudIcon* icon);
    void UnsetIconRectTransform(ICurrencyHudIcon* icon);
    CallbackList<int> IconLanded;
    void NotifyIconLanded(int amount) { IconLanded(amount); }

    // Authored values.
    int m_countToSpawn = 50;
    KeyframeCurve _diminishingCurve{{{0, 1, 0, 0}, {100, 50, 0, 0}}};
    std::string SpawnSound, CollectSound, PurchaseSound, PrefabUI;
    std::vector<std::string> UpgradeIcons;
    bool _spendAnimation = false;

protected:
    void OnSessionStart() override;

private:
    std::string _name;
    std::shared_ptr<ICurrencyPresenter> _presenter;
    ICurrencyWorldFountain* _worldFountain = nullptr;
    std::vector<ICurrencyHudIcon*> _iconRectTransforms;
};

} // namespace Frostmere
