/*
 * Puts the shop window into the game scene and offers two kinds of live pictures, of a sled and of
 * riders, to other screens. AddToGameScene only creates roots and registers factories; the window
 * itself is built when the host is injected and can resolve the managers, databases and currencies
 * it has to pass on. Each picture is a camera on a remote stage that draws into a texture.
 * Templates come through callbacks, so the code holds its stages by Ref and looks again before it
 * builds a model.
 */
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
#include "game/analytics/IGameAnalytics.h"
#include "game/economy/shop/SkinsShopUI.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/currencies/Currencies.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/IGameFlow.h"
#include "game/ui/INextSledPreview.h"
#include "game/ui/ISkinPictures.h"

#include <map>
#include <string>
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
    // Without a screens layer or a UiSystem it returns before anything is created, so neither the
    // window nor the menu's badge is set up. Otherwise the order matters: the window is built
    // first, then given its databases and currencies, and registered only after that, so whoever
    // gets it from the managers finds it complete.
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
                       currencies.Gems(), &container.Resolve<Analytics::IGameAnalytics>());
        shop.SetVisibleCurrencies({&currencies.Coins(), &currencies.Gems()});
        // The same step back to the menu serves the window's own back action and the round button
        // below; flow is captured by reference and so has to outlive the shop.
        shop.SetBackAction([&flow] { flow.SetState(GameState::Menu, false); });
        auto& back = _kit->RoundButton(shop.GetGameObject(), "Back", "arrow_left", Palette::Red, Palette::RedShade, 100);
        ScreenKit::Place(back.GetGameObject(), TopLeft, {32, -32}, {100, 100}, {0, 1});
        OnClick(back, [&flow] { flow.SetState(GameState::Menu, false); });
        ui.AddWindow(shop);
        windows.Register(shop);
        // The menu window may be absent, and then no badge is wired. The callback asks the shop
        // anew each time it runs, so no state of the badge has to be kept in step with purchases
        // or gems.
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
    // The camera and the holder are made once here; a screen then fills the holder through Build
    // and shows Picture. Without a UiSystem the texture is not wrapped and Picture returns null.
    NextSledPreview(Customization::SledsDatabase& sleds, Engine::GameObject& stage, Engine::UiSystem* ui) : _sleds(sleds) {
        auto target = Engine::Texture::CreateRenderTarget(384, 384);
        auto& camera = stage.CreateChild("Camera");
        camera.GetTransform().SetLocalPosition({0, 0.8f, 2.1f});
        camera.GetTransform().SetLocalRotation(Engine::Math::LookRotation({0, -0.3f, -1}));
        auto& cam = camera.AddComponent<Engine::Camera>();
        cam.targetTexture = target;
        // Only objects on PreviewLayer are drawn, which is why Build moves the whole sled to that
        // layer.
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
    // An unknown key reports null through done at once. If the holder is gone when the template
    // arrives, done is not called at all, so a caller must not count on it as a sign that the work
    // has ended.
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

// Each skin asked for gets a stage of its own in a row far below the hill, with the skin's rider
// turned towards a camera that draws only while some screen holds the picture.
class SkinPictures final : public ISkinPictures {
public:
    SkinPictures(Customization::SkinsDatabase& skins, Engine::GameObject& stage, Engine::UiSystem* ui)
        : _skins(skins), _stage(&stage), _ui(ui) {}
    // Counts holders by skin: the first successful call builds the stage and later ones share the
    // same texture. Each call that returns a picture needs one Release with the same id, or the
    // camera goes on drawing. An unknown skin, a lost stage or a missing UiSystem gives null and
    // counts nothing.
    std::shared_ptr<Engine::UiTexture> Show(std::int32_t skinId) override {
        auto* data = _skins.Find(skinId);
        auto* stage = _stage.Get();
        if (!data || !stage || !_ui) return nullptr;
        // The lookup adds the entry before its place is worked out, so the size already counts it:
        // the first skin stands at x = 12, the second at 24. Entries are not erased, so no two
        // stages get the same place.
        auto& picture = _pictures[skinId];
        if (!picture.texture) {
            auto& spot = stage->CreateChild("Skin" + std::to_string(skinId));
            spot.GetTransform().SetLocalPosition({static_cast<float>(_pictures.size()) * 12.0f, 0, 0});
            auto target = Engine::Texture::CreateRenderTarget(256, 256);
            auto& eye = spot.CreateChild("Camera");
            eye.GetTransform().SetLocalPosition({0, 0.8f, 2.6f});
            eye.GetTransform().SetLocalRotation(Engine::Math::LookRotation({0, -0.1f, -1}));
            auto& camera = eye.AddComponent<Engine::Camera>();
            camera.targetTexture = target;
            camera.cullingMask = 1u << PreviewLayer;
            camera.backgroundColor = {0, 0, 0, 0};
            camera.fieldOfView = 40;
            camera.farClipPlane = 6;
            camera.depth = -13;
            picture.camera = Engine::Ref<Engine::Camera>(&camera);
            Engine::Ref<Engine::GameObject> holder(&spot.CreateChild("Model"));
            // The template may come after this call returns, so the callback keeps only a Ref to
            // the holder; until then the picture is drawn without a rider.
            data->GetTemplate([holder](const Customization::SkinLook& look) {
                auto* parent = holder.Get();
                if (!parent) return;
                auto& skin = *BuildRider(*parent, look, PreviewLayer).skin;
                auto& object = skin.ModelObject();
                SetLayerBelow(object, PreviewLayer);
                auto& t = object.GetTransform();
                t.SetLocalPosition(t.LocalPosition() + skin.Offset());
                t.SetLocalRotation(t.LocalRotation() * skin.Rotation() * Engine::Math::EulerDegrees({0, 35, 0}));
                t.SetLocalScale(skin.Scale());
            });
            picture.texture = _ui->WrapRenderTexture(target);
        }
        ++picture.holders;
        if (auto* camera = picture.camera.Get()) camera->SetEnabled(true);
        return picture.texture;
    }
    // An id not shown before, or one already at zero, is ignored, so the count cannot go negative.
    // With two holders the first Release leaves the camera running and the second stops it; stage,
    // model and texture stay for the next Show.
    void Release(std::int32_t skinId) override {
        auto it = _pictures.find(skinId);
        if (it == _pictures.end() || it->second.holders == 0) return;
        if (--it->second.holders == 0)
            if (auto* camera = it->second.camera.Get()) camera->SetEnabled(false);
    }

private:
    struct Picture {
        std::shared_ptr<Engine::UiTexture> texture;
        Engine::Ref<Engine::Camera> camera;
        int holders = 0;
    };
    Customization::SkinsDatabase& _skins;
    Engine::Ref<Engine::GameObject> _stage;
    Engine::UiSystem* _ui;
    std::map<std::int32_t, Picture> _pictures;
};

} // namespace

// The host comes before the renderer check, so the shop is added to a headless game too; only the
// two picture services depend on a renderer, and without one this feature leaves them
// unregistered.
void SkinsShopFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext&) {
    builder.CreateRoot("SkinsShop").AddComponent<SkinsShopHost>();
    // Without a renderer (the headless bot) nobody would see the stage: the panel keeps its star.
    if (!builder.Scene().GetRuntime().GetSystem<Engine::Renderer>()) return;
    auto& stage = builder.CreateRoot("NextSledStage");
    stage.GetTransform().SetPosition({-100, -400, 0});
    auto* ui = builder.Scene().GetRuntime().GetSystem<Engine::UiSystem>();
    Engine::Ref<Engine::GameObject> at(&stage);
    builder.Scope().AddSceneComponent([at, ui](Engine::ContainerBuilder& c) {
        // clang-format off
        c.Register<NextSledPreview>(Engine::Lifetime::Single, [at, ui](Engine::Container& container) {
            // Runs later, when the container makes the single instance, which is why the stage
            // travels as a Ref and the database is resolved here and not outside.
            return std::make_unique<NextSledPreview>(container.Resolve<Customization::SledsDatabase>(), *at.Get(), ui);
        }).As<INextSledPreview>();
        // clang-format on
    });
    auto& pictures = builder.CreateRoot("SkinPictureStages");
    pictures.GetTransform().SetPosition({100, -400, 0});
    Engine::Ref<Engine::GameObject> picturesAt(&pictures);
    builder.Scope().AddSceneComponent([picturesAt, ui](Engine::ContainerBuilder& c) {
        // clang-format off
        c.Register<SkinPictures>(Engine::Lifetime::Single, [picturesAt, ui](Engine::Container& container) {
            return std::make_unique<SkinPictures>(container.Resolve<Customization::SkinsDatabase>(), *picturesAt.Get(), ui);
        }).As<ISkinPictures>();
        // clang-format on
    });
}

} // namespace Frostmere::UI::Shop
