/*
 * Adds a developer page to the game scene that reads its status from FreeChestService and, on a
 * button press, has the service start a one-second timer. The container builds the page once
 * around a reference to that service, so the service has to outlive the page.
 */
#include "game/economy/freechests/FreeChestCheats.h"

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/di/ContainerBuilder.h"
#include "game/devtools/CheatManager.h"
#include "game/economy/freechests/FreeChestService.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/timers/Timer.h"

#include <cmath>
#include <fmt/format.h>

namespace Frostmere::Runtime::Cheats {

std::string FreeChestCheats::Status() const {
    const auto timer = _freeChest.GetActiveTimer();
    // The service holds no timer until it has set its first one, so this test comes before the
    // timer is dereferenced below.
    if (!timer) return "Free chest: no timer";
    if (_freeChest.IsReady()) return "Free chest: ready";
    // Rounds up: with 0.2 s left the line says 1 s, so it does not show 0 s while the chest is
    // still waiting.
    return fmt::format("Free chest: ready in {} s", static_cast<long long>(std::ceil(timer->SecondsRemaining())));
}

void FreeChestCheats::MakeReady() {
    _freeChest.DebugReady();
    Engine::Log::Info("[FreeChestCheats] The free chest is ready in a second");
}

void FreeChestCheats::DrawCategory() {
    CheatManager::SectionHeader("Free chest");
    CheatManager::Label(Status());
    if (CheatManager::Button("Free Chest Ready", 56)) MakeReady();
}

void ChestCheatsFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext&) {
    builder.Scope().AddCheat([](Engine::ContainerBuilder& c) {
        // clang-format off
        c.Register<FreeChestCheats>(Engine::Lifetime::Single, [](Engine::Container& r) {
             return std::make_unique<FreeChestCheats>(r.Resolve<Features::FreeChests::FreeChestService>());
         })
            .As<ICheatCategory>()
            .Needs<Features::FreeChests::FreeChestService>();
        // clang-format on
    });
}

} // namespace Frostmere::Runtime::Cheats
