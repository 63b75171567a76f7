/*
 * Chooses the haptic device for a run, a recorder when headless and gamepad rumble otherwise; the
 * caller owns it.
 */
#include "engine/services/HapticDevice.h"

#include "engine/services/HapticRecorder.h"
#include "engine/services/HapticRumble.h"

namespace Engine {

std::unique_ptr<IHapticDevice> CreateHapticDevice(bool headless) {
    if (headless) return std::make_unique<HapticRecorder>();
    return std::make_unique<HapticRumble>();
}

} // namespace Engine
