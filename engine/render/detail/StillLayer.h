#pragma once
// Private to engine/render: which of a frame's opaque draws to the screen stood still since the
// last frame. Those are drawn once into a kept layer (colour and depth) and copied back while
// they hold, and only the rest (skinned bodies, moving objects, particles, transparent ones) is
// drawn over the copy each frame. On a software rasteriser this spares an idle menu its
// terrain's and props' pixels; a moving camera changes the whole frame and draws as before.
#include "engine/render/detail/FramePreparation.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace Engine::RenderDetail {

class StillLayer {
public:
    enum class Use : std::uint8_t {
        None,    // draw every pass as it is
        Rebuild, // draw the held items into the layer first, then copy it
        Reuse,   // the layer already holds them: copy it
    };
    // Works out this frame's plan from its screen passes (those with no target texture).
    // `live` tells whether a material samples a texture some camera draws into, which changes
    // with no new version: what is drawn with it never stands still.
    Use Plan(const Frame& frame, const ShaderValues& globals, const std::function<bool(const Material&)>& live);
    // After Plan: whether the pass's opaque item is in the layer.
    bool Held(std::size_t pass, std::size_t item) const;
    // After Plan: the screen pass whose moving draws come first after the copy; the layer holds
    // the still draws of it and of the screen passes before it, and none of those after it.
    std::size_t SplitPass() const { return _splitPass; }
    std::size_t HeldCount() const { return _heldKeys.size(); }
    // The layer's pixels are gone (resized, or could not be copied).
    void Forget() { _kept = false; }

private:
    std::uint64_t _lastScene = 0;
    std::uint64_t _keptScene = 0;
    bool _kept = false;
    std::size_t _splitPass = 0;
    std::vector<std::uint64_t> _lastKeys;  // every screen item of the last frame, sorted
    std::vector<std::uint64_t> _keys;      // this frame's, in pass order
    std::vector<std::uint64_t> _sorted;    // this frame's, sorted
    std::vector<std::size_t> _firstKey;    // per pass, its first item in _keys (npos when not a screen pass)
    std::vector<char> _held;               // per entry of _keys
    std::vector<std::uint64_t> _heldKeys;  // this frame's held items, sorted
    std::vector<std::uint64_t> _keptKeys;  // the items the layer holds, sorted
};

} // namespace Engine::RenderDetail
