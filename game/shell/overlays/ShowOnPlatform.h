#pragma once
// Hides its object on platforms it is not meant for.
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace Frostmere {

class ShowOnPlatform final : public Engine::Component {
public:
    const char* TypeName() const override { return "ShowOnPlatform"; }

    std::vector<std::string> platforms; // "Android", "iOS", "Linux"

    // The running platform's name; tests set others.
    static void SetRunningPlatform(std::string name) { s_platform = std::move(name); }
    static const std::string& RunningPlatform() { return s_platform; }

    void OnEnable() override;

private:
    static inline std::string s_platform = "Linux";
};

} // namespace Frostmere
