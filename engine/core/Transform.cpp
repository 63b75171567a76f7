#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

namespace Engine {

Transform* Transform::Parent() const {
    GameObject* parent = _owner->Parent();
    return parent ? &parent->GetTransform() : nullptr;
}

void Transform::MarkDirty() {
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
        Matrix4 local = glm::translate(Matrix4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
                        glm::scale(Matrix4(1.0f), _localScale);
        const Transform* parent = Parent();
        _localToWorld = parent ? parent->LocalToWorld() * local : local;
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
        _rotation = parent ? parent->Rotation() * _localRotation : _localRotation;
        _stale &= ~StaleRotation;
    }
    return _rotation;
}

Vector3 Transform::LossyScale() const {
    const Transform* parent = Parent();
    return parent ? parent->LossyScale() * _localScale : _localScale;
}

void Transform::SetPosition(const Vector3& p) {
    const Transform* parent = Parent();
    SetLocalPosition(parent ? Vector3(parent->WorldToLocal() * Vector4(p, 1)) : p);
}

void Transform::SetRotation(const Quaternion& q) {
    const Transform* parent = Parent();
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
