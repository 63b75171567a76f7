// WAV bytes of any shape must give a clip or nothing, never a crash.
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine::Log::SetConsole(false);
    auto clip = Engine::AudioClip::FromWavBytes("fuzz", {data, size});
    if (clip && clip->Samples().size() % static_cast<std::size_t>(clip->Channels()) != 0) __builtin_trap();
    return 0;
}
