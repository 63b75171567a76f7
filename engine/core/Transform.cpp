#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

namespace Engine {

Transform* Transform::Parent() const {
    GameObject* parent = _owner->Parent();
    return parent ? &parent->GetTransform() : nullptr;
}

void Transform::MarkDirty() {
    ++_version;
    _dirty = true;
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

const Matrix4& Transform::LocalToWorld() const {
    if (_dirty) {
        Matrix4 local = glm::translate(Matrix4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
                        glm::scale(Matrix4(1.0f), _localScale);
        const Transform* parent = Parent();
        _localToWorld = parent ? parent->LocalToWorld() * local : local;
        _dirty = false;
    }
    return _localToWorld;
}

Vector3 Transform::Position() const { return Vector3(LocalToWorld()[3]); }

Quaternion Transform::Rotation() const {
    const Transform* parent = Parent();
    return parent ? parent->Rotation() * _localRotation : _localRotation;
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
    SetPosition(p);
    SetRotation(q);
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& up) {
    SetRotation(Math::LookRotation(worldTarget - Position(), up));
}

} // namespace Engine
