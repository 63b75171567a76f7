#pragma once
// The reveal of a rider skin won in a reward group: the rider in its new look with a sound,
// then, after a short pause, the claim controls: a tap anywhere claims it, the claim button
// claims and wears it. Unlocking is the granter's business, right after the reveal returns.
#include "engine/async/CancellationToken.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiParticleSystem.h"
#include "game/ui/TweenButton.h"

#include <functional>
#include <memory>

namespace Frostmere {
class AudioClipAsset;
}
namespace Frostmere::UI {
class ScreenKit;
}
namespace Frostmere::Customization {
class SkinData;
struct SkinLook;
} // namespace Frostmere::Customization

namespace Frostmere::Runtime::Features::Rewards {

class SkinRewardReveal final : public Engine::Component {
public:
    const char* TypeName() const override { return "SkinRewardReveal"; }
    static SkinRewardReveal& Build(Frostmere::UI::ScreenKit& kit, Engine::GameObject& parent);

    // True for the claim button (claim and wear), false for a tap anywhere (claim only).
    Engine::Task<bool> PlayAsync(Customization::SkinData* skin, Engine::CancellationToken cancellation = {});
    void Clear();
    void SetClaimEnabled(bool value, bool instant);

    // Where the 3D rider stands, seen by its own camera into the image; without one the reveal
    // draws the look flat (no renderer, as in tests).
    struct ModelStage {
        Engine::Ref<Engine::GameObject> holder;
        Engine::Ref<Engine::RawImage> image;
        std::function<Engine::GameObject*(Engine::GameObject& holder, const Customization::SkinLook& look)> build;
        std::function<void(Engine::GameObject& model)> select;
    };
    void SetModelStage(ModelStage stage);
    Engine::RawImage* ModelImage() const { return _stage.image.Get(); }

    Customization::SkinData* Skin() const { return _skin; }
    bool HasPreview() const { return _previewItem != nullptr; }
    Frostmere::UI::TweenButton& ClaimButton() const { return *_claimButton; }
    Engine::Button& TapAnywhereButton() const { return *_tapAnywhereButton; }
    Engine::CanvasGroup& ClaimGroup() const { return *_claimGroup; }

    Engine::Ref<Engine::GameObject> _previewRig, _previewHolder;
    float _previewWorldScale = 0.53f;
    Engine::Ref<Engine::Image> _skinImage;
    Engine::Ref<Engine::Text> _skinName;
    Engine::Ref<Engine::UiParticleSystem> _confetti;
    Engine::Ref<Engine::CanvasGroup> _claimGroup;
    Engine::Ref<Frostmere::UI::TweenButton> _claimButton;
    Engine::Ref<Engine::Button> _tapAnywhereButton;
    float _claimInputDelay = 0.8f;
    float _claimFadeDuration = 0.3f;
    AudioClipAsset* _revealSound = nullptr;
    AudioClipAsset* _claimSound = nullptr;

private:
    void LoadPreview(Customization::SkinData& skin);
    void FitPreviewRig();

    void DrawFlat(const Customization::SkinLook& look);

    Frostmere::UI::ScreenKit* _kit = nullptr;
    ModelStage _stage;
    Customization::SkinData* _skin = nullptr;
    Engine::Ref<Engine::GameObject> _previewItem;
    Engine::Tween _claimFade;
    std::shared_ptr<bool> _generation = std::make_shared<bool>(true);
};

} // namespace Frostmere::Runtime::Features::Rewards
