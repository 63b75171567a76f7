#include "game/economy/shop/SkinsShopFeature.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/di/Container.h"
#include "engine/di/IInjectable.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/economy/shop/SkinsShopScreens.h"
#include "game/economy/shop/SkinsShopUI.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/currencies/Currencies.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/IGameFlow.h"
#include "game/ui/INextSledPreview.h"
#include "game/run/rider/RiderModels.h"
#include "game/run/rider/Sled.h"
#include "engine/di/ContainerBuilder.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/TweenButton.h"
#include "game/ui/UIManager.h"
#include "game/ui/WindowManager.h"

namespace Frostmere::UI::Shop {

using Engine::Vector2;
using Engine::Vector3;

namespace {

constexpr Vector2 TopLeft{0, 1};

void OnClick(TweenButton& button, std::function<void()> action) { button._onClick.AddPersistentListener(std::move(action)); }

// Puts the shop on the screens and wires the menu's button and badge.
class SkinsShopHost final : public Engine::Component, public Engine::IInjectable {
public:
    void Inject(Engine::Container& container) override {
        auto& ui = container.Resolve<UIManager>();
        auto& windows = container.Resolve<WindowManager>();
        auto& flow = container.Resolve<IGameFlow>();
        auto* uiSystem = GetRuntime().GetSystem<Engine::UiSystem>();
        Engine::GameObject* layer = ui.ScreensLayer();
        if (!layer || !uiSystem) return;
        Engine::GameObject& stage = GetGameObject().CreateChild("PreviewStage");
        stage.GetTransform().SetPosition({0, -400, 0});
        _kit = std::make_unique<ScreenKit>(uiSystem->DefaultFont(), uiSystem->Icons());
        SkinsShopUI& shop = BuildSkinsShop(*_kit, *layer, stage, uiSystem);
        auto& currencies = container.Resolve<Currencies>();
        shop.Construct(&ui, container.Resolve<Customization::SkinsDatabase>(), container.Resolve<Customization::SledsDatabase>(),
                       currencies.Gems());
        shop.SetVisibleCurrencies({&currencies.Coins(), &currencies.Gems()});
        shop.SetBackAction([&flow] { flow.SetState(GameState::Menu, false); });
        auto& back = _kit->RoundButton(shop.GetGameObject(), "Back", "arrow_left", Palette::Red, Palette::RedShade, 100);
        ScreenKit::Place(back.GetGameObject(), TopLeft, {32, -32}, {100, 100}, {0, 1});
        OnClick(back, [&flow] { flow.SetState(GameState::Menu, false); });
        ui.AddWindow(shop);
        windows.Register(shop);
        if (auto* menu = windows.Get<MenuMainUI>()) menu->SetShopHasNotification([&shop] { return shop.HaveNotification(); });
    }
    const char* TypeName() const override { return "SkinsShopHost"; }

private:
    std::unique_ptr<ScreenKit> _kit;  // the cells are built later, when the shop opens
};

} // namespace

namespace {

// The next level's sled on a stage of its own beside the shop's, far below the hill.
class NextSledPreview final : public INextSledPreview {
public:
    NextSledPreview(Customization::SledsDatabase& sleds, Engine::GameObject& stage, Engine::UiSystem* ui) : _sleds(sleds) {
        auto target = Engine::Texture::CreateRenderTarget(384, 384);
        auto& camera = stage.CreateChild("Camera");
        camera.GetTransform().SetLocalPosition({0, 0.8f, 2.1f});
        camera.GetTransform().SetLocalRotation(Engine::Math::LookRotation({0, -0.3f, -1}));
        auto& cam = camera.AddComponent<Engine::Camera>();
        cam.targetTexture = target;
        cam.cullingMask = 1u << PreviewLayer;
        cam.backgroundColor = {0.04f, 0.08f, 0.18f, 0};
        cam.depth = -12;
        _holder = Engine::Ref<Engine::GameObject>(&stage.CreateChild("Holder"));
        // Turned three quarters towards the camera, so its length shows.
        _holder->GetTransform().SetLocalRotation(Engine::Math::EulerDegrees({0, 35, 0}));
        if (ui) _picture = ui->WrapRenderTexture(target);
    }
    int SledCount() const override { return static_cast<int>(_sleds.Data().size()); }
    Engine::GameObject& Holder() override { return *_holder; }
    std::shared_ptr<Engine::UiTexture> Picture() override { return _picture; }
    void Build(int key, Engine::GameObject& holder, std::function<void(Engine::GameObject*)> done) override {
        auto* data = _sleds.Find(key);
        if (!data) {
            done(nullptr);
            return;
        }
        Engine::Ref<Engine::GameObject> at(&holder);
        data->GetTemplate([at, done = std::move(done)](const Customization::SledLook& look) {
            auto* parent = at.Get();
            if (!parent) return;
            Sled& sled = BuildSled(*parent, look);
            auto& object = sled.GetGameObject();
            SetLayerBelow(object, PreviewLayer);
            auto& t = object.GetTransform();
            t.SetLocalPosition(t.LocalPosition() + sled.Offset());
            t.SetLocalRotation(t.LocalRotation() * sled.Rotation());
            t.SetLocalScale(sled.Scale());
            // Its last visual stage: the sled as it will look fully upgraded.
            sled.SetLevel(100);
            done(&object);
        });
    }

private:
    Customization::SledsDatabase& _sleds;
    Engine::Ref<Engine::GameObject> _holder;
    std::shared_ptr<Engine::UiTexture> _picture;
};

} // namespace

void SkinsShopFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext&) {
    builder.CreateRoot("SkinsShop").AddComponent<SkinsShopHost>();
    // Without a renderer (the headless bot) nobody would see the stage: the panel keeps its star.
    if (!builder.Scene().GetRuntime().GetSystem<Engine::Renderer>()) return;
    auto& stage = builder.CreateRoot("NextSledStage");
    stage.GetTransform().SetPosition({-100, -400, 0});
    auto* ui = builder.Scene().GetRuntime().GetSystem<Engine::UiSystem>();
    Engine::Ref<Engine::GameObject> at(&stage);
    builder.Scope().AddSceneComponent([at, ui](Engine::ContainerBuilder& c) {
        c.Register<NextSledPreview>(Engine::Lifetime::Single, [at, ui](Engine::Container& container) {
            return std::make_unique<NextSledPreview>(container.Resolve<Customization::SledsDatabase>(), *at.Get(), ui);
        }).As<INextSledPreview>();
    });
}

} // namespace Frostmere::UI::Shop
