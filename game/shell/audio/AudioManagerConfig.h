#pragma once
// The audio configuration "AudioManagerConfig": the four mixer groups and the game's sounds by
// id. Shipped as JSON in content/config; a file that does not parse falls back to the engine
// mixer's groups and no sounds, and says so once.
#include "game/shell/audio/AudioClipAsset.h"
#include "game/shell/audio/MixerGroup.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {
class AudioClipLibrary;
class AudioMixer;
class TweenManager;
} // namespace Engine

namespace Frostmere::Audio {

class AudioManagerConfig {
public:
    static constexpr const char* AssetKey = "AudioManagerConfig";

    AudioManagerConfig() = default;
    // The groups of the engine's mixer under their exposed parameters.
    AudioManagerConfig(Engine::AudioMixer& mixer, Engine::TweenManager* tweens);

    // Groups by name ("Master", "Music", "SFX", "Ambient"), starting levels in decibels, and
    // sounds whose clips name clips of the library. Bad entries are skipped with a warning.
    static std::unique_ptr<AudioManagerConfig> FromJson(const nlohmann::json& document, Engine::AudioMixer& mixer,
                                                        Engine::AudioClipLibrary& clips, Engine::TweenManager* tweens);
    static std::unique_ptr<AudioManagerConfig> Load(const std::filesystem::path& file, Engine::AudioMixer& mixer,
                                                    Engine::AudioClipLibrary& clips, Engine::TweenManager* tweens);

    MixerGroup& MasterMixer() { return _master; }
    MixerGroup& MusicMixer() { return _music; }
    MixerGroup& SFXMixer() { return _sfx; }
    MixerGroup& AmbientMixer() { return _ambient; }

    // Music, ambient or master when the name matches that group's; anything else is the
    // sound-effect group.
    Engine::AudioMixerGroup* GetGroup(std::string_view name) const;

    // A sound by its id; nothing for an unknown id.
    AudioClipAsset* FindSound(std::string_view id);
    void AddSound(std::string id, AudioClipAsset asset) { _sounds.insert_or_assign(std::move(id), std::move(asset)); }
    const std::map<std::string, AudioClipAsset, std::less<>>& Sounds() const { return _sounds; }

private:
    MixerGroup _master, _music, _sfx, _ambient;
    std::map<std::string, AudioClipAsset, std::less<>> _sounds;
};

} // namespace Frostmere::Audio
