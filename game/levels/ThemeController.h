#pragma once
// Spawns the scenery of the active theme below itself while its level loads. The active theme
// is one text of the data sets, so it can change remotely.
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"

#include <string>
#include <vector>

namespace Engine {
class AssetLoader;
}

namespace Frostmere::Runtime::Features::Themes {

struct ThemeVariant {
    std::string _name;
    std::string _scenery; // address of the scenery template
    const std::string& Name() const { return _name; }
    const std::string& Scenery() const { return _scenery; }
};

class ThemeController final : public Engine::Component, public Engine::IInjectable {
public:
    static constexpr const char* DATA_SET_ID = "Theme";
    static constexpr const char* ITEM_ID = "Theme";
    static constexpr const char* PROPERTY_ID = "value";

    std::vector<ThemeVariant> _variants;
    const std::vector<ThemeVariant>& Variants() const { return _variants; }

    static std::string GetActiveThemeName();
    Engine::Task<> SpawnAsync();
    bool HasSpawned() const { return !_handle.empty(); }

    void Inject(Engine::Container& container) override;
    void Construct(Engine::AssetLoader* assets) { _assets = assets; }
    void OnDestroy() override;
    const char* TypeName() const override { return "ThemeController"; }

private:
    Engine::AssetLoader* _assets = nullptr;
    std::vector<Engine::Ref<Engine::GameObject>> _handle;
};

} // namespace Frostmere::Runtime::Features::Themes
