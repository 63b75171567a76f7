#pragma once
// Fits a UI rectangle to the screen's safe area (notches, rounded corners), by its top edge, its
// bottom edge or both, and tells listeners the anchors it computed.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/shell/storage/CallbackList.h"

#include <cstdint>
#include <optional>

namespace Frostmere::Utility {

// What the fitter needs of the UI: the rectangle it drives and the screen it measures.
class ISafeAreaTarget {
public:
    struct Layout {
        Engine::Vector2 anchorMin{0, 0}, anchorMax{1, 1}, pivot{0.5f, 0.5f};
        Engine::Vector3 localScale{1, 1, 1};
        Engine::Vector2 anchoredPosition{0, 0}, offsetMin{0, 0}, offsetMax{0, 0};
    };
    virtual ~ISafeAreaTarget() = default;
    // Marks the rectangle's layout as driven by the fitter, or releases it.
    virtual void SetDriven(bool driven) = 0;
    virtual void ApplyLayout(const Layout& layout) = 0;
    // x, y, width, height in pixels, from the bottom left.
    virtual Engine::Vector4 ScreenSafeArea() const = 0;
    virtual Engine::Vector2 CanvasPixelSize() const = 0;
};

class SafeArea final : public Engine::Component {
public:
    enum class UpdateType : std::int32_t { None = 0, Top = 1, Bottom = 2 };

    const char* TypeName() const override { return "SafeArea"; }

    ISafeAreaTarget* target = nullptr;
    std::int32_t updateType = 3; // UpdateType flags

    // Anchor minimum and maximum, raised when the safe area changes.
    CallbackList<Engine::Vector2, Engine::Vector2> OnSafeAreaChanged;

    void Refresh();
    void Start() override { Refresh(); }
    void OnEnable() override;
    void OnDisable() override;

private:
    std::optional<Engine::Vector4> _lastSafeArea;
    bool _started = false;
};

} // namespace Frostmere::Utility
