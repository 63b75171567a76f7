/*
 * Exercises the reward flow with mock groups by three routes: straight to the screen, through
 * saved pending rewards that the controller is then asked to check, or handed to the controller to
 * show on top. Construct has to run before any action, because the actions use the stored pointers
 * without testing them. IsPlaying covers that condition, and the page draws its buttons only when
 * it holds. The mock list is read and never changed by the actions, so they can be repeated.
 */
#include "game/devtools/RewardScreenPopupDebug.h"

#include "engine/async/TaskCompletionSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Log.h"
#include "game/devtools/CheatManager.h"
#include "game/economy/rewards/ui/RewardScreenPopup.h"

#include <imgui.h>

namespace Frostmere::Runtime::Cheats {

using namespace Features::Rewards;

// Keeps addresses without owning anything; all four objects must outlive their use here.
void RewardScreenPopupDebug::Construct(RewardGranterController& granterController, RewardGranterService& granterService,
                                       IRewardScreen& screen, IRewardChestPreview& chest) {
    _granterController = &granterController;
    _granterService = &granterService;
    _popup = &screen;
    _chest = &chest;
}

// One pointer stands for all four, since Construct sets them together.
bool RewardScreenPopupDebug::IsPlaying() const { return _popup && GetGameObject().GetScene().IsLoaded(); }

void RewardScreenPopupDebug::TestShowWithMockRewards() {
    // Shows the first group alone and bypasses the queue. An empty list still shows the screen,
    // with no rewards and chest type None.
    const LiveOpsReward* group = mockRewards.empty() ? nullptr : &mockRewards.front();
    RewardScreenRequest request;
    if (group) {
        request.rewards = _granterService->ResolveRewardsForPlayer(group->Rewards);
        // Works on the resolved rewards, so it has to follow the line above.
        request.currencies = _granterService->ResolveCurrencies(request.rewards);
    }
    request.isChest = group && group->Presentation == RewardPresentation::Chest;
    // The size is cast before subtracting, so an empty list gives -1, raised to 0, rather than an
    // unsigned wrap. Three groups give 2.
    request.remainingCount = std::max(0, static_cast<int>(mockRewards.size()) - 1);
    request.chestType = group ? group->ChestType : ChestType::None;
    _popup->Show(std::move(request));
}

// Saves the groups without asking for them to be shown; TestCheckPendingRewards can do that later.
void RewardScreenPopupDebug::TestGrantRewards() {
    const auto transaction = TestTransaction();
    _granterService->SavePendingRewards(mockRewards, &transaction);
}

void RewardScreenPopupDebug::TestGrantRewardsShowAsync() {
    TestGrantRewards();
    // The flow waits on the close callback; one never called leaves it waiting, and it logs nothing.
    auto closed = std::make_shared<Engine::TaskCompletionSource<void>>();
    Engine::Ref<RewardScreenPopupDebug> self(this);
    // The state is passed as parameters, which are copied into the coroutine frame. Captures would
    // live in this temporary lambda, which is destroyed at the end of the statement while the
    // coroutine may still be suspended.
    [](std::shared_ptr<Engine::TaskCompletionSource<void>> done,
       Engine::Ref<RewardScreenPopupDebug> owner) -> Engine::Task<void> {
        co_await done->GetTask();
        // The component may be gone by the time the screen closes, so the reference is tested
        // before counting.
        if (owner) ++owner->_asyncFinished;
        Engine::Log::Info("[RewardScreenPopupDebug] Grant+show (async awaited) finished.");
    }(closed, self)
                                                         .Forget();
    _granterController->CheckPendingRewards([closed] { closed->TrySetResult(); }, {}, false, false);
}

void RewardScreenPopupDebug::TestGrantRewardsShowWithCallback() {
    TestGrantRewards();
    // This callback captures nothing, so unlike the awaited variant it does not depend on the
    // component still existing.
    _granterController->CheckPendingRewards([] { Engine::Log::Info("[RewardScreenPopupDebug] Grant+show (callback) finished."); },
                                            {}, false, false);
}

void RewardScreenPopupDebug::TestCheckPendingRewards() { _granterController->CheckPendingRewards({}, {}, false, false); }

void RewardScreenPopupDebug::TestGrantAndShowOnTop() {
    // Does not go through TestGrantRewards: the groups and transaction go to the controller in one
    // call.
    const auto transaction = TestTransaction();
    _granterController->GrantAndShowOnTop(
        mockRewards, &transaction, [] { Engine::Log::Info("[RewardScreenPopupDebug] Grant+show on top finished."); }, {}, false);
}

void RewardScreenPopupDebug::TestChestSkinChest1() { _chest->SetChestSkin(ChestSkinChest1); }
void RewardScreenPopupDebug::TestChestSkinChest5() { _chest->SetChestSkin(ChestSkinChest5); }
void RewardScreenPopupDebug::TestChestAnimClosedStatic() { _chest->PlayChestAnimation(ChestAnimClosedStatic, true); }
void RewardScreenPopupDebug::TestChestAnimNextReward() { _chest->PlayChestAnimation(ChestAnimNextReward, false); }

// The order matters to TestShowWithMockRewards, which takes the front group: these defaults show
// the Chest5 chest with 2 groups remaining. Entries given a percentage carry amount 0, such as
// Coins with 1.5, and the others carry an amount with percentage 0.
std::vector<LiveOpsReward> DefaultMockRewards() {
    auto entry = [](RewardType type, std::int32_t amount, float percentage = 0) {
        return RewardEntry{type, amount, percentage, ChestType::None};
    };
    return {
        {RewardPresentation::Chest,
         ChestType::Chest5,
         {entry(RewardType::Coins, 0, 1.5f), entry(RewardType::Gems, 25), entry(RewardType::Diamonds, 3)}},
        {RewardPresentation::Normal,
         ChestType::None,
         {entry(RewardType::AutoTripleRewards, 2), entry(RewardType::DoubleRocketBoosterConsumableTime, 0, 0.5f),
          entry(RewardType::Tickets, 5)}},
        {RewardPresentation::Normal, ChestType::None, {entry(RewardType::Skin, 14)}},
    };
}

void RewardPopupCheats::DrawCategory() {
    // Returning early keeps the actions below from running on null pointers before Construct.
    if (!_debug.IsPlaying()) {
        ImGui::TextUnformatted("The reward screen is not in play.");
        return;
    }
    ImGui::Text("%d mock group(s)", static_cast<int>(_debug.mockRewards.size()));
    if (CheatManager::Button("Show first mock group", 56)) _debug.TestShowWithMockRewards();
    // Queues only; pressing "Show the queue" afterwards runs the second half, which the two "Queue
    // + show" buttons do in one go.
    if (CheatManager::Button("Queue mock groups", 56)) _debug.TestGrantRewards();
    if (CheatManager::Button("Queue + show (awaited)", 56)) _debug.TestGrantRewardsShowAsync();
    if (CheatManager::Button("Queue + show (callback)", 56)) _debug.TestGrantRewardsShowWithCallback();
    if (CheatManager::Button("Show the queue", 56)) _debug.TestCheckPendingRewards();
    if (CheatManager::Button("Grant + show on top", 56)) _debug.TestGrantAndShowOnTop();
    ImGui::Separator();
    if (CheatManager::Button("Chest look chest1", 56)) _debug.TestChestSkinChest1();
    if (CheatManager::Button("Chest look chest5", 56)) _debug.TestChestSkinChest5();
    if (CheatManager::Button("Chest: closed_static", 56)) _debug.TestChestAnimClosedStatic();
    if (CheatManager::Button("Chest: next_reward", 56)) _debug.TestChestAnimNextReward();
}

} // namespace Frostmere::Runtime::Cheats
