#pragma once
// The chest-refresh offer: a popup where a rewarded video opens a chest outside the free
// chest's cooldown. Each such chest uses one unit of an allowance that refills over time; the
// unit is spent in the same step that puts the chest on the stage.
#include "game/economy/chests/ChestAdverts.h"
#include "game/economy/chests/ChestConfig.h"
#include "engine/ui/Text.h"
#include "game/config/OverrideInfo.h"
#include "game/ui/PopupBase.h"

#include <functional>
#include <vector>

namespace Frostmere {
class RestorableCurrency;
}
namespace Frostmere::UI {
class PopupManager;
}
namespace Frostmere::Runtime::Features::Chests {
class ChestOpeningService;
}

namespace Frostmere::Runtime::Features::FreeChests::UI {

class FreeChestOfferView final : public Frostmere::UI::PopupBaseOf<FreeChestOfferView> {
public:
    const char* TypeName() const override { return "FreeChestOfferView"; }
    RestorableCurrency* _currency = nullptr;
    std::string _location = "RV_ChestRefresh";
    Engine::Ref<Engine::Text> _limitLabel;
    std::string _buttonLabelFormat; // {0} the allowance left, {1} its maximum
    Chests::UI::IChestAdverts* _adverts = nullptr;

    void OnEnable() override;
    void OnDisable() override;
    void onClickWatchVideo();

private:
    void WriteLabel();
    Engine::Connection _updates;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

class FreeChestOfferController final : public Engine::Component {
public:
    static constexpr const char* PopupName = "chest_refresh_offer";
    const char* TypeName() const override { return "FreeChestOfferController"; }
    RestorableCurrency* _currency = nullptr;
    const Chests::ChestConfig* _chestConfig = nullptr;
    // Remote data may switch the offer off ("RegularChest" / "refreshOfferEnabled"); a missing row is off.
    Runtime::Utils::Database::OverrideInfoBool _isFeatureEnabled{true, true, {"RegularChest", "refreshOfferEnabled", "value"}};

    void Construct(Chests::ChestOpeningService* chestOpeningService, Frostmere::UI::PopupManager* popupManager,
                   FreeChestOfferView* popup, Chests::UI::IChestAdverts* adverts);
    // The menu's control: the popup when a video is ready, else the refusal punch of errorTarget.
    void TryShow(Engine::GameObject* errorTarget);
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnReward();
    Chests::ChestOpeningService* _chestOpeningService = nullptr;
    Frostmere::UI::PopupManager* _popupManager = nullptr;
    FreeChestOfferView* _popup = nullptr;
    Chests::UI::IChestAdverts* _adverts = nullptr;
    Engine::Connection _reward;
};

} // namespace Frostmere::Runtime::Features::FreeChests::UI
