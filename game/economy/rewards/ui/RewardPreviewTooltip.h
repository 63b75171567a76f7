#pragma once
// A balloon that pops up over a tapped reward or chest to preview what it holds, stays for a
// moment and hides by itself. Screens that list rewards call Show on a tap and Hide when they
// close or switch tabs.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/economy/rewards/ui/RewardWidgets.h"

#include <vector>

namespace Frostmere::Runtime::Features::Rewards {

class RewardPreviewTooltipWidget final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "RewardPreviewTooltipWidget"; }
    static RewardPreviewTooltipWidget& Build(Frostmere::UI::ScreenKit& kit, Engine::GameObject& parent);

    void Inject(Engine::Container& container) override;
    void Construct(const RewardGranterService& granterService, RewardVisuals visuals);

    void Show(const Engine::RectTransform& target, const LiveOpsReward& reward, const RewardGranterService& granterService);
    void Show(const Engine::RectTransform& target, const RewardEntry& entry);
    void Hide();
    // Lays the shown items out in centred rows of at most maxPerRow (one row for 0 or less).
    void LayoutRows(int maxPerRow);

    const Engine::RectTransform* CurrentTarget() const { return _currentTarget.Get(); }
    LiveOpsRewardEntryWidget& Content() const { return *_content; }
    const std::vector<Engine::RectTransform*>& RowItems() const { return _rowItems; }

    int _maxItemsPerRow = 4;
    float _rowSpacing = 20;
    float _popInDuration = 0.25f;
    Engine::Ease _popInEase = Engine::Ease::OutBack;
    float _holdDuration = 2;
    float _popOutDuration = 0.25f;
    Engine::Ease _popOutEase = Engine::Ease::InBack;

    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Ref<LiveOpsRewardEntryWidget> _content;
    Engine::Ref<Engine::Image> _background;
    Engine::Ref<Engine::GameObject> _arrow;
    Engine::Ref<Engine::RectTransform> _rectTransform;
    Engine::Ref<const Engine::RectTransform> _currentTarget;
    Engine::Tween _bounce;
    Engine::Ref<Engine::HorizontalLayoutGroup> _layoutGroup;
    Engine::Ref<Engine::ContentSizeFitter> _sizeFitter;
    float _defaultHeight = 0;
    std::vector<Engine::RectTransform*> _rowItems;
    const RewardGranterService* _granterService = nullptr;
};

} // namespace Frostmere::Runtime::Features::Rewards
