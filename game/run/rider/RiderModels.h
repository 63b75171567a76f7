#pragma once
// The rider and sled models, made from the catalogue's looks: a skinned character with bones,
// ragdoll bodies, limb IK, animator, blinking eyes and a swaying hat; a sled with its holds for
// hands and feet, its visual levels and, on some, a propeller.
#include "engine/core/GameObject.h"
#include "game/economy/customization/Looks.h"

#include <array>
#include <vector>

namespace Frostmere {

class Skin;
class Sled;

namespace RiderBones {
enum Bone {
    Hips,
    Spine,
    Chest,
    Head,
    UpperArmL,
    ForearmL,
    HandL,
    UpperArmR,
    ForearmR,
    HandR,
    ThighL,
    ShinL,
    FootL,
    ThighR,
    ShinR,
    FootR,
    Count
};
const char* Name(Bone bone);
} // namespace RiderBones

struct RiderModel {
    Skin* skin = nullptr;
    std::array<Engine::GameObject*, RiderBones::Count> bones{};
};

// Where the skin holder sits on the rider: at the seated hips, so a lean turns about them.
inline const Engine::Vector3 SkinHolderPosition{0, 0.45f, -0.1f};

// Builds the rider under parent; the physics layer for the ragdoll's bodies.
RiderModel BuildRider(Engine::GameObject& parent, const Customization::SkinLook& look, int ragdollLayer);
// Builds the sled under parent.
Sled& BuildSled(Engine::GameObject& parent, const Customization::SledLook& look);

} // namespace Frostmere
