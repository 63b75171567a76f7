/*
 * Carries best-score events into a progress bar and builds that bar under the level label. An
 * event moves the fill at once, while the marker follows only when the score drops or the menu is
 * disabled.
 */
#include "game/ui/MenuBestScoreBar.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/ui/PrefsIntLabel.h"
#include "game/ui/ScreenKit.h"

namespace Frostmere::UI {

void MenuBestScoreBar::Inject(Engine::Container&) {
    // Dropping earlier connections first keeps a repeated Inject from handling each event twice.
    _subscriptions.clear();
    _subscriptions.push_back(EventBus<BestScoreChangedEvent>::Register(this, &MenuBestScoreBar::OnBestScoreChanged));
}

// The comparison needs the bar's old value, so it comes before SetValue. From 0.8 to 0.3 both
// marker and fill go to 0.3; from 0.5 to 0.7 only the fill moves.
void MenuBestScoreBar::OnBestScoreChanged(const BestScoreChangedEvent& e) {
    auto* bar = _bar.Get();
    if (!bar) return;
    // A lower best is another level's (or a fresh one): the marker starts over with it.
    if (e.score01 < bar->Value()) bar->SetBestScore(e.score01);
    bar->SetValue(e.score01);
}

void MenuBestScoreBar::OnDisable() {
    if (auto* bar = _bar.Get()) bar->SetBestScore(bar->Value());
}

MenuBestScoreBar& BuildMenuBestScoreBar(ScreenKit& kit, Engine::GameObject& levelLabel) {
    constexpr float Width = 170, Height = 8;
    auto& root = kit.Rect(levelLabel, "BestScoreBar");
    ScreenKit::Place(root, {0.5f, 0}, {0, -7}, {Width, Height}, {0.5f, 0.5f});
    auto& track = kit.Builder().CreateImage(root, "Track", "panel", Engine::Color(1, 1, 1, 0.25f));
    track.GetRectTransform()->Stretch();
    track.SetRaycastTarget(false);
    track.GetGameObject().AddComponent<Engine::RectMask>();
    // The fill slides in from the left under the track's mask.
    auto& fill = kit.Builder().CreateImage(track.GetGameObject(), "Fill", "panel", Palette::Gold);
    fill.SetRaycastTarget(false);
    // The pivot is the fill's right edge, so x = 0 leaves it wholly outside the mask, x = 85
    // covers half the track and x = 170 all of it.
    fill.GetRectTransform()->Place({0, 0.5f}, {1, 0.5f}, {0, 0}, {Width, Height});
    // The marker hangs under the root, not the track, because the mask would clip its height of 16
    // to the track's 8.
    auto& best = kit.Builder().CreateImage(root, "Best", "panel", Palette::Paper);
    best.SetRaycastTarget(false);
    best.GetRectTransform()->Place({0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {4, Height + 8});
    best.GetGameObject().SetActive(false);
    auto& bar = root.AddComponent<BestScoreProgressBar>();
    bar.Setup(fill.GetRectTransform(), nullptr, best.GetRectTransform(), {0, 0}, {Width, 0}, 0);
    bar.SetValue(0);
    auto& feeder = root.AddComponent<MenuBestScoreBar>();
    feeder.SetBar(&bar);
    return feeder;
}

} // namespace Frostmere::UI
