#pragma once
// Forward declarations of the tween module.
namespace Engine {
class Tween;
class Sequence;
class TweenManager;
enum class Ease;
} // namespace Engine
