#pragma once
#include <string>

namespace Frostmere {

class ITimerService {
public:
    virtual ~ITimerService() = default;
    virtual bool TryGetSecondsRemaining(const std::string& key, float& seconds) = 0;
    // Stored under the key, whether or not time is left.
    virtual bool Exists(const std::string& key) {
        float seconds = 0;
        return TryGetSecondsRemaining(key, seconds);
    }
    virtual void Start(const std::string& key, float seconds) = 0;
    virtual void AddTime(const std::string& key, float seconds) = 0;
    virtual void Remove(const std::string& key) = 0;
    virtual void Save() = 0;
};

} // namespace Frostmere
