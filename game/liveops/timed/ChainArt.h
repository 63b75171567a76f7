#pragma once
// The chain offer's lock, drawn by code: a padlock hung on two short runs of chain over the seam
// between the current card and the next. "idle" sways it; "progress" shakes it, throws the
// shackle up and drops the body and the links, ending with nothing shown; "arrive" pops a fresh
// lock in once the cards have moved on to the next step.
// The popup's backdrop has its own little state machine: "Idle" breathes, "Move" (on the "Move"
// trigger) swings its rays round once.
#include "engine/anim/AnimatorController.h"
#include "engine/anim/Skeleton2D.h"

#include <memory>

namespace Frostmere::Runtime::Features::ChainOffer::UI::ChainArt {

inline constexpr const char* IdleAnimation = "idle";
inline constexpr const char* ProgressAnimation = "progress";
inline constexpr const char* ArriveAnimation = "arrive";
// The backdrop's child the states turn and scale.
inline constexpr const char* RaysPath = "Rays";

std::shared_ptr<const Engine::Skeletal2D::SkeletonData> BuildLock();
std::shared_ptr<const Engine::AnimatorController> BuildBackdrop();

} // namespace Frostmere::Runtime::Features::ChainOffer::UI::ChainArt
