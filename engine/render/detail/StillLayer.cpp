/*
 * Finds the opaque screen draws that can come from a kept layer by comparing hashes between
 * frames. Plan first hashes what the screen passes share (size, globals, light, fog, cameras);
 * only when that matches the last frame does it hash the items and look them up among last frame's
 * keys. Those found, up to the first pass with something moving, become the held set that Held,
 * SplitPass and HeldCount report. Plan compares with its previous call, so it must run once per
 * frame, before they are asked.
 */
#include "engine/render/detail/StillLayer.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Engine::RenderDetail {
namespace {

constexpr std::size_t NotScreen = std::numeric_limits<std::size_t>::max();

// A running hash in which order counts. Integers are cast to 64 bits at the calls because a plain
// int would be ambiguous between the integer and float overloads.
struct Hash {
    std::uint64_t h = 0x9e3779b97f4a7c15ull;
    void Add(std::uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    void Add(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        Add(static_cast<std::uint64_t>(bits));
    }
    void Add(const Vector3& v) { Add(v.x), Add(v.y), Add(v.z); }
    void Add(const Color& c) { Add(c.r), Add(c.g), Add(c.b), Add(c.a); }
    void Add(const Matrix4& m) {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) Add(m[c][r]);
    }
};

// The item as it would be drawn; false when it changes by itself from frame to frame (a
// skinned body, a material that samples a texture some camera draws into).
bool ItemKey(const DrawItem& item, std::size_t passOrdinal, const std::function<bool(const Material&)>& live,
             std::uint64_t& key) {
    // Leaves key untouched, so Plan's 0 stays in the list as a placeholder.
    if (item.boneCount > 0 || live(*item.material)) return false;
    const Material& m = *item.material;
    Hash h;
    h.Add(static_cast<std::uint64_t>(passOrdinal));
    h.Add(static_cast<std::uint64_t>(item.kind));
    h.Add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&m)));
    h.Add(static_cast<std::uint64_t>(m.Shader()) | static_cast<std::uint64_t>(m.blend) << 8 |
          static_cast<std::uint64_t>(m.doubleSided) << 16);
    h.Add(static_cast<std::uint64_t>(m.Values().Version()));
    for (const auto& keyword : m.Keywords()) h.Add(static_cast<std::uint64_t>(std::hash<std::string>{}(keyword)));
    for (const auto& [name, value] : m.Values().All()) {
        // A texture's pixels can change while the material's own values do not, so its version
        // counts too; empty slots add nothing.
        const auto* texture = std::get_if<TexturePtr>(&value);
        if (!texture || !*texture) continue;
        h.Add((*texture)->Id());
        h.Add(static_cast<std::uint64_t>((*texture)->Version()));
    }
    h.Add(item.mesh->Id());
    h.Add(static_cast<std::uint64_t>(item.mesh->Version()));
    if (item.buffer) {
        h.Add(item.buffer->Id());
        h.Add(static_cast<std::uint64_t>(item.buffer->Version()));
    }
    if (item.args) {
        const auto& a = *item.args;
        h.Add(static_cast<std::uint64_t>(a.indexCount) << 32 | a.instanceCount);
        h.Add(static_cast<std::uint64_t>(a.firstIndex) << 32 | a.firstInstance);
    }
    h.Add(item.model);
    key = h.h;
    return true;
}

} // namespace

StillLayer::Use StillLayer::Plan(const Frame& f, const ShaderValues& globals, const std::function<bool(const Material&)>& live) {
    _keys.clear();
    _held.clear();
    _firstKey.assign(f.passes.size(), NotScreen);

    Hash scene;
    scene.Add(static_cast<std::uint64_t>(f.frameWidth) << 32 | static_cast<std::uint32_t>(f.frameHeight));
    scene.Add(static_cast<std::uint64_t>(globals.Version()));
    // A global texture's pixels change under the same table.
    for (const auto& [name, value] : globals.All())
        if (const auto* texture = std::get_if<TexturePtr>(&value); texture && *texture) {
            scene.Add((*texture)->Id());
            scene.Add(static_cast<std::uint64_t>((*texture)->Version()));
        }
    scene.Add(f.lightDirection);
    scene.Add(f.lightColor);
    scene.Add(f.lighting.ambientColor);
    const auto& fog = f.lighting.fog;
    scene.Add(static_cast<std::uint64_t>(fog.enabled) << 8 | static_cast<std::uint64_t>(fog.mode));
    scene.Add(fog.color);
    scene.Add(fog.density), scene.Add(fog.startDistance), scene.Add(fog.endDistance);

    bool screen = false;
    for (std::size_t p = 0; p < f.passes.size(); ++p) {
        const Pass& pass = f.passes[p];
        if (pass.target) continue;
        screen = true;
        _firstKey[p] = 0;
        scene.Add(static_cast<std::uint64_t>(p) << 8 | static_cast<std::uint64_t>(pass.clearFlags));
        scene.Add(pass.clear);
        scene.Add(pass.viewProjection);
        scene.Add(pass.position);
    }
    const std::uint64_t sceneKey = scene.h;
    const bool steady = screen && sceneKey == _lastScene;
    _lastScene = sceneKey;
    // A moving camera changes every pixel: nothing to hold, and no item worth looking at.
    if (!steady) {
        // With no keys to match, the first steady frame holds nothing either. After a camera
        // stops, frame 1 has a new scene, frame 2 matches it but only collects keys, frame 3
        // rebuilds and frame 4 reuses. The kept layer is not dropped: should the same scene and
        // items return, it can still be reused.
        _lastKeys.clear();
        _heldKeys.clear();
        return Use::None;
    }

    std::size_t ordinal = 0;
    for (std::size_t p = 0; p < f.passes.size(); ++p) {
        if (_firstKey[p] == NotScreen) continue;
        _firstKey[p] = _keys.size();
        for (const DrawItem& item : f.passes[p].opaque) {
            std::uint64_t key = 0;
            const bool still = ItemKey(item, ordinal, live, key);
            // Pushed even when not still: Held finds an item by its position, so every opaque item
            // needs its slot.
            _keys.push_back(key);
            _held.push_back(still ? 1 : 0);
        }
        ++ordinal;
    }

    // Still: what looked the same in the last frame too.
    for (std::size_t i = 0; i < _keys.size(); ++i)
        if (_held[i] && !std::binary_search(_lastKeys.begin(), _lastKeys.end(), _keys[i])) _held[i] = 0;
    // Sorted apart because _keys must stay in pass order, while the binary search above needs last
    // frame's list sorted.
    _sorted.assign(_keys.begin(), _keys.end());
    std::sort(_sorted.begin(), _sorted.end());
    _lastKeys.swap(_sorted);

    // The copy comes before the first screen pass that is not wholly still: the layer holds the
    // passes before it and that pass's still items; the passes after it are drawn as they are.
    _heldKeys.clear();
    // With screen passes A (all still), B (one moving item) and C (all still), the layer takes A
    // and B's still items, and C's flags are cleared: C must be drawn over B's moving item.
    bool split = false;
    for (std::size_t p = 0; p < f.passes.size(); ++p) {
        if (_firstKey[p] == NotScreen) continue;
        const Pass& pass = f.passes[p];
        const std::size_t first = _firstKey[p];
        if (split) {
            std::fill(_held.begin() + static_cast<std::ptrdiff_t>(first),
                      _held.begin() + static_cast<std::ptrdiff_t>(first + pass.opaque.size()), 0);
            continue;
        }
        bool whole = pass.transparent.empty() && pass.billboards.empty();
        for (std::size_t i = 0; i < pass.opaque.size(); ++i) {
            if (_held[first + i]) _heldKeys.push_back(_keys[first + i]);
            else whole = false;
        }
        _splitPass = p;
        split = !whole;
    }
    std::sort(_heldKeys.begin(), _heldKeys.end());
    if (_heldKeys.empty()) return Use::None;
    // Both lists are sorted with duplicates kept, so drawing the same item twice instead of once
    // also forces a rebuild.
    if (_kept && _keptScene == sceneKey && _keptKeys == _heldKeys) return Use::Reuse;
    // Recorded before the caller has drawn anything: if the layer cannot be filled, Forget must be
    // called, or the next Plan may answer Reuse.
    _kept = true;
    _keptScene = sceneKey;
    _keptKeys = _heldKeys;
    return Use::Rebuild;
}

// False for off-screen passes, and for every item after Plan answered None, when no flag is set.
bool StillLayer::Held(std::size_t pass, std::size_t item) const {
    if (pass >= _firstKey.size() || _firstKey[pass] == NotScreen) return false;
    const std::size_t i = _firstKey[pass] + item;
    return i < _held.size() && _held[i];
}

} // namespace Engine::RenderDetail
