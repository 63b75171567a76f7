/*
 * Builds an audio asset the first time a name is asked for and hands out the same pointer on later
 * calls. The function's static map owns the assets, so callers hold a plain pointer and must not
 * delete it.
 */
#include "game/run/collectables/CollectableSounds.h"

#include "engine/audio/SynthSounds.h"
#include "game/shell/audio/AudioClipAsset.h"

#include <map>
#include <memory>
#include <string>

namespace Frostmere::Runtime::Features::Collectables {

AudioClipAsset* CollectableSounds::Get(std::string_view name) {
    static std::map<std::string, std::unique_ptr<AudioClipAsset>, std::less<>> assets;
    if (auto it = assets.find(name); it != assets.end()) return it->second.get();
    // A name that yields no clip is not cached, so a later request for it tries the synthesis
    // again.
    auto clip = Engine::SynthSounds::Make(name);
    if (!clip) return nullptr;
    AudioClipAsset::Definition definition;
    definition.name = std::string(name);
    definition.clips.push_back(std::move(clip));
    auto& slot = assets[std::string(name)];
    slot = std::make_unique<AudioClipAsset>(std::move(definition));
    return slot.get();
}

} // namespace Frostmere::Runtime::Features::Collectables
