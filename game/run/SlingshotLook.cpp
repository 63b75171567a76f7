/*
 * Draws the slingshot's rope as a chain of thin boxes and dresses the poles when their level
 * changes. SlingshotLook takes the poles and rope style from the level's SlingshotUpgradeInfo and
 * passes them to SlingshotRope. From then on the rope's LateUpdate moves a single middle point on
 * a damped spring towards the pulled position, and Place bends the boxes through that point. The
 * bursts and the stretch of the poles run beside this and do not feed the spring.
 */
#include "game/run/SlingshotLook.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenManager.h"

#include <algorithm>

namespace Frostmere {

using Engine::Vector3;

namespace {

// Critical damping for this stiffness is 2 × √120, about 21.9, so a damping of 10 swings past the
// target and one of 30 does not.
constexpr float Stiffness = 120.0f;      // per second squared, for a rope of unit mass
// A force of -120 moves the middle's target by 1.5 m.
constexpr float PullToMetres = 0.0125f;  // the drive's force units to the rope middle's reach
// A weight of 3 sags 0.036 m.
constexpr float SagPerWeight = 0.012f;   // metres of sag per unit of mid-point weight

Vector3 Top(const Engine::Ref<Engine::GameObject>& pole) { return pole ? pole->GetTransform().Position() : Vector3(0); }

} // namespace

// The pieces share one mesh but have a material each, which SetLook recolours. A SetLook that
// comes earlier only stores the colour, and it is picked up here.
void SlingshotRope::Awake() {
    auto mesh = Engine::Primitives::Box({1, 1, 1});
    for (int i = 0; i < Segments; ++i) {
        Engine::GameObject& piece = GetGameObject().CreateChild("RopePiece");
        auto material = std::make_shared<Engine::Material>(Engine::ShaderKind::Lit);
        material->SetColor(color);
        piece.AddComponent<Engine::MeshRenderer>(mesh, material);
        _pieces.emplace_back(&piece);
    }
}

// Clearing _placed makes the middle start at its new target on the next update; otherwise it would
// swing over from the old poles.
void SlingshotRope::SetEnds(Engine::GameObject* left, Engine::GameObject* right) {
    leftEnd = Engine::Ref<Engine::GameObject>(left);
    rightEnd = Engine::Ref<Engine::GameObject>(right);
    _placed = false;
}

void SlingshotRope::SetLook(float ropeWidth, const Engine::Color& ropeColor) {
    width = ropeWidth > 0 ? ropeWidth : 0.045f;
    color = ropeColor;
    for (auto& piece : _pieces)
        if (piece)
            if (auto* r = piece->GetComponent<Engine::MeshRenderer>()) r->GetMaterial().SetColor(color);
}

void SlingshotRope::LateUpdate() {
    if (!leftEnd || !rightEnd) return;
    // Long frames are cut to 0.05 s to keep the spring stable. With a damping of 30 such a step
    // leaves -0.5 of the velocity, which dies out; a step of 0.1 s would leave -2 and grow.
    const float dt = std::min(GetTime().DeltaTime(), 0.05f);
    const Vector3 l = Top(leftEnd), r = Top(rightEnd);
    const float weight = midPointWeight ? midPointWeight() : 3.0f;
    const Vector3 rest = (l + r) * 0.5f - Vector3(0, SagPerWeight * weight, 0);
    const Vector3 target = rest + (externalForce ? externalForce() : Vector3(0)) * PullToMetres;
    if (!_placed) {
        _mid = target;
        _velocity = Vector3(0);
        _placed = true;
    }
    // A damped spring towards the pulled position: taut while pulled, a wobble after the release.
    const float c = damping ? damping() : 10.0f;
    // The velocity is updated first and the new value moves the middle; this order keeps the
    // spring steadier than moving by the old velocity.
    _velocity += ((target - _mid) * Stiffness - _velocity * c) * dt;
    _mid += _velocity * dt;
    // The pieces only show the rope; when nothing is drawn the middle alone is kept.
    if (!_unseen) Place();
}

// Asked once, so a later change in drawing goes unnoticed. Without a renderer system the pieces
// are still placed.
void SlingshotRope::Start() {
    const auto* renderer = GetRuntime().GetSystem<Engine::Renderer>();
    _unseen = renderer && !renderer->IsDrawing();
}

void SlingshotRope::Place() {
    const Vector3 l = Top(leftEnd), r = Top(rightEnd);
    // A curve through both tops and the middle.
    const Vector3 control = _mid * 2.0f - (l + r) * 0.5f;
    const auto at = [&](float t) { return l * (1 - t) * (1 - t) + control * 2.0f * t * (1 - t) + r * t * t; };
    for (int i = 0; i < static_cast<int>(_pieces.size()); ++i) {
        Engine::GameObject* piece = _pieces[static_cast<std::size_t>(i)].Get();
        if (!piece) continue;
        const Vector3 a = at(static_cast<float>(i) / Segments), b = at(static_cast<float>(i + 1) / Segments);
        const Vector3 d = b - a;
        const float length = glm::length(d);
        Engine::Transform& t = piece->GetTransform();
        t.SetPosition((a + b) * 0.5f);
        // A piece without length has no direction, and dividing by it would give invalid numbers,
        // so it keeps its last rotation.
        if (length > 1e-5f) t.SetRotation(Engine::Math::LookRotation(d / length));
        // The extra half width makes neighbouring pieces overlap, which closes the gaps at the
        // bends.
        Vector3 scale(width, width, length + width * 0.5f);
        // Dividing by the parent's world scale keeps width and length in world units when the
        // parent is scaled.
        if (Engine::GameObject* parent = piece->Parent()) scale /= parent->GetTransform().LossyScale();
        t.SetLocalScale(scale);
    }
}

void SlingshotUpgradeInfo::OnPreApply() {
    // The level's object sits in a holder and the holder in the slingshot. If either is missing,
    // the bursts play where they are.
    Engine::GameObject* holder = GetGameObject().Parent();
    Engine::GameObject* slingshot = holder ? holder->Parent() : nullptr;
    for (auto& particles : PoleParticles)
        if (auto* p = particles.Get()) {
            if (slingshot) p->GetGameObject().SetParent(slingshot, true);
            p->Play();
        }
}

void SlingshotUpgradeInfo::OnApply(bool fx) {
    if (!fx) return;
    for (auto& particles : RopeParticles)
        if (auto* p = particles.Get()) p->Play();
}

void SlingshotLook::LevelUpFX(UpgradeInfo& info, bool fx) {
    // The base runs first. The cast below relies on this look's infos being SlingshotUpgradeInfo,
    // the type Upgradable is given.
    UpgradableLook::LevelUpFX(info, fx);
    auto& level = static_cast<SlingshotUpgradeInfo&>(info);
    _left = level.LeftPole;
    _right = level.RightPole;
    if (auto* r = rope.Get()) {
        r->SetLook(level.RopeWidth, level.RopeColor);
        // The rope is tied at each pole's top.
        const auto top = [](Engine::GameObject* pole) -> Engine::GameObject* {
            // A pole without a "Top" child is tied at its own origin. A missing pole yields null,
            // and the rope then stops updating.
            Engine::GameObject* t = pole ? pole->FindChild("Top") : nullptr;
            return t ? t : pole;
        };
        r->SetEnds(top(_left.Get()), top(_right.Get()));
    }
}

// The poles stretch up and settle.
void SlingshotLook::OnLevelUpFX(UpgradeInfo&) {
    Engine::GameObject* holder = upgradesHolder.Get();
    Engine::GameObject* parent = holder ? holder->Parent() : nullptr;
    auto* tweens = GetRuntime().GetSystem<Engine::TweenManager>();
    if (!parent || !tweens) return;
    // A stretch still running is ended before the next begins, so two tweens never drive the same
    // scale.
    _stretch.Kill(true);
    Engine::Ref<Engine::GameObject> target(parent);
    _stretch = tweens->Punch([target] { return target ? target->GetTransform().LocalScale() : Vector3(1); },
                             [target](const Vector3& s) {
                                 if (target) target->GetTransform().SetLocalScale(s);
                             },
                             Vector3(0, 0.1f, 0), 0.25f, 10, 1.0f);
}

} // namespace Frostmere
