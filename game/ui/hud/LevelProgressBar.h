#pragma once
// The run HUD's bar of how far the rider has come through the level, with a marker at the best
// distance and icons for the gifts and boosters still lying ahead at their height on the bar.
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "game/shell/storage/SerializableGuid.h"
#include "game/ui/ProgressBar.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Engine {
class SpriteAtlas;
}
namespace Frostmere {
struct BestScoreChangedEvent;
struct LevelLoadingEndEvent;
struct ScoreChangedEvent;
} // namespace Frostmere
namespace Frostmere::Runtime::Features::Levels {
class ILevelProgressService;
}
namespace Frostmere::Runtime::Features::Collectables {
class ICollectablesService;
struct BoosterCollectableEvent;
struct GiftCollectableCollectedEvent;
} // namespace Frostmere::Runtime::Features::Collectables

namespace Frostmere::Runtime::Core::UI {

struct CollectableIconEntry {
    std::string Key;
    std::string Sprite; // the atlas name
};

class LevelProgressBar final : public Frostmere::UI::ProgressBar, public Engine::IInjectable {
public:
    static constexpr const char* RocketBoosterIconKey = "RocketBooster";
    const char* TypeName() const override { return "LevelProgressBar"; }

    using Progress01ForWorldZ = std::function<float(float)>;
    void Construct(Features::Levels::ILevelProgressService* levelProgressService,
                   Features::Collectables::ICollectablesService* collectablesService, Progress01ForWorldZ progress01);
    void Inject(Engine::Container& container) override;
    void Setup(Engine::RectTransform* background, Engine::RectTransform* fill, Engine::RectTransform* bestScore,
               Engine::RectTransform* gemsHolder, const Engine::SpriteAtlas* sprites, std::vector<CollectableIconEntry> icons);

    float _gemsVerticalOffset = 0;
    float _gemsOverlapOffset = 12;

    void SetBestScore(float value);
    void InitializeMarkers();
    void ClearMarkers();
    void RemoveMarker(const SerializableGuid& id);
    std::string ResolveSprite(const std::string& key) const;
    std::size_t MarkerCount() const { return _markers.size(); }
    bool BestMarkerShown() const;
    // The height of each live marker, in the order they were placed.
    std::vector<float> MarkerHeights() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    void ApplyValue() override;
    void ApplyLabel() override;

private:
    Engine::GameObject& SpawnMarker(float worldZ, std::map<int, int>& counts, float& y, const std::string& sprite);
    float Height() const;

    Engine::Ref<Engine::RectTransform> _bgTransform, _fillTransform, _bestScoreTransform, _gemsHolder;
    const Engine::SpriteAtlas* _sprites = nullptr;
    std::vector<CollectableIconEntry> _collectableIcons;
    float _bestScore = 0;
    Features::Levels::ILevelProgressService* _levelProgressService = nullptr;
    Features::Collectables::ICollectablesService* _collectablesService = nullptr;
    Progress01ForWorldZ _progress01;
    std::vector<std::pair<SerializableGuid, Engine::Ref<Engine::GameObject>>> _markers;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere::Runtime::Core::UI
