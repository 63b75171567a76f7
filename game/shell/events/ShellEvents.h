#pragma once
// Events of the application shell: start-up, popups and developer input.
#include "game/shell/events/IEvent.h"

#include <string>
#include <utility>

namespace Frostmere {

// Start-up has finished; raised once per process.
struct PreloadingCompleteEvent : IEvent {};

// A popup was shown: its analytics name and the reason given when it was requested.
struct PopupShownEvent : IEvent {
    std::string Name;
    std::string Reason;

    PopupShownEvent() = default;
    PopupShownEvent(std::string name, std::string reason) : Name(std::move(name)), Reason(std::move(reason)) {}
};

struct SecretDebugPressedEvent : IEvent {};

struct TimeOffsetChangedEvent : IEvent {};

} // namespace Frostmere
