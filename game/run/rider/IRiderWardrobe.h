#pragma once
// What the rider wears and rides: the selected skin and sled looks and their changes, and the
// sled upgrade's level for the sled's visual level. The economy's catalogues answer it; the run
// alone rides the first look.
#include "engine/core/Connection.h"
#include "game/economy/customization/Looks.h"

#include <functional>

namespace Frostmere {

class IRiderWardrobe {
public:
    virtual ~IRiderWardrobe() = default;
    // The selected looks, answered at once or when they have loaded.
    virtual void CurrentSkin(std::function<void(const Customization::SkinLook&)> done) = 0;
    virtual void CurrentSled(std::function<void(const Customization::SledLook&)> done) = 0;
    virtual Engine::Connection OnSkinSelected(std::function<void(const Customization::SkinLook&)> listener) = 0;
    virtual Engine::Connection OnSledSelected(std::function<void(const Customization::SledLook&)> listener) = 0;
};

// The stand-in: one blue rider on a wooden sled.
class DefaultRiderWardrobe final : public IRiderWardrobe {
public:
    DefaultRiderWardrobe();
    void CurrentSkin(std::function<void(const Customization::SkinLook&)> done) override { done(_skin); }
    void CurrentSled(std::function<void(const Customization::SledLook&)> done) override { done(_sled); }
    Engine::Connection OnSkinSelected(std::function<void(const Customization::SkinLook&)>) override { return {}; }
    Engine::Connection OnSledSelected(std::function<void(const Customization::SledLook&)>) override { return {}; }

private:
    Customization::SkinLook _skin;
    Customization::SledLook _sled;
};

} // namespace Frostmere
