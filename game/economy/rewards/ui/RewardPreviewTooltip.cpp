/*
 * Places a balloon over a target, fills it with a reward's items and runs one grow, hold and
 * shrink sequence on its scale. Build assembles the objects, Awake caches the layout parts and the
 * one-row height, and the single-entry Show does nothing until Inject or Construct has supplied
 * the granter service. Both Show calls end in the same path: place, fill, lay out in rows, then
 * restart the sequence. No step here deactivates the tooltip's own object; a scale of zero is what
 * hides it.
 */
#include "game/economy/rewards/ui/RewardPreviewTooltip.h"

#include "engine/core/GameObject.h"
#include "engine/di/Container.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/LayoutElement.h"
#include "game/economy/rewards/RewardGranterService.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/UiTweens.h"

#include <algorithm>
#include <cmath>

namespace Frostmere::Runtime::Features::Rewards {

using Engine::Vector2;
using Engine::Vector3;
namespace Tweens = Frostmere::UI::Tweens;

RewardPreviewTooltipWidget& RewardPreviewTooltipWidget::Build(Frostmere::UI::ScreenKit& kit, Engine::GameObject& parent) {
    auto& root = kit.Rect(parent, "RewardTooltip");
    root.GetComponent<Engine::RectTransform>()->Place({0.5f, 0.5f}, {0.5f, 0}, {0, 0}, {200, 150});
    auto& background = kit.Builder().CreateImage(root, "Balloon", "panel", {0.10f, 0.16f, 0.28f, 0.94f});
    background.GetRectTransform()->Stretch();
    background.SetRaycastTarget(false);
    // The balloon, and the arrow below, are children of the same object as the item row, so they
    // opt out of its layout; otherwise the row would give them slots beside the items.
    background.GetGameObject().AddComponent<Engine::LayoutElement>().SetIgnoreLayout(true);
    auto& arrow = kit.Icon(root, "Arrow", "arrow_down", {40, 40}, {0.10f, 0.16f, 0.28f, 1});
    arrow.GetRectTransform()->Place({0.5f, 0}, {0.5f, 1}, {0, 6}, {40, 40});
    arrow.GetGameObject().AddComponent<Engine::LayoutElement>().SetIgnoreLayout(true);
    auto& row = root.AddComponent<Engine::HorizontalLayoutGroup>();
    row.SetPadding({20, 20, 10, 10});
    row.SetSpacing(12);
    row.SetChildAlignment(Engine::TextAnchor::MiddleCenter);
    row.SetChildControlSize(false, false);
    row.SetChildForceExpand(false, false);
    auto& fitter = root.AddComponent<Engine::ContentSizeFitter>();
    // The width follows the items while the height is left alone, so LayoutRows can manage the
    // height itself.
    fitter.SetFit(Engine::ContentSizeFitter::FitMode::PreferredSize, Engine::ContentSizeFitter::FitMode::Unconstrained);
    auto& content = root.AddComponent<LiveOpsRewardEntryWidget>();
    content.SetTemplate(&kit, 110);
    auto& tooltip = root.AddComponent<RewardPreviewTooltipWidget>();
    tooltip._content = &content;
    tooltip._background = &background;
    tooltip._arrow = &arrow.GetGameObject();
    return tooltip;
}

void RewardPreviewTooltipWidget::Inject(Engine::Container& container) {
    Construct(container.Resolve<RewardGranterService>(), RewardVisuals::From(container, *this));
}

void RewardPreviewTooltipWidget::Construct(const RewardGranterService& granterService, RewardVisuals visuals) {
    _granterService = &granterService;
    if (_content) _content->Construct(visuals);
}

void RewardPreviewTooltipWidget::Awake() {
    _rectTransform = GetGameObject().GetComponent<Engine::RectTransform>();
    GetGameObject().GetTransform().SetLocalScale(Vector3(0));
    _layoutGroup = GetGameObject().GetComponent<Engine::HorizontalLayoutGroup>();
    _sizeFitter = GetGameObject().GetComponent<Engine::ContentSizeFitter>();
    // Read before LayoutRows resizes anything: this is the height a single row returns to, and the
    // source of the margin above and below several rows.
    _defaultHeight = _rectTransform ? _rectTransform->SizeDelta().y : 0;
}

void RewardPreviewTooltipWidget::OnDestroy() { _bounce.Kill(); }

void RewardPreviewTooltipWidget::Show(const Engine::RectTransform& target, const RewardEntry& entry) {
    if (!_granterService) return;
    Show(target, LiveOpsReward{RewardPresentation::Normal, ChestType::None, {entry}}, *_granterService);
}

void RewardPreviewTooltipWidget::Show(const Engine::RectTransform& target, const LiveOpsReward& reward,
                                      const RewardGranterService& granterService) {
    auto& transform = GetGameObject().GetTransform();
    // A new target makes the balloon grow from nothing. Showing again over the same target keeps
    // the current scale, so a balloon that is already open does not blink.
    if (_currentTarget.Get() != &target) {
        transform.SetLocalScale(Vector3(0));
        _currentTarget = &target;
    }
    _rectTransform->SetAnchoredPosition(AnchoredPositionAt(*_rectTransform, target.GetGameObject().GetTransform().Position()));
    // Chests show what they hold; skins show as black shapes.
    _content->Setup(&reward, granterService, true, {}, true);
    // std::all_of is true for an empty list, hence the separate check: a reward with no entries
    // keeps its balloon, and so does a mix of a skin and coins.
    const bool skinsOnly = !reward.Rewards.empty() &&
                           std::all_of(reward.Rewards.begin(), reward.Rewards.end(),
                                       [](const RewardEntry& e) { return e.Type == RewardType::Skin; });
    if (_background) _background->SetEnabled(!skinsOnly);
    if (_arrow) _arrow->SetActive(!skinsOnly);
    LayoutRows(_maxItemsPerRow);
    // The old sequence has to stop first, or its shrink would pull the scale down while the new
    // one raises it.
    _bounce.Kill();
    auto* tweens = Tweens::Of(*this);
    // Without a tween manager the tooltip appears at full size and stays until Hide.
    if (!tweens) {
        transform.SetLocalScale(Vector3(1));
        return;
    }
    auto sequence = tweens->MakeSequence();
    sequence.Append(Tweens::Scale(*tweens, GetGameObject(), Vector3(1), _popInDuration).SetEase(_popInEase));
    sequence.AppendInterval(_holdDuration);
    sequence.Append(Tweens::Scale(*tweens, GetGameObject(), Vector3(0), _popOutDuration).SetEase(_popOutEase));
    _bounce = sequence;
}

void RewardPreviewTooltipWidget::Hide() {
    _bounce.Kill();
    // CurrentTarget goes on naming the target after the balloon has shrunk by itself; this is
    // where it is cleared.
    _currentTarget = nullptr;
    GetGameObject().GetTransform().SetLocalScale(Vector3(0));
}

void RewardPreviewTooltipWidget::LayoutRows(int maxPerRow) {
    if (!_layoutGroup || !_sizeFitter || !_rectTransform) return;
    _rowItems.clear();
    // The balloon and the arrow carry no RewardWidget and hidden items are inactive, so none of
    // them takes a place in the rows.
    for (const auto& child : GetGameObject().Children())
        if (child->ActiveSelf() && child->GetComponent<RewardWidget>())
            _rowItems.push_back(child->GetComponent<Engine::RectTransform>());
    const int n = static_cast<int>(_rowItems.size());
    // One row is enough: the layout components take over again, and a height left by an earlier
    // showing in several rows goes back to the default. The comparison is relative, so rounding
    // noise alone causes no resize.
    if (maxPerRow <= 0 || maxPerRow >= n) {
        _layoutGroup->SetEnabled(true);
        _sizeFitter->SetEnabled(true);
        const float height = _rectTransform->SizeDelta().y;
        if (std::abs(height - _defaultHeight) > 1e-6f * std::max(1.0f, std::abs(_defaultHeight)))
            _rectTransform->SetSizeDelta({_rectTransform->SizeDelta().x, _defaultHeight});
        return;
    }
    // Left enabled, these two would overwrite the size and positions worked out below.
    _layoutGroup->SetEnabled(false);
    _sizeFitter->SetEnabled(false);
    // n exceeds a positive maxPerRow here, so there is a first item; its size is used for the
    // whole grid.
    const Vector2 item = _rowItems.front()->SizeDelta();
    const float w = item.x, h = item.y;
    const float s = _layoutGroup->Spacing();
    const float p = _layoutGroup->Padding().Horizontal();
    // Take six items of 110 by 110, four per row, spacing 12, padding 40, row spacing 20 and
    // default height 150. The width is 440 + 40 + 36 = 516, m is 20, rows is 9 / 4 = 2 and the
    // height is 40 + 220 + 20 = 280.
    const float width = w * maxPerRow + p + s * (maxPerRow - 1);
    const float m = std::max(0.0f, (_defaultHeight - h) / 2);
    const int rows = (n + maxPerRow - 1) / maxPerRow;
    const float height = 2 * m + h * rows + _rowSpacing * (rows - 1);
    _rectTransform->SetSizeDelta({width, height});
    for (int k = 0; k < n; ++k) {
        const int row = k / maxPerRow, column = k % maxPerRow;
        // The last row may be short. In the example it holds c = 2 items spanning 232 and starts
        // at (516 - 232) / 2 = 142, while the full row starts at 20.
        const int c = std::min(maxPerRow, n - maxPerRow * row);
        auto& rect = *_rowItems[static_cast<std::size_t>(k)];
        // Positions count from the parent's bottom-left corner, and the pivot terms shift each
        // cell's corner to the point the rect is placed by. With centred pivots the example's rows
        // sit at y = 205 and 75.
        rect.SetAnchors({0, 0}, {0, 0});
        const Vector2 pivot = rect.Pivot();
        rect.SetAnchoredPosition({(w + s) * column + (width - (w * c + s * (c - 1))) / 2 + w * pivot.x,
                                  (height - m) - (h + _rowSpacing) * row - h * (1 - pivot.y)});
    }
}

} // namespace Frostmere::Runtime::Features::Rewards
