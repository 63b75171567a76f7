#pragma once
// A part of the main menu that decides for itself whether it shows; the menu asks each one under
// it to decide again whenever the menu is shown.

namespace Frostmere::UI {

class IVisibilityNode {
public:
    virtual ~IVisibilityNode() = default;
    virtual void Refresh() = 0;
};

} // namespace Frostmere::UI
