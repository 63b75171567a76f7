#pragma once
// A built-in shader plus the values it is drawn with. Copy() gives an instance that can be
// changed without touching the original (a renderer's own material); keywords switch
// compiled variants of the shader on and off.
#include "engine/render/ShaderValues.h"

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace Engine {

class InstanceBuffer;

enum class ShaderKind : std::uint8_t { Lit, Unlit, Terrain, Instanced, Particles, Ui, Grass };
const char* ShaderKindName(ShaderKind kind);

enum class BlendMode : std::uint8_t { Opaque, Alpha, Additive };

class Material {
public:
    explicit Material(ShaderKind shader = ShaderKind::Lit) : _shader(shader) {}
    std::shared_ptr<Material> Copy() const { return std::make_shared<Material>(*this); }

    ShaderKind Shader() const { return _shader; }
    ShaderValues& Values() { return _values; }
    const ShaderValues& Values() const { return _values; }

    // "_Color" is the tint every built-in shader reads; "_MainTex" the main texture.
    void SetColor(const Color& c) { _values.SetColor("_Color", c); }
    Color GetColor() const { return _values.GetColor("_Color"); }
    void SetMainTexture(TexturePtr t) { _values.SetTexture("_MainTex", std::move(t)); }

    // Record buffers by name, the stand-in for structured buffers: an instanced draw of this
    // material reads the one its caller names (a null buffer unbinds the name).
    void SetBuffer(const std::string& name, std::shared_ptr<InstanceBuffer> buffer) {
        if (buffer) _buffers[name] = std::move(buffer);
        else _buffers.erase(name);
    }
    std::shared_ptr<InstanceBuffer> GetBuffer(const std::string& name) const {
        const auto it = _buffers.find(name);
        return it == _buffers.end() ? nullptr : it->second;
    }

    void EnableKeyword(const std::string& keyword) { _keywords.insert(keyword); }
    void DisableKeyword(const std::string& keyword) { _keywords.erase(keyword); }
    bool IsKeywordEnabled(const std::string& keyword) const { return _keywords.count(keyword) != 0; }
    const std::set<std::string>& Keywords() const { return _keywords; }

    BlendMode blend = BlendMode::Opaque;
    bool doubleSided = false;
    // Draw order among transparent materials; opaque ones sort by state instead.
    int renderQueue = 2000;

    // How many materials are alive in the process (the developer panel's count of loaded ones).
    static int LiveCount() { return Counted::live.load(std::memory_order_relaxed); }

private:
    // Counts itself in every construction, copy and move, so Material keeps its implicit members.
    struct Counted {
        static inline std::atomic<int> live{0};
        Counted() { live.fetch_add(1, std::memory_order_relaxed); }
        Counted(const Counted&) : Counted() {}
        Counted& operator=(const Counted&) { return *this; }
        ~Counted() { live.fetch_sub(1, std::memory_order_relaxed); }
    };
    [[no_unique_address]] Counted _counted;
    ShaderKind _shader;
    ShaderValues _values;
    std::set<std::string> _keywords;
    std::map<std::string, std::shared_ptr<InstanceBuffer>> _buffers;
};

using MaterialPtr = std::shared_ptr<Material>;

} // namespace Engine
