#pragma once
// Whether the rider is on its sled in the whole game: the worn skin still in a scene, its model
// shown and on the rider (or flying as its ragdoll, or, over the end screens, standing where the
// ragdoll fell), one of its renderers drawing.
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/di/Container.h"
#include "engine/render/MeshRenderer.h"
#include "game/run/rider/Ragdoll.h"
#include "game/run/rider/RiderModules.h"
#include "game/run/rider/Skin.h"
#include "game/shell/counters/PlayerProvider.h"
#include "game/ui/IGameFlow.h"

#include <string>
#include <vector>

namespace CompositionTest {

using namespace Frostmere;

// Empty when the rider wears a model that is there and shown; else what is wrong.
inline std::string RiderProblem(Engine::Runtime& runtime, Engine::Scene& game, Engine::Container& container) {
    Engine::GameObject* rider = container.Resolve<IPlayerProvider>().Player().Get();
    if (!rider) return "no rider";
    std::vector<Player::Modules::PlayerSkinModule*> modules;
    game.FindComponents(modules, true);
    if (modules.size() != 1) return std::to_string(modules.size()) + " skin modules";
    const Skin* worn = modules.front()->CurrentSkin();
    if (!worn) return "the rider wears no skin";
    // The worn skin must be one that is still in the scene (looked up, never followed).
    std::vector<Skin*> skins;
    for (std::size_t i = 0; i < runtime.Scenes().SceneCount(); ++i) runtime.Scenes().SceneAt(i).FindComponents(skins, true);
    const Skin* found = nullptr;
    for (const Skin* s : skins)
        if (s == worn) found = s;
    if (!found) return "the worn skin is gone";
    const Engine::GameObject& model = found->GetGameObject();
    if (!model.ActiveInHierarchy()) return "the skin's model is inactive";
    const bool ragdoll = found->GetRagdoll() && found->GetRagdoll()->IsActive();
    // After a crash the rider gets up where it fell and stays there until the next run puts it
    // back on the sled.
    const bool stoodUp = found->GetRagdoll() && !model.Parent() &&
                         container.Resolve<UI::IGameFlow>().CurrentState() == GameState::GameOver;
    if (!ragdoll && !stoodUp && !model.IsChildOf(*rider)) return "the skin is not on the rider";
    int shown = 0;
    for (const auto* renderer : found->Renderers())
        shown += renderer && renderer->Enabled() && renderer->GetGameObject().ActiveInHierarchy();
    if (shown == 0) return "none of the skin's renderers shows";
    return {};
}

} // namespace CompositionTest
