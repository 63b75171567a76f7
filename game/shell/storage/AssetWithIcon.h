#pragma once
// Base of configuration assets that carry an icon: the sprite and texture addresses set when the
// asset is authored.
#include <string>

namespace Frostmere {

class AssetWithIcon {
public:
    virtual ~AssetWithIcon() = default;
    const std::string& Icon() const { return m_icon; }
    const std::string& IconTexture() const { return m_iconTexture; }
    void SetIcon(std::string sprite, std::string texture = {}) {
        m_icon = std::move(sprite);
        m_iconTexture = std::move(texture);
    }

protected:
    std::string m_icon;
    std::string m_iconTexture;
};

} // namespace Frostmere
