#pragma once
// A name → value table of shader inputs: a material's properties, or the values every
// shader sees (global shader values). Names are the uniform names in the shaders.
#include "engine/core/Math.h"
#include "engine/render/Texture.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace Engine {

using ShaderValue = std::variant<float, Vector4, Matrix4, TexturePtr>;

class ShaderValues {
public:
    void SetFloat(std::string_view name, float v) { Set(name, v); }
    void SetVector(std::string_view name, const Vector4& v) { Set(name, v); }
    void SetColor(std::string_view name, const Color& c) { Set(name, Vector4(c.r, c.g, c.b, c.a)); }
    void SetMatrix(std::string_view name, const Matrix4& m) { Set(name, m); }
    void SetTexture(std::string_view name, TexturePtr t) { Set(name, std::move(t)); }

    float GetFloat(std::string_view name, float fallback = 0) const;
    Vector4 GetVector(std::string_view name, const Vector4& fallback = Vector4(0)) const;
    Color GetColor(std::string_view name, const Color& fallback = {}) const;
    TexturePtr GetTexture(std::string_view name) const;
    bool Has(std::string_view name) const { return _values.find(std::string(name)) != _values.end(); }
    void Remove(std::string_view name);

    const std::unordered_map<std::string, ShaderValue>& All() const { return _values; }
    // Bumped on every change (setting a value it already has is none), so the renderer can
    // skip uploads of unchanged tables and keep what is drawn with them.
    std::uint32_t Version() const { return _version; }

private:
    void Set(std::string_view name, ShaderValue v);

    std::unordered_map<std::string, ShaderValue> _values;
    std::uint32_t _version = 0;
};

} // namespace Engine
