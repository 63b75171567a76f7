#include "engine/render/ShaderValues.h"

namespace Engine {

void ShaderValues::Set(std::string_view name, ShaderValue v) {
    // Setting what is already there is no change: a table set to the same values every frame
    // keeps its version, so what is drawn with it can be known to stand still.
    auto [it, added] = _values.try_emplace(std::string(name), v);
    if (!added) {
        if (it->second == v) return;
        it->second = std::move(v);
    }
    ++_version;
}

void ShaderValues::Remove(std::string_view name) {
    if (_values.erase(std::string(name))) ++_version;
}

float ShaderValues::GetFloat(std::string_view name, float fallback) const {
    auto it = _values.find(std::string(name));
    if (it == _values.end()) return fallback;
    const auto* v = std::get_if<float>(&it->second);
    return v ? *v : fallback;
}

Vector4 ShaderValues::GetVector(std::string_view name, const Vector4& fallback) const {
    auto it = _values.find(std::string(name));
    if (it == _values.end()) return fallback;
    const auto* v = std::get_if<Vector4>(&it->second);
    return v ? *v : fallback;
}

Color ShaderValues::GetColor(std::string_view name, const Color& fallback) const {
    const Vector4 v = GetVector(name, Vector4(fallback.r, fallback.g, fallback.b, fallback.a));
    return {v.x, v.y, v.z, v.w};
}

TexturePtr ShaderValues::GetTexture(std::string_view name) const {
    auto it = _values.find(std::string(name));
    if (it == _values.end()) return nullptr;
    const auto* v = std::get_if<TexturePtr>(&it->second);
    return v ? *v : nullptr;
}

} // namespace Engine
