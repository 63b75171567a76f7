#pragma once
// The reward chest, drawn by code: a skeleton of body, lid, lock and glow over the icon atlas,
// one skin per look ("chest1" … "chest6") and two animations ("closed_static" looping while it
// waits for the tap, "next_reward" throwing the lid open).
#include "engine/anim/Skeleton2D.h"

#include <memory>

namespace Frostmere::Runtime::Features::Rewards::ChestArt {

inline constexpr const char* IdleAnimation = "closed_static";
inline constexpr const char* OpenAnimation = "next_reward";

std::shared_ptr<const Engine::Skeletal2D::SkeletonData> Build();

} // namespace Frostmere::Runtime::Features::Rewards::ChestArt
