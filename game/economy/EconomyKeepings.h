#pragma once
// What the economy keeps for as long as the launch: the assets the game scene's services stand on.
#include "game/economy/TicketMultiplier.h"
#include "game/economy/customization/Catalogues.h"
#include "game/economy/upgrades/UpgradesManager.h"
#include "game/shell/currencies/TicketsFeatureConfig.h"

#include <memory>
#include <vector>

namespace Frostmere {
class Currencies;
}

namespace Frostmere::Runtime::Features::Economy {

struct EconomyKeepings {
    explicit EconomyKeepings(const Currencies& currencies);
    ~EconomyKeepings();

    DatabasePriceTables prices;
    UpgradesManager upgradesManager; // before the upgrades, which share its state
    std::vector<std::unique_ptr<UpgradePrefsInt>> upgrades;
    Customization::TableTemplateLoader<Customization::SkinLook> skinLooks;
    Customization::TableTemplateLoader<Customization::SledLook> sledLooks;
    Customization::SkinsDatabase skins;
    Customization::SledsDatabase sleds;
    TicketsMultiplierConfig multiplierConfig{std::string("TicketsMultiplier")};
    TicketsFeatureConfig ticketsFeature;
};

// The default upgrade set: the slingshot, the sled, the income and the rocket booster.
std::vector<UpgradePrefsInt::Settings> DefaultUpgradeSettings(const Currencies& currencies);

} // namespace Frostmere::Runtime::Features::Economy
