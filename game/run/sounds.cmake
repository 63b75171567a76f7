# The ride's sounds and the crash haptic.
set(GAME_RUN_SOUNDS_SOURCES sounds/SleddingSounds.cpp sounds/RiderCheer.cpp sounds/RunSounds.cpp)
