#pragma once
// Position, rotation and scale of a GameObject relative to its parent. The hierarchy itself
// (ownership of children) lives in GameObject; the transform caches its world matrix.
#include "engine/core/Fwd.h"
#include "engine/core/Math.h"

#include <atomic>
#include <cstdint>

namespace Engine {

class Transform {
public:
    explicit Transform(GameObject& owner) : _owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& GetGameObject() const { return *_owner; }
    Transform* Parent() const;

    const Vector3& LocalPosition() const { return _localPosition; }
    const Quaternion& LocalRotation() const { return _localRotation; }
    const Vector3& LocalScale() const { return _localScale; }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    // All three at once (the rotation normalised): one change for the children to hear of.
    void SetLocal(const Vector3& p, const Quaternion& q, const Vector3& s);

    Vector3 Position() const;
    Quaternion Rotation() const;
    Vector3 LossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 Forward() const { return Rotation() * Vector3(0, 0, 1); }
    Vector3 Right() const { return Rotation() * Vector3(1, 0, 0); }
    Vector3 Up() const { return Rotation() * Vector3(0, 1, 0); }

    const Matrix4& LocalToWorld() const;
    const Matrix4& WorldToLocal() const;
    Vector3 TransformPoint(const Vector3& p) const { return Vector3(LocalToWorld() * Vector4(p, 1)); }
    Vector3 InverseTransformPoint(const Vector3& p) const { return Vector3(WorldToLocal() * Vector4(p, 1)); }
    Vector3 TransformDirection(const Vector3& d) const { return Rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(Rotation()) * d; }

    void Translate(const Vector3& worldDelta) { SetPosition(Position() + worldDelta); }
    void LookAt(const Vector3& worldTarget, const Vector3& up = Math::Up);

    // Bumped by every change of this transform or an ancestor; systems that mirror transforms
    // (physics, rendering) compare it to notice moves made by game code.
    std::uint32_t Version() const { return _version; }
    // Bumped by every change of any transform, and of any object's layer: a mirror that saw this
    // count last time has nothing to look at.
    static std::uint64_t Changes() { return s_changes.load(std::memory_order_relaxed); }

private:
    friend class GameObject;
    void MarkDirty();

    GameObject* _owner;
    Vector3 _localPosition{0, 0, 0};
    Quaternion _localRotation{1, 0, 0, 0};
    Vector3 _localScale{1, 1, 1};
    // World values are worked out on first use after a change, by the same sums as uncached.
    mutable Matrix4 _localToWorld{1.0f};
    mutable Matrix4 _worldToLocal{1.0f};
    mutable Quaternion _rotation{1, 0, 0, 0};
    enum Stale : std::uint8_t { StaleMatrix = 1, StaleInverse = 2, StaleRotation = 4, StaleAll = 7 };
    mutable std::uint8_t _stale = StaleAll;
    std::uint32_t _version = 0;
    static inline std::atomic<std::uint64_t> s_changes{0};
};

} // namespace Engine
