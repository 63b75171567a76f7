/*
 * Adds one "Storage" root to the game scene, holding a component that turns two events into
 * database checkpoints and the notice for save problems. The component subscribes in Awake and
 * lets go in OnDestroy, so checkpoints are triggered from here only while it is alive.
 */
#include "game/shell/feature/StorageFeature.h"

#include "engine/core/Connection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/UiSystem.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/overlays/SaveProblemNotice.h"
#include "game/shell/storage/LocalStorage.h"

#include <vector>

namespace Frostmere {
namespace {

// A backup after start-up and at the end of every run; inside the run's end transaction it
// follows the commit.
class StorageCheckpoints final : public Engine::Component {
public:
    const char* TypeName() const override { return "StorageCheckpoints"; }
    void Awake() override {
        _subscriptions.push_back(EventBus<PreloadingCompleteEvent>::Register(this, &StorageCheckpoints::Checkpoint));
        _subscriptions.push_back(EventBus<RunEndedEvent>::Register(this, &StorageCheckpoints::Checkpoint));
    }
    // Clearing the connections ends both subscriptions, so neither event can call into a destroyed
    // component.
    void OnDestroy() override { _subscriptions.clear(); }

private:
    // Takes no event argument, which lets one method serve two different event types.
    void Checkpoint() { LocalStorage::Checkpoint(); }
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace

void StorageFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext&) {
    auto& root = builder.CreateRoot("Storage");
    root.AddComponent<StorageCheckpoints>();
    SaveProblemNotice::AddTo(root, builder.Scene().GetRuntime().GetSystem<Engine::UiSystem>());
}

} // namespace Frostmere
