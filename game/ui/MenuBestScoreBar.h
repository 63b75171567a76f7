#pragma once
// The menu's bar of how far the level's best run reached. Its marker holds the best as the player
// last left the menu, so a run that beats it comes back as a longer bar with the marker gone.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "game/ui/PrefsIntLabel.h"

#include <vector>

namespace Engine {
class GameObject;
}
namespace Frostmere {
struct BestScoreChangedEvent;
}

namespace Frostmere::UI {

class ScreenKit;

class MenuBestScoreBar final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "MenuBestScoreBar"; }
    void SetBar(BestScoreProgressBar* bar) { _bar = bar; }
    BestScoreProgressBar* Bar() const { return _bar.Get(); }

    // The best changes during runs, while the menu is hidden: it listens for its whole life.
    void Inject(Engine::Container& container) override;
    void OnDisable() override;
    void OnDestroy() override { _subscriptions.clear(); }

private:
    void OnBestScoreChanged(const BestScoreChangedEvent& e);
    Engine::Ref<BestScoreProgressBar> _bar;
    std::vector<Engine::Connection> _subscriptions;
};

// A thin bar under the menu's level label; it shows and hides with the label.
MenuBestScoreBar& BuildMenuBestScoreBar(ScreenKit& kit, Engine::GameObject& levelLabel);

} // namespace Frostmere::UI
