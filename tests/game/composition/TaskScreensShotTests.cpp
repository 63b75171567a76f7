// The task screens in the whole game, rendered headless and driven by taps: a completed daily task
// toasts, the tasks button opens the popup, a claim raises the balance by the reward at once, the
// round's chest pays once although the player switches tabs while it flies, the weekly board and
// the week reset screen with three milestones claimed one after another. The pictures land in the
// build folder, landscape and phone.
#include "app/GameFeatures.h"

#include "engine/async/TaskScheduler.h"
#include "engine/audio/AudioInstall.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraComponents.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/InputInstall.h"
#include "engine/jobs/JobSystem.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/terrain/TerrainRegistration.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiInstall.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTestDriver.h"
#include "game/levels/ILevelsManager.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/ShellEvents.h"
#include "game/economy/rewards/ui/RewardScreenPopup.h"
#include "game/tasks/TasksManager.h"
#include "game/tasks/WeeklyTasksController.h"
#include "game/tasks/ui/TasksManagerUI.h"
#include "game/tasks/ui/TasksMenu.h"
#include "game/tasks/ui/TasksScreens.h"
#include "game/ui/PopupManager.h"
#include "TestSupport.h"
#include "engine/ui/Canvas.h"
#include "WholeGameShots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

namespace {

using namespace Frostmere;
using namespace Frostmere::Runtime::Features;
using namespace Frostmere::Runtime::Features::Quests;
using namespace Frostmere::Runtime::Features::Quests::UI;
using LiveOps::WeeklyTasks::IWeeklyTasksResetScreen;
using LiveOps::WeeklyTasks::WeeklyTasksController;

class TaskScreens : public CompositionTest::WholeGameShots {
protected:
    std::string prefix = "landscape-";

    void SetUp() override { width = 1280, height = 720; }
    void LaunchGame() {
        Launch();
        // Frames are drawn only for the pictures: the waits in between stay cheap.
        if (renderer && renderer->HasContext()) renderer->SetDrawing(false);
    }
    void TearDown() override {
        if (renderer) runtime.DestroyScenes();
    }
    // Frames until the condition holds, at most a minute of game time.
    void Until(const std::function<bool()>& done) {
        for (int i = 0; i < 3600 && !done(); ++i) runtime.Frame(1.0 / 60.0);
        EXPECT_TRUE(done()) << "still waiting after a minute";
    }
    void Shot(const std::string& name) {
        const std::filesystem::path folder = std::filesystem::path(BRINDLE_SCREENSHOT_DIR);
        std::filesystem::create_directories(folder);
        renderer->SetDrawing(true);
        Frames(2);
        EXPECT_TRUE(renderer->SaveScreenshot(folder / (prefix + name)));
        renderer->SetDrawing(false);
    }
    template <typename T>
    T* Find() {
        std::vector<T*> all;
        game->FindComponents(all, true);
        return all.empty() ? nullptr : all.front();
    }
    // Taps the middle of the object as a player would; false when something else takes the tap.
    bool Tap(Engine::GameObject& object) {
        auto& ui = *runtime.GetSystem<Engine::UiSystem>();
        ui.Refresh();
        const auto* rect = Engine::RectTransform::Of(object);
        if (!rect || !object.ActiveInHierarchy()) {
            ADD_FAILURE() << object.Name() << " is not shown";
            return false;
        }
        const Engine::Vector2 point = rect->WorldRect().Center();
        Engine::UiTestDriver driver(ui);
        Engine::GameObject* hit = driver.HitAt(point);
        if (!hit || (hit != &object && !hit->IsChildOf(object))) {
            ADD_FAILURE() << "the tap on " << object.Name() << " lands on " << (hit ? hit->Name() : std::string("nothing"));
            return false;
        }
        driver.Click(point);
        return true;
    }
    template <typename TRow>
    TRow* RowOf(Engine::GameObject& list, const Task& task) {
        std::vector<TRow*> rows;
        list.GetComponentsInChildren(rows, false);
        for (auto* row : rows)
            if (row->BoundTask() == &task) return row;
        return nullptr;
    }
    static Engine::GameObject* Child(Engine::GameObject& root, const std::string& name) {
        std::vector<Engine::RectTransform*> rects;
        root.GetComponentsInChildren(rects, true);
        for (auto* rect : rects)
            if (rect->GetGameObject().Name() == name) return &rect->GetGameObject();
        return nullptr;
    }
    Engine::GameObject* ClaimButton(TaskRowBase& row) {
        return row.CompletedView() ? Child(*row.CompletedView(), "Claim") : nullptr;
    }
    void Complete(Task& task) { task.progress.SetValue(task.progress.SatisfyValue()); }
    // The player has launched twice: the tasks button and the toasts are on.
    void TwoLaunches() {
        auto* attempts = dynamic_cast<AttemptTracker*>(&container->Resolve<IAttemptTracker>());
        ASSERT_NE(attempts, nullptr);
        attempts->OnRunStarted();
        attempts->OnRunStarted();
        auto* button = Find<TasksButton>();
        ASSERT_NE(button, nullptr);
        button->Refresh();
    }
    void RunTheTour();
};

void TaskScreens::RunTheTour() {
    auto& daily = container->Resolve<TasksManager>();
    auto& weekly = container->Resolve<WeeklyTasksController>();
    auto& popups = container->Resolve<Frostmere::UI::PopupManager>();
    ASSERT_FALSE(daily.CurrentTasks().empty());
    TwoLaunches();

    auto* toasts = Find<TasksNotificationsManager>();
    ASSERT_NE(toasts, nullptr);
    // Past the first level's first 4 s (real time), when completions are not toasted.
    for (int i = 0; i < 2000 && toasts->Queue().tooEarlyOnFirstLevel(); ++i) runtime.Frame(1.0 / 60.0);
    Task* open = nullptr;
    for (Task* task : daily.CurrentTasks())
        if (!open && task->progress.State() == TaskState::Uncompleted &&
            dynamic_cast<const TaskRewardDefinitionCurrency*>(task->definition.rewardDefinition.get()))
            open = task;
    ASSERT_NE(open, nullptr) << "no open daily task that pays a currency";
    Task& first = *open;
    // A task completes in play: its toast slides in.
    Complete(first);
    Frames(5);
    ASSERT_NE(toasts->Current(), nullptr) << "the completion was not toasted";
    Frames(45);
    ASSERT_NE(toasts->Current(), nullptr) << "the toast left early";
    Shot("task-toast.png");
    Until([&] { return toasts->Current() == nullptr; });

    // The tasks button opens the tasks popup on its daily tab.
    auto* holder = Find<TasksButton>();
    ASSERT_NE(holder, nullptr);
    auto* button = Child(holder->GetGameObject(), "TasksButton");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(Tap(*button));
    Frames(60);
    auto* popup = popups.GetPopup<WeeklyTasksPopup>(WeeklyTasksPopup::PopupId);
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->IsActive()) << "the tasks popup did not open";
    EXPECT_EQ(popup->CurrentState(), WeeklyTasksPopup::ScreenState::Daily);
    Shot("tasks-daily.png");

    // Claiming raises the balance by the row's reward, shown at once.
    auto* dailyScreen = popup->GetGameObject().GetComponentInChildren<DailyTasksScreen>(true);
    ASSERT_NE(dailyScreen, nullptr);
    auto* row = RowOf<TaskUI>(dailyScreen->GetGameObject(), first);
    ASSERT_NE(row, nullptr);
    const auto* reward = dynamic_cast<const TaskRewardDefinitionCurrency*>(first.definition.rewardDefinition.get());
    ASSERT_NE(reward, nullptr) << "the first daily task pays a currency";
    Currency& currency = *reward->GetCurrency();
    EXPECT_EQ(row->ShownRewardText(), std::to_string(reward->GetAmount())) << "the row shows what the claim pays";
    const int before = currency.Value();
    int shown = -1;
    Engine::Connection shownConnection = currency.OnUpdated.Add([&shown](std::int32_t v, bool) { shown = v; });
    ASSERT_NE(ClaimButton(*row), nullptr);
    ASSERT_TRUE(Tap(*ClaimButton(*row)));
    Frames(2);
    EXPECT_EQ(currency.Value(), before + reward->GetAmount());
    EXPECT_EQ(shown, before + reward->GetAmount()) << "the shown balance lags the claim";
    EXPECT_TRUE(first.IsCollected());

    // A second later the claimed row glides down below the rows in progress, drawn over them.
    auto* rowRect = Engine::RectTransform::Of(row->GetGameObject());
    const float restY = rowRect->AnchoredPosition().y;
    ASSERT_TRUE(dailyScreen->Coordinator()->HasPendingSort());
    Until([&] { return !dailyScreen->Coordinator()->HasPendingSort(); });
    Frames(6);
    const float goalY = row->TweenElement().TargetRectTransform()->AnchoredPosition().y;
    const float midY = rowRect->AnchoredPosition().y;
    EXPECT_LT(goalY, restY) << "the claimed row did not move down";
    EXPECT_LT(midY, restY - 1) << "the row jumped or stood still";
    EXPECT_GT(midY, goalY + 1) << "the row jumped to its place";
    EXPECT_EQ(row->GetGameObject().SiblingIndex(), static_cast<int>(row->GetGameObject().Parent()->Children().size()) - 1)
        << "the moving row is not drawn on top";
    Shot("tasks-rows-glide.png");
    Until([&] { return std::abs(rowRect->AnchoredPosition().y - goalY) < 0.01f; });

    // The rest of the round claimed by taps; the round's chest flies while the player switches tabs.
    int roundGrants = 0;
    Engine::Connection grants = EventBus<CurrencyTransactionEvent>::Register(&roundGrants,
                                                                             [&roundGrants](const CurrencyTransactionEvent& e) {
                                                                                 if (e.transactionReason == "round_reward")
                                                                                     ++roundGrants;
                                                                             });
    for (Task* task : std::vector<Task*>(daily.CurrentTasks())) {
        if (task->IsCollected()) continue;
        Complete(*task);
        Frames(2);
        auto* r = RowOf<TaskUI>(dailyScreen->GetGameObject(), *task);
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(Tap(*ClaimButton(*r)));
        Frames(2);
    }
    const bool hasRoundReward = daily.HasRoundReward();
    if (hasRoundReward) {
        ASSERT_NE(dailyScreen->LiveRoundRewards(), nullptr);
        EXPECT_TRUE(dailyScreen->LiveRoundRewards()->IsPlaying());
        auto* chest = dailyScreen->LiveRoundRewards()->Chest();
        ASSERT_NE(chest, nullptr);
        auto* placeholder = Child(dailyScreen->GetGameObject(), "ChestPlaceholder");
        ASSERT_NE(placeholder, nullptr);
        // While the panel fades the chest still sits on its place.
        runtime.GetSystem<Engine::UiSystem>()->Refresh();
        EXPECT_LT(glm::distance(Engine::RectTransform::Of(*chest)->WorldRect().Center(),
                                Engine::RectTransform::Of(*placeholder)->WorldRect().Center()),
                  1.0f);
        Frames(40);
        EXPECT_TRUE(dailyScreen->LiveRoundRewards()->IsFlying());
        runtime.GetSystem<Engine::UiSystem>()->Refresh();
        // The layout keeps the chest where its flight put it, well away from its place.
        const Engine::Vector2 flying = Engine::RectTransform::Of(*chest)->WorldRect().Center();
        const Engine::Vector2 rest = Engine::RectTransform::Of(*placeholder)->WorldRect().Center();
        EXPECT_GT(glm::distance(flying, rest), 40.0f) << "the chest did not leave its place";
        Shot("tasks-round-chest.png");
        popup->ShowWeeklyDay();
        Frames(20);
        popup->ShowDaily();
        Until([&] { return dailyScreen->LiveRoundRewards() == nullptr; });
        EXPECT_EQ(roundGrants, 1) << "the round reward was granted " << roundGrants << " times";
        EXPECT_TRUE(daily.IsRoundRewardCollected() || daily.DayRoundIndex() > 0);
    }

    // The weekly board, once the player has reached its level.
    auto& levels = container->Resolve<Levels::ILevelsManager>();
    for (int i = 0; i < 4; ++i) levels.SetNextLevel();
    weekly.CheckWeek();
    ASSERT_TRUE(weekly.IsActive());
    auto& service = weekly.Service();
    const int today = weekly.GetCurrentDayIndex();
    Task* weeklyTask = service.GetTasksForDay(today).front();
    Complete(*weeklyTask);
    popup->ShowWeeklyDay();
    Frames(60);
    Shot("tasks-weekly.png");
    auto* weeklyScreen = popup->GetGameObject().GetComponentInChildren<WeeklyTasksScreen>(true);
    ASSERT_NE(weeklyScreen, nullptr);
    EXPECT_EQ(weeklyScreen->ShownDayIndex(), today);
    auto* weeklyRow = RowOf<WeeklyTaskUI>(weeklyScreen->GetGameObject(), *weeklyTask);
    ASSERT_NE(weeklyRow, nullptr);
    const int points = service.WeeklyPoints();
    ASSERT_NE(weeklyRow->RewardIconRect(), nullptr);
    const Engine::Vector3 iconAt = weeklyRow->RewardIconRect()->GetTransform().Position();
    ASSERT_TRUE(Tap(*ClaimButton(*weeklyRow)));
    EXPECT_TRUE(weeklyScreen->IsClaimAnimationPlaying());
    // The claim flies from a snapshot of the row's reward icon, kept under the root canvas where
    // the icon stood, whatever the row does meanwhile; it goes after five seconds.
    Engine::GameObject* snapshot = nullptr;
    for (auto& root : game->RootObjects())
        if (auto* found = Child(*root, "ClaimFlightSourceSnapshot")) snapshot = found;
    ASSERT_NE(snapshot, nullptr) << "the claim took no snapshot of its flight's source";
    ASSERT_NE(snapshot->Parent(), nullptr);
    auto* snapshotCanvas = snapshot->Parent()->GetComponent<Engine::Canvas>();
    EXPECT_TRUE(snapshotCanvas && snapshotCanvas->IsRootCanvas()) << "the snapshot is not under the root canvas";
    EXPECT_LT(glm::length(snapshot->GetTransform().Position() - iconAt), 1.0f) << "the snapshot is not where the icon was";
    Engine::Ref<Engine::GameObject> snapshotRef(snapshot);
    popup->Close();
    EXPECT_TRUE(popup->IsActive()) << "the popup closed during the points' flight";
    Until([&] { return !weeklyScreen->IsClaimAnimationPlaying(); });
    EXPECT_GT(service.WeeklyPoints(), points);
    EXPECT_EQ(weeklyScreen->Track()->DisplayedPoints(), service.WeeklyPoints());
    Frames(330);
    EXPECT_FALSE(snapshotRef) << "the flight's snapshot outlived its five seconds";
    popup->Close();
    Frames(30);

    // A week ends with three milestones reached: the reset screen claims them one after another.
    for (Task* task : service.GetTasksForDay(0))
        if (task->progress.State() == TaskState::Uncompleted) Complete(*task);
    service.AddMilestonePoints(1000);
    ASSERT_GE(service.CurrentTierIndex(), 2);
    bool acknowledged = false;
    container->Resolve<IWeeklyTasksResetScreen>().Show(service, *weekly.Config().Milestones(), weekly.Config().WeeklyCurrency(),
                                                       [&acknowledged] { acknowledged = true; });
    EXPECT_TRUE(service.IsMilestoneClaimed(0));
    EXPECT_FALSE(service.IsMilestoneClaimed(1)) << "the second tier was claimed before the first reward screen closed";
    auto* reset = popups.GetPopup<WeeklyTasksResetScreen>(WeeklyTasksResetScreen::PopupId);
    ASSERT_NE(reset, nullptr);
    auto* rewardScreen = Find<Rewards::RewardScreenPopup>();
    ASSERT_NE(rewardScreen, nullptr);
    // Through every reward screen, opening the chests with a tap.
    auto settle = [&] {
        for (int i = 0; i < 6000; ++i) {
            runtime.Frame(1.0 / 60.0);
            if (rewardScreen->CurrentPhase() == Rewards::RewardScreenPopup::Phase::ChestWaitingForTap &&
                rewardScreen->ChestButton())
                Tap(rewardScreen->ChestButton()->GetGameObject());
            // An offer that opens by itself on the menu meanwhile is waved away, as a player would.
            if (auto* top = popups.CurrentPopup(); top && top != reset && top != rewardScreen && top->IsActive()) top->Close();
            auto* track = reset->GetGameObject().GetComponentInChildren<WeeklyMilestoneTrackWidget>(true);
            if (rewardScreen->CurrentPhase() == Rewards::RewardScreenPopup::Phase::Hidden && !track->IsClaiming() &&
                !track->IsAnimatingCurrencyGain() && popups.CurrentPopup() == reset && reset->IsActive() && i > 30)
                return;
        }
    };
    settle();
    EXPECT_TRUE(service.GetUnclaimedMilestoneIndices().empty());
    ASSERT_TRUE(reset->IsActive());
    Shot("week-reset.png");
    // Something is left to claim: the close is refused until the player claims it all.
    ASSERT_FALSE(reset->Rows().empty());
    EXPECT_FALSE(reset->IsCloseEnabled());
    reset->Close();
    EXPECT_FALSE(acknowledged);
    // Tasks may complete while the screen shows (the day's check-in): they join the list.
    for (int round = 0; round < 5 && !service.GetUnclaimedCompletedTasks().empty(); ++round) {
        EXPECT_EQ(reset->Rows().size(), service.GetUnclaimedCompletedTasks().size());
        reset->ClaimAll();
        settle();
    }
    EXPECT_TRUE(service.GetUnclaimedCompletedTasks().empty());
    EXPECT_TRUE(acknowledged) << "the reset screen did not close by itself after the claims";

    // The daily-only popup (a build without the weekly board) has its own list: a row per task,
    // named by its kind, made from that kind's template.
    Until([&] { return popups.CurrentPopup() == nullptr || !popups.CurrentPopup()->IsActive(); });
    AsPlayer([&] { popups.Enqueue("DailyTasks"); }); // as the tasks button of that build would
    Frames(60);
    auto* dailyOnly = popups.GetPopup<DailyTasksPopup>(DailyTasksPopup::PopupId);
    ASSERT_NE(dailyOnly, nullptr);
    ASSERT_TRUE(dailyOnly->IsActive());
    ASSERT_NE(dailyOnly->Screen(), nullptr);
    const auto rows = dailyOnly->Screen()->Rows();
    ASSERT_EQ(rows.size(), daily.CurrentTasks().size());
    for (auto* r : rows) EXPECT_EQ(r->GetGameObject().Name(), r->BoundTask()->definition.type);
    Shot("tasks-daily-only.png");
    dailyOnly->Close();
    Frames(30);
}

TEST_F(TaskScreens, Landscape) {
    LaunchGame();
    if (!container) return;
    RunTheTour();
}

TEST_F(TaskScreens, Phone) {
    width = 540;
    height = 1170;
    prefix = "phone-";
    LaunchGame();
    if (!container) return;
    RunTheTour();
}

} // namespace
