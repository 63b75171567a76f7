#pragma once
// A full-screen overlay with an alpha, shown and hidden by its object; the UI toolkit's canvas
// group provides it.
namespace Frostmere {

class IOverlayGroup {
public:
    virtual ~IOverlayGroup() = default;
    virtual float Alpha() const = 0;
    virtual void SetAlpha(float alpha) = 0;
    virtual bool IsActive() const = 0;
    virtual void SetActive(bool active) = 0;
};

} // namespace Frostmere
