#pragma once
// What a currency needs from the UI and the world to show itself: the coin fountain, the screen
// bursts of icons and the spend animation. The UI fills this in; without it nothing is shown.
#include "engine/core/Math.h"

#include <functional>

namespace Engine {
class GameObject;
class Image;
} // namespace Engine

namespace Frostmere {

class Currency;

// A HUD label's icon that flying icons aim at.
class ICurrencyHudIcon {
public:
    virtual ~ICurrencyHudIcon() = default;
    // The icon image; null while the label has none.
    virtual Engine::Image* Icon() const = 0;
    // The label's own object, for where it stands on screen and whether it shows.
    virtual Engine::GameObject& LabelObject() const = 0;
};

// The world fountain of one currency: pieces thrown out of a point, later flown to the HUD.
class ICurrencyWorldFountain {
public:
    virtual ~ICurrencyWorldFountain() = default;
    // onDone once the stream has thrown every piece.
    virtual void Emit(int pieces, const Engine::Vector3& position, const Engine::Vector3& up, std::function<void()> onDone) = 0;
    // Seconds until the pieces have reached the HUD; 0 when there is nothing to collect.
    virtual float Collect() = 0;
};

class ICurrencyPresenter {
public:
    virtual ~ICurrencyPresenter() = default;
    virtual bool HasFountain(const Currency& currency) const = 0;
    // Bursts pieces out of the world fountain; onDone when they have settled.
    virtual void EmitWorld(Currency& currency, int pieces, const Engine::Vector3& position, const Engine::Vector3& up,
                           std::function<void()> onDone) = 0;
    // Seconds until the settled pieces have flown to the HUD; 0 when there is nothing to collect.
    virtual float CollectWorld(Currency& currency) = 0;
    // Spawns one batch of icons of a screen burst (sound, haptic tap, pooled icons).
    virtual void SpawnScreenBatch(Currency& currency, int firstIndex, int count) = 0;
    // Called once at session start for currencies that animate their spends.
    virtual void AttachSpendAnimation(Currency& currency) = 0;
};

} // namespace Frostmere
