/*
 * Stores a local position, rotation and scale, and derives world values from the chain of parents
 * on demand. Each setter ends in MarkDirty, which flags the cached values of this transform and
 * everything below it as stale; the getters then recompute only what is read. World setters
 * convert their value into the parent's space and store the result as local.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

namespace Engine {

Transform* Transform::Parent() const {
    GameObject* parent = _owner->Parent();
    return parent ? &parent->GetTransform() : nullptr;
}

// Walks the whole subtree even where it is already stale, because the version of each transform
// below must change with every move. The global count rises once per transform visited: a parent
// with two leaf children adds three.
void Transform::MarkDirty() {
    s_changes.fetch_add(1, std::memory_order_relaxed);
    ++_version;
    _stale = StaleAll;
    for (auto& child : _owner->Children()) child->GetTransform().MarkDirty();
}

void Transform::SetLocalPosition(const Vector3& p) {
    _localPosition = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& q) {
    _localRotation = glm::normalize(q);
    MarkDirty();
}

void Transform::SetLocalScale(const Vector3& s) {
    _localScale = s;
    MarkDirty();
}

void Transform::SetLocal(const Vector3& p, const Quaternion& q, const Vector3& s) {
    _localPosition = p;
    _localRotation = glm::normalize(q);
    _localScale = s;
    MarkDirty();
}

const Matrix4& Transform::LocalToWorld() const {
    if (_stale & StaleMatrix) {
        // translate * rotate * scale and the parent's product, without the sums of terms known to
        // be zero: the same products and sums in the same order for every term that is not.
        const glm::mat3 r = glm::mat3_cast(_localRotation);
        const Vector4 c0(r[0] * _localScale.x, 0), c1(r[1] * _localScale.y, 0), c2(r[2] * _localScale.z, 0);
        const Transform* parent = Parent();
        if (parent) {
            // The recursion refreshes stale ancestors first, so the product uses the parent's
            // current matrix.
            const Matrix4& p = parent->LocalToWorld();
            const Vector3& t = _localPosition;
            _localToWorld[0] = p[0] * c0.x + p[1] * c0.y + p[2] * c0.z;
            _localToWorld[1] = p[0] * c1.x + p[1] * c1.y + p[2] * c1.z;
            _localToWorld[2] = p[0] * c2.x + p[1] * c2.y + p[2] * c2.z;
            // Only this column adds the parent's translation, since the axis columns have a w of
            // 0. With an unrotated parent at x = 10 and scale 2, a child at local x = 1 lands at 1
            // * 2 + 10 = 12.
            _localToWorld[3] = p[0] * t.x + p[1] * t.y + p[2] * t.z + p[3];
        } else {
            _localToWorld[0] = c0;
            _localToWorld[1] = c1;
            _localToWorld[2] = c2;
            _localToWorld[3] = Vector4(_localPosition, 1);
        }
        _stale &= ~StaleMatrix;
    }
    return _localToWorld;
}

const Matrix4& Transform::WorldToLocal() const {
    if (_stale & StaleInverse) {
        _worldToLocal = glm::inverse(LocalToWorld());
        _stale &= ~StaleInverse;
    }
    return _worldToLocal;
}

Vector3 Transform::Position() const { return Vector3(LocalToWorld()[3]); }

Quaternion Transform::Rotation() const {
    if (_stale & StaleRotation) {
        const Transform* parent = Parent();
        // Composed from quaternions rather than taken from the matrix, so scale does not enter
        // into it.
        _rotation = parent ? parent->Rotation() * _localRotation : _localRotation;
        _stale &= ~StaleRotation;
    }
    return _rotation;
}

Vector3 Transform::LossyScale() const {
    const Transform* parent = Parent();
    // A product per axis that leaves rotation out: parent (2, 2, 2) and local (1, 3, 1) give (2,
    // 6, 2).
    return parent ? parent->LossyScale() * _localScale : _localScale;
}

void Transform::SetPosition(const Vector3& p) {
    const Transform* parent = Parent();
    SetLocalPosition(parent ? Vector3(parent->WorldToLocal() * Vector4(p, 1)) : p);
}

void Transform::SetRotation(const Quaternion& q) {
    const Transform* parent = Parent();
    // World rotation is parent * local, so the local one is inverse(parent) * world.
    SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    // Both are relative to the parent, which neither changes: one walk over the children.
    const Transform* parent = Parent();
    _localPosition = parent ? Vector3(parent->WorldToLocal() * Vector4(p, 1)) : p;
    _localRotation = glm::normalize(parent ? glm::inverse(parent->Rotation()) * q : q);
    MarkDirty();
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& up) {
    SetRotation(Math::LookRotation(worldTarget - Position(), up));
}

} // namespace Engine
