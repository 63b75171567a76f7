#pragma once
// Forward declarations of the engine core, so headers stay light.
namespace Engine {
class Object;
class Component;
class GameObject;
class Transform;
class Scene;
class SceneManager;
class Runtime;
class Time;
class ComponentRegistry;
class ISystem;
template <typename T> class Ref;
// Defined by engine/physics; components receive them in contact callbacks.
class Collider;
struct Collision;
} // namespace Engine
