/*
 * Builds the audio configuration from JSON on top of the engine mixer's own four groups. Load
 * reads and parses the file and passes the document to FromJson, which begins with a config whose
 * groups are already bound to the mixer, so a missing or malformed part leaves a working default
 * in place. Group entries then replace their slots one by one, and sound entries become clip
 * assets stored by id. GetGroup and FindSound read that finished state.
 */
#include "game/shell/audio/AudioManagerConfig.h"

#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace Frostmere::Audio {
namespace {

using Json = nlohmann::json;

// A missing key and a value of another type are treated alike: "volume": "0.5" is a string, so the
// fallback stands and nothing throws.
float Number(const Json& j, const char* key, float fallback) {
    auto it = j.find(key);
    return (it != j.end() && it->is_number()) ? it->get<float>() : fallback;
}

bool Flag(const Json& j, const char* key, bool fallback) {
    auto it = j.find(key);
    return (it != j.end() && it->is_boolean()) ? it->get<bool>() : fallback;
}

// [min, max] within the limits the asset field allows.
RangeLimited RangeOf(const Json& j, const char* key, RangeLimited fallback) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number()) return fallback;
    // Only min and max come from the file, as written; the limits are carried over from the
    // fallback, so a config cannot widen them.
    return {(*it)[0].get<float>(), (*it)[1].get<float>(), fallback.limitMin, fallback.limitMax};
}

} // namespace

AudioManagerConfig::AudioManagerConfig(Engine::AudioMixer& mixer, Engine::TweenManager* tweens)
    : _master(&mixer.Master(), mixer.Master().VolumeParameter()), _music(&mixer.Music(), mixer.Music().VolumeParameter()),
      _sfx(&mixer.Sfx(), mixer.Sfx().VolumeParameter()), _ambient(&mixer.Ambient(), mixer.Ambient().VolumeParameter()) {
    // The MixerGroup constructor takes only the group and its key. Without Bind a slot has no
    // mixer to read or write and no tweens to fade with.
    for (MixerGroup* g : {&_master, &_music, &_sfx, &_ambient}) g->Bind(&mixer, tweens);
}

std::unique_ptr<AudioManagerConfig> AudioManagerConfig::FromJson(const Json& document, Engine::AudioMixer& mixer,
                                                                 Engine::AudioClipLibrary& clips, Engine::TweenManager* tweens) {
    // Created before the document is examined, so the early return below still hands back usable
    // groups.
    auto config = std::make_unique<AudioManagerConfig>(mixer, tweens);
    if (!document.is_object()) {
        Engine::Log::WarningOnce("audio-config-shape", "[AudioManager] {} is not an object; using the mixer's groups", AssetKey);
        return config;
    }
    if (auto groups = document.find("groups"); groups != document.end() && groups->is_object()) {
        const std::pair<const char*, MixerGroup*> slots[] = {{"MasterMixer", &config->_master},
                                                             {"MusicMixer", &config->_music},
                                                             {"SFXMixer", &config->_sfx},
                                                             {"AmbientMixer", &config->_ambient}};
        for (auto [name, slot] : slots) {
            auto it = groups->find(name);
            if (it == groups->end() || !it->is_object()) continue;
            // Starts from the engine group the constructor put in the slot; an entry without
            // "group", or with a name the mixer does not know, keeps it.
            Engine::AudioMixerGroup* group = slot->Group();
            if (auto g = it->find("group"); g != it->end() && g->is_string()) {
                if (auto* found = mixer.FindGroup(g->get<std::string>())) group = found;
                else Engine::Log::Warning("[AudioManager] Unknown mixer group {} for {}", g->get<std::string>(), name);
            }
            // Read only once the group is settled, because a replaced group brings its own
            // parameter name. An explicit "volumeKey" then overrides it.
            std::string key = group->VolumeParameter();
            if (auto k = it->find("volumeKey"); k != it->end() && k->is_string()) key = k->get<std::string>();
            *slot = MixerGroup(group, key);
            // The assignment above overwrote the whole slot, including its mixer and tween
            // pointers, so it has to be bound again.
            slot->Bind(&mixer, tweens);
            // Goes straight to the mixer in decibels. The fresh slot has no cached volume yet, so
            // its first Volume() call picks this level up: -20 dB reads back as 0.1.
            if (auto s = it->find("startDecibels"); s != it->end() && s->is_number()) mixer.SetFloat(key, s->get<float>());
        }
    }
    if (auto sounds = document.find("sounds"); sounds != document.end() && sounds->is_object()) {
        for (auto& [id, entry] : sounds->items()) {
            if (!entry.is_object()) {
                Engine::Log::Warning("[AudioManager] Sound {} is not an object; skipped", id);
                continue;
            }
            AudioClipAsset::Definition d;
            d.name = id;
            // Names the library cannot find are left out, and the sound is added even when no clip
            // remains, so its id still resolves.
            if (auto list = entry.find("clips"); list != entry.end() && list->is_array())
                for (const auto& name : *list)
                    if (name.is_string())
                        if (auto clip = clips.Find(name.get<std::string>())) d.clips.push_back(std::move(clip));
            // Each read passes the field's present value as the fallback, which keeps the defaults
            // in Definition alone.
            d.randomizePitch = Flag(entry, "randomizePitch", d.randomizePitch);
            d.pitch = Number(entry, "pitch", d.pitch);
            d.randomizedPitch = RangeOf(entry, "randomizedPitch", d.randomizedPitch);
            d.randomizeVolume = Flag(entry, "randomizeVolume", d.randomizeVolume);
            d.volume = Number(entry, "volume", d.volume);
            d.randomizedVolume = RangeOf(entry, "randomizedVolume", d.randomizedVolume);
            d.spatialBlend = Number(entry, "spatialBlend", d.spatialBlend);
            d.stereoPan = Number(entry, "stereoPan", d.stereoPan);
            d.dopplerLevel = Number(entry, "dopplerLevel", d.dopplerLevel);
            d.distance = RangeOf(entry, "distance", d.distance);
            d.applyTimeScale = Flag(entry, "applyTimeScale", d.applyTimeScale);
            if (auto out = entry.find("output"); out != entry.end() && out->is_string()) d.outputGroup = out->get<std::string>();
            config->AddSound(id, AudioClipAsset(std::move(d)));
        }
    }
    return config;
}

std::unique_ptr<AudioManagerConfig> AudioManagerConfig::Load(const std::filesystem::path& file, Engine::AudioMixer& mixer,
                                                             Engine::AudioClipLibrary& clips, Engine::TweenManager* tweens) {
    std::ifstream in(file);
    // With exceptions turned off, bad JSON yields a discarded value instead of throwing.
    Json document = in ? Json::parse(in, nullptr, false) : Json();
    // The stream test covers a file that did not open. Valid JSON of another shape, such as an
    // array, passes here and is turned away by FromJson.
    if (!in || document.is_discarded()) {
        Engine::Log::WarningOnce("audio-config-read", "[AudioManager] Could not read {}; using the mixer's groups",
                                 file.string());
        return std::make_unique<AudioManagerConfig>(mixer, tweens);
    }
    return FromJson(document, mixer, clips, tweens);
}

// Compares the engine group's own name, not the slot names used in the JSON. In a
// default-constructed config the slots hold no group, so nothing matches and the result is null.
Engine::AudioMixerGroup* AudioManagerConfig::GetGroup(std::string_view name) const {
    auto named = [&](const MixerGroup& g) { return g.Group() && g.Group()->Name() == name; };
    if (named(_music)) return _music.Group();
    if (named(_ambient)) return _ambient.Group();
    if (named(_master)) return _master.Group();
    return _sfx.Group();
}

// The returned pointer refers to the map's own node, so it stays valid while other sounds are
// added, and for as long as the config lives.
AudioClipAsset* AudioManagerConfig::FindSound(std::string_view id) {
    auto it = _sounds.find(id);
    return it == _sounds.end() ? nullptr : &it->second;
}

} // namespace Frostmere::Audio
