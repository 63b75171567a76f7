/*
 * Collects named callbacks by start-up group and runs a group's callbacks when asked, with a flag
 * per group to stop a second run. Hooks must be added before their group runs; one added later is
 * listed by Names but not called unless Clear resets the registry and it is added again.
 */
#include "game/shell/settings/StartupHooks.h"

#include "engine/core/Log.h"
#include "game/shell/audio/AudioManager.h"
#include "game/shell/settings/Settings.h"
#include "game/shell/utility/MetricSystemUtility.h"

#include <exception>

namespace Frostmere {

std::vector<StartupHooks::Entry>& StartupHooks::Group(StartupHookGroup group) { return _groups[static_cast<int>(group)]; }

void StartupHooks::Add(StartupHookGroup group, std::string name, Hook hook) {
    // An empty std::function is ignored, as calling it would throw.
    if (hook) Group(group).push_back({std::move(name), std::move(hook)});
}

void StartupHooks::Run(StartupHookGroup group) {
    bool& ran = _ran[static_cast<int>(group)];
    if (ran) return;
    // Set before the hooks run, so a hook that asks for its own group again returns at once
    // instead of recursing.
    ran = true;
    // Iterates over a copy, because a hook that calls Add could reallocate the group's vector
    // during the loop.
    const auto hooks = Group(group);
    for (const auto& entry : hooks) {
        try {
            entry.hook();
        } catch (const std::exception& e) {
            Engine::Log::Error("[StartupHooks] {} failed: {}", entry.name, e.what());
        }
    }
}

bool StartupHooks::HasRun(StartupHookGroup group) { return _ran[static_cast<int>(group)]; }

std::vector<std::string> StartupHooks::Names(StartupHookGroup group) {
    std::vector<std::string> names;
    for (const auto& entry : Group(group)) names.push_back(entry.name);
    return names;
}

void StartupHooks::AddShellHooks(std::function<std::string()> deviceRegion, CountryRequest requestCountryCode) {
    // The event bus needs no type collection: each record type's bus exists from its first use.
    Add(StartupHookGroup::BeforeSceneLoad, "AudioManager.Initialize", [] { AudioManager::Initialize(); });
    Add(StartupHookGroup::BeforeSceneLoad, "Settings.Init", [] { Settings::Init(); });
    Add(StartupHookGroup::AfterSceneLoad, "Settings.LateInit", [] { Settings::LateInit(); });
    Add(StartupHookGroup::AfterSceneLoad, "MetricSystemUtility.InitCountryCode",
        [region = std::move(deviceRegion), request = std::move(requestCountryCode)] {
            // The region's guess comes first so that the publisher's answer, if one arrives,
            // replaces it.
            Utility::MetricSystemUtility::InitCountryCode(region ? region() : "");
            if (request) request([](const std::string& code) { Utility::MetricSystemUtility::SetCountryCode(code); });
        });
}

void StartupHooks::Clear() {
    for (auto& group : _groups) group.clear();
    for (bool& ran : _ran) ran = false;
}

} // namespace Frostmere
