/*
 * Keeps a vertical bar in step with the level: a fill for progress, a marker for the best score
 * and one icon for each gift or booster still to be collected. Event subscriptions made in
 * OnEnable feed it, and OnDisable drops them. Heights are a 0 to 1 progress multiplied by
 * Height(), so the fill and the markers share one scale. Markers are rebuilt as a set when the bar
 * is enabled or a level finishes loading, and removed singly by id as pickups are collected.
 */
#include "game/ui/hud/LevelProgressBar.h"

#include "engine/core/GameObject.h"
#include "engine/di/Container.h"
#include "game/run/GameManager.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteAtlas.h"
#include "game/levels/ILevelProgressService.h"
#include "game/run/collectables/CollectableEvents.h"
#include "game/run/collectables/ICollectable.h"
#include "game/run/collectables/ICollectablesService.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/ui/UiTweens.h"

#include <algorithm>
#include <cmath>

namespace Frostmere::Runtime::Core::UI {

using Features::Collectables::BoosterCollectableEvent;
using Features::Collectables::GiftCollectableCollectedEvent;
using Features::Collectables::ICollectable;
using Features::Collectables::PickupKind;

// The services are kept as plain pointers and not owned, so they must stay alive while the bar
// uses them.
void LevelProgressBar::Construct(Features::Levels::ILevelProgressService* levelProgressService,
                                 Features::Collectables::ICollectablesService* collectablesService,
                                 Progress01ForWorldZ progress01) {
    _levelProgressService = levelProgressService;
    _collectablesService = collectablesService;
    _progress01 = std::move(progress01);
}

void LevelProgressBar::Inject(Engine::Container& container) {
    Engine::Ref<GameManager> ref(&container.Resolve<GameManager>());
    Construct(&container.Resolve<Features::Levels::ILevelProgressService>(),
              &container.Resolve<Features::Collectables::ICollectablesService>(), Progress01ForWorldZ([ref](float z) {
                  // The manager is looked up on each call, and progress falls back to 0 once it is
                  // gone.
                  auto* m = ref.Get();
                  return m ? m->GetProgress01ForWorldZ(z) : 0.0f;
              }));
}

void LevelProgressBar::Setup(Engine::RectTransform* background, Engine::RectTransform* fill, Engine::RectTransform* bestScore,
                             Engine::RectTransform* gemsHolder, const Engine::SpriteAtlas* sprites,
                             std::vector<CollectableIconEntry> icons) {
    _bgTransform = background;
    _fillTransform = fill;
    _bestScoreTransform = bestScore;
    _gemsHolder = gemsHolder;
    _sprites = sprites;
    _collectableIcons = std::move(icons);
}

float LevelProgressBar::Height() const {
    auto* bg = _bgTransform.Get();
    if (!bg) return 0;
    // Uses the size delta when the computed height is not positive. Without a background the
    // height is 0, which puts fill and markers at the bottom.
    return bg->Size().y > 0 ? bg->Size().y : bg->SizeDelta().y;
}

void LevelProgressBar::OnEnable() {
    if (_levelProgressService) {
        SetValue(_levelProgressService->ProgressNormalized());
        // The service reports a percentage, so 45 becomes 0.45 to match the bar's range.
        SetBestScore(static_cast<float>(_levelProgressService->BestPercentage()) / 100.0f);
    }
    _subscriptions.push_back(
        EventBus<BestScoreChangedEvent>::Register(this, [this](const BestScoreChangedEvent& e) { SetValue(e.score01); }));
    _subscriptions.push_back(
        EventBus<ScoreChangedEvent>::Register(this, [this](const ScoreChangedEvent& e) { SetValue(e.score01); }));
    _subscriptions.push_back(EventBus<LevelLoadingEndEvent>::Register(this, [this](const LevelLoadingEndEvent&) {
        // A new level brings its own collectables, so the old markers are replaced.
        InitializeMarkers();
        if (_levelProgressService) SetBestScore(static_cast<float>(_levelProgressService->BestPercentage()) / 100.0f);
    }));
    _subscriptions.push_back(EventBus<GiftCollectableCollectedEvent>::Register(
        this, [this](const GiftCollectableCollectedEvent& e) { RemoveMarker(e.giftId); }));
    _subscriptions.push_back(EventBus<BoosterCollectableEvent>::Register(
        this, [this](const BoosterCollectableEvent& e) { RemoveMarker(e.boosterId); }));
    // The level may have finished loading before this bar was enabled, in which case no loading
    // event follows to build the markers.
    InitializeMarkers();
}

void LevelProgressBar::OnDisable() { _subscriptions.clear(); }

void LevelProgressBar::ApplyValue() {
    // The width is kept and the height follows the value: 0.25 on a bar 400 high gives 100.
    // Clamping keeps the fill inside the background.
    if (auto* fill = _fillTransform.Get()) fill->SetSizeDelta({fill->SizeDelta().x, Height() * std::clamp(Value(), 0.0f, 1.0f)});
    // Once the current run passes the best score, its marker has nothing left to show.
    if (Value() > _bestScore)
        if (auto* best = _bestScoreTransform.Get(); best && best->GetGameObject().ActiveInHierarchy())
            best->GetGameObject().SetActive(false);
}

void LevelProgressBar::ApplyLabel() {
    // Counted out of 99: the finish line itself is the hundredth, so a full bar reads 99%.
    if (auto* label = Label())
        label->SetText(std::to_string(static_cast<int>(std::floor(std::clamp(Value(), 0.0f, 1.0f) * 99.0f))) + "%");
}

void LevelProgressBar::SetBestScore(float value) {
    // The raw value is kept for comparison with progress, while the marker's position is clamped
    // to the bar. A best score of 0 hides the marker.
    _bestScore = value;
    if (auto* best = _bestScoreTransform.Get()) {
        best->GetGameObject().SetActive(value > 0);
        best->SetAnchoredPosition({0, std::clamp(value, 0.0f, 1.0f) * Height()});
    }
}

bool LevelProgressBar::BestMarkerShown() const {
    auto* best = _bestScoreTransform.Get();
    return best && best->GetGameObject().ActiveSelf();
}

// The first entry with the key wins, and an unlisted key gives an empty sprite name.
std::string LevelProgressBar::ResolveSprite(const std::string& key) const {
    for (const auto& entry : _collectableIcons)
        if (entry.Key == key) return entry.Sprite;
    return {};
}

// The caller must have checked that the holder exists and _progress01 is set, since both are used
// here without a test.
Engine::GameObject& LevelProgressBar::SpawnMarker(float worldZ, std::map<int, int>& counts, float& y, const std::string& sprite) {
    auto& marker = _gemsHolder.Get()->GetGameObject().CreateChild("Marker");
    auto& rect = marker.AddComponent<Engine::RectTransform>();
    rect.SetAnchors({0.5f, 0}, {0.5f, 0});
    rect.SetSizeDelta({44, 44});
    auto& image = marker.AddComponent<Engine::Image>();
    if (_sprites) image.SetSprite(_sprites->Find(sprite));
    const float base = std::clamp(_progress01(worldZ), 0.0f, 1.0f) * Height() + _gemsVerticalOffset;
    // Markers whose heights round to the same unit count as overlapping. Bases of 119.8 and 120.2
    // both give key 120, so the first stays in place with n = 0 and the second is shifted by one
    // _gemsOverlapOffset.
    const int key = static_cast<int>(std::nearbyint(base));
    const int n = counts[key]++;
    y = base + _gemsOverlapOffset * static_cast<float>(n);
    rect.SetAnchoredPosition({rect.AnchoredPosition().x, y});
    return marker;
}

void LevelProgressBar::InitializeMarkers() {
    // Clearing comes before the checks, so old markers disappear even when new ones cannot be
    // built.
    ClearMarkers();
    if (!_gemsHolder.Get() || !_collectablesService || !_progress01) return;
    // One map serves both passes, so a booster at the same height as a gift is stacked on it
    // instead of covering it.
    std::map<int, int> counts;
    auto place = [&](auto isKind, auto spriteOf) {
        std::vector<ICollectable*> ahead;
        // Collected or inactive pickups are left out, so enabling the bar again mid-run does not
        // bring their icons back.
        for (ICollectable* c : _collectablesService->Collectables())
            if (c && isKind(c) && c->IsActive() && !c->IsCollected()) ahead.push_back(c);
        // The farthest pickup is placed first and keeps its exact height within an overlapping
        // group; nearer ones take the offsets.
        std::sort(ahead.begin(), ahead.end(), [](ICollectable* a, ICollectable* b) { return a->Position().z > b->Position().z; });
        for (ICollectable* c : ahead) {
            float y = 0;
            auto& marker = SpawnMarker(c->Position().z, counts, y, spriteOf(c));
            _markers.emplace_back(c->ID(), Engine::Ref<Engine::GameObject>(&marker));
        }
    };
    place([](ICollectable* c) { return c->Kind() == PickupKind::Gift; },
          [this](ICollectable* c) {
              auto* currency = c->PaidCurrency();
              return ResolveSprite(currency ? currency->Name() : std::string());
          });
    place([](ICollectable* c) { return c->Kind() == PickupKind::Booster; },
          [this](ICollectable*) { return ResolveSprite(RocketBoosterIconKey); });
}

void LevelProgressBar::ClearMarkers() {
    for (auto& [id, marker] : _markers)
        if (auto* o = marker.Get()) Engine::Destroy(*o);
    _markers.clear();
}

// Markers whose object or rect is gone are skipped, so the result can be shorter than the marker
// list.
std::vector<float> LevelProgressBar::MarkerHeights() const {
    std::vector<float> heights;
    for (const auto& [id, marker] : _markers)
        if (auto* o = marker.Get())
            if (auto* rect = Engine::RectTransform::Of(*o)) heights.push_back(rect->AnchoredPosition().y);
    return heights;
}

void LevelProgressBar::RemoveMarker(const SerializableGuid& id) {
    auto it = std::find_if(_markers.begin(), _markers.end(), [&](const auto& entry) { return entry.first == id; });
    // An id without a marker is ignored, which also covers a repeated event for the same pickup.
    if (it == _markers.end()) return;
    // The Ref is copied out because erasing invalidates the iterator. Erasing before the animation
    // means a rebuild no longer touches this marker, and the callback below destroys it.
    Engine::Ref<Engine::GameObject> marker = it->second;
    _markers.erase(it);
    auto* object = marker.Get();
    if (!object) return;
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    if (!tweens) {
        Engine::Destroy(*object);
        return;
    }
    object->GetTransform().SetLocalScale({1, 1, 1});
    Frostmere::UI::Tweens::Scale(*tweens, *object, {0, 0, 0}, 0.25f).SetEase(Engine::Ease::InBack).OnComplete([marker] {
        // The object may have been destroyed while shrinking, for example with its parent, so the
        // Ref is checked again.
        if (auto* o = marker.Get()) Engine::Destroy(*o);
    });
}

} // namespace Frostmere::Runtime::Core::UI
