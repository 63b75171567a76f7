#pragma once
// Services have no scene callbacks of their own: this component of the game scene passes the
// application's focus and quit on to the ones that care.
#include "engine/core/Component.h"
#include "engine/di/IInjectable.h"

namespace Frostmere {

class ServerTimeProvider;
class IPlaytimeService;
class PlaytimeService;

class ApplicationEventsRelay final : public Engine::Component, public Engine::IInjectable {
public:
    void Inject(Engine::Container& container) override;
    void Construct(ServerTimeProvider* serverTime, PlaytimeService* playtime);

    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationQuit() override;

private:
    ServerTimeProvider* _serverTime = nullptr;
    PlaytimeService* _playtime = nullptr;
};

} // namespace Frostmere
