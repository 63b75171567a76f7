#pragma once
// The key of the event run being played; event gifts and the event pickup record are kept under it.
#include <string>

namespace Frostmere::Runtime::Features::Collectables {

class IEventRunKeyProvider {
public:
    virtual ~IEventRunKeyProvider() = default;
    virtual const std::string& CurrentEventRunKey() const = 0;
};

} // namespace Frostmere::Runtime::Features::Collectables
