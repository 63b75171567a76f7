// AudioManagerConfig.json: bad groups, levels and sounds are skipped, never a crash.
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioMixer.h"
#include "game/shell/audio/AudioManagerConfig.h"

#include <nlohmann/json.hpp>

#include <cstdint>

// Parses the input with exceptions off, so text that is not JSON ends the run early, and hands any
// other document, whatever its top-level type, to FromJson with a new mixer and clip library.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const nlohmann::json document = nlohmann::json::parse(data, data + size, nullptr, false);
    if (document.is_discarded()) return 0;
    Engine::AudioMixer mixer;
    Engine::AudioClipLibrary clips;
    (void)Frostmere::Audio::AudioManagerConfig::FromJson(document, mixer, clips, nullptr);
    return 0;
}
