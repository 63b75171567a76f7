#pragma once
// Clips by name, so that scene files and game code can ask for "coin" or "music_run". A name can
// stand for a generator that makes the clip the first time it is asked for.
#include "engine/audio/AudioClip.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class AudioClipLibrary {
public:
    using Generator = std::function<std::shared_ptr<AudioClip>()>;

    void Add(std::shared_ptr<AudioClip> clip);
    void AddGenerator(std::string name, Generator generator);
    bool Contains(std::string_view name) const { return _entries.find(name) != _entries.end(); }
    // Nothing for an unknown name (logged once per name).
    std::shared_ptr<AudioClip> Find(std::string_view name);
    std::vector<std::string> Names() const;

private:
    struct Entry {
        std::shared_ptr<AudioClip> clip;
        Generator generator;
    };
    std::map<std::string, Entry, std::less<>> _entries;
};

} // namespace Engine
