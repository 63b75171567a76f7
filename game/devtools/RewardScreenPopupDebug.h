#pragma once
// Trying the reward screen and the reward queue by hand: show a mock group straight on the
// screen, queue the mock groups, run the queue through the granter controller, and switch the
// chest's look and animation. It sits on the reward screen's own object; the panel's "Rewards"
// page offers its actions while the game runs.
#include "engine/core/Component.h"
#include "game/devtools/ICheatCategory.h"
#include "game/economy/rewards/RewardGranterController.h"

#include <string>
#include <vector>

namespace Frostmere::Runtime::Features::Rewards {
class IRewardChestPreview;
}

namespace Frostmere::Runtime::Cheats {

using Features::Rewards::LiveOpsReward;

class RewardScreenPopupDebug final : public Engine::Component {
public:
    static constexpr const char* ChestSkinChest1 = "chest1";
    static constexpr const char* ChestSkinChest5 = "chest5";
    static constexpr const char* ChestAnimClosedStatic = "closed_static";
    static constexpr const char* ChestAnimNextReward = "next_reward";
    const char* TypeName() const override { return "RewardScreenPopupDebug"; }

    void Construct(Features::Rewards::RewardGranterController& granterController,
                   Features::Rewards::RewardGranterService& granterService, Features::Rewards::IRewardScreen& screen,
                   Features::Rewards::IRewardChestPreview& chest);
    static Features::Rewards::RewardTransactionInfo TestTransaction() { return {"debug_test", "rewards", "", ""}; }

    void TestShowWithMockRewards();
    void TestGrantRewards();
    // Logs once the queue it showed has closed; never when nothing was queued.
    void TestGrantRewardsShowAsync();
    void TestGrantRewardsShowWithCallback();
    void TestCheckPendingRewards();
    void TestGrantAndShowOnTop();
    void TestChestSkinChest1();
    void TestChestSkinChest5();
    void TestChestAnimClosedStatic();
    void TestChestAnimNextReward();
    bool IsPlaying() const;

    std::vector<LiveOpsReward> mockRewards;
    int AsyncFinishedCount() const { return _asyncFinished; }

private:
    Features::Rewards::RewardGranterController* _granterController = nullptr;
    Features::Rewards::RewardGranterService* _granterService = nullptr;
    Features::Rewards::IRewardScreen* _popup = nullptr;
    Features::Rewards::IRewardChestPreview* _chest = nullptr;
    int _asyncFinished = 0;
};

// The mock groups a developer starts from: a chest, perks with tickets, and a skin.
std::vector<LiveOpsReward> DefaultMockRewards();

// The panel's page "Rewards": the debug component's actions, offered while the game runs.
class RewardPopupCheats final : public ICheatCategory {
public:
    explicit RewardPopupCheats(RewardScreenPopupDebug& debug) : _debug(debug) {}
    const std::string& Name() const override { return _name; }
    void Begin() override {}
    void End() override {}
    void DrawCategory() override;

private:
    std::string _name = "Rewards";
    RewardScreenPopupDebug& _debug;
};

} // namespace Frostmere::Runtime::Cheats
