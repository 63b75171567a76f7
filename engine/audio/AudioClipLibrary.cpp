/*
 * Keeps a map from name to either a ready clip or a generator, and turns the second into the first
 * on lookup. A generated clip is stored in its entry, so later lookups share one object.
 */
#include "engine/audio/AudioClipLibrary.h"

#include "engine/core/Log.h"

namespace Engine {

void AudioClipLibrary::Add(std::shared_ptr<AudioClip> clip) {
    if (!clip) return;
    // The name is copied out first because the clip pointer is moved into the entry. An entry
    // already under that name is replaced, while holders of the old clip keep it.
    std::string name = clip->Name();
    _entries[std::move(name)] = Entry{std::move(clip), {}};
}

void AudioClipLibrary::AddGenerator(std::string name, Generator generator) {
    _entries[std::move(name)] = Entry{nullptr, std::move(generator)};
}

std::shared_ptr<AudioClip> AudioClipLibrary::Find(std::string_view name) {
    auto it = _entries.find(name);
    if (it == _entries.end()) {
        Log::WarningOnce(fmt::format("audio-clip:{}", name), "[Audio] No sound named '{}'", name);
        return nullptr;
    }
    Entry& entry = it->second;
    if (!entry.clip && entry.generator) {
        entry.clip = entry.generator();
        // The generator is dropped even when it returned null; later lookups then return null
        // without a warning.
        entry.generator = nullptr;
    }
    return entry.clip;
}

std::vector<std::string> AudioClipLibrary::Names() const {
    std::vector<std::string> names;
    for (auto& [name, entry] : _entries) names.push_back(name);
    return names;
}

} // namespace Engine
