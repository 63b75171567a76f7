#pragma once
// The start-up hooks of the game in their three groups. Features add their hooks to a group;
// the start-up code runs subsystem registration first, then the group before the first scene
// loads, then, once the launch scene has loaded and its components exist, the group after it.
// Within a group no order is promised.
#include <functional>
#include <string>
#include <vector>

namespace Frostmere {

enum class StartupHookGroup { SubsystemRegistration = 0, BeforeSceneLoad = 1, AfterSceneLoad = 2 };

class StartupHooks {
public:
    using Hook = std::function<void()>;

    static void Add(StartupHookGroup group, std::string name, Hook hook);
    // Runs each hook of the group once; a group that has run does not run again. A throwing hook
    // is logged and the others still run.
    static void Run(StartupHookGroup group);
    static bool HasRun(StartupHookGroup group);
    static std::vector<std::string> Names(StartupHookGroup group);

    // The shell's own hooks: audio and settings before the first scene; the settings' late step
    // and the unit system after it. deviceRegion gives the culture's region for the first guess
    // of units; requestCountryCode, when given, asks the publisher for the country, whose answer
    // settles them.
    using CountryRequest = std::function<void(std::function<void(std::string)>)>;
    static void AddShellHooks(std::function<std::string()> deviceRegion, CountryRequest requestCountryCode = {});

    // Tests start from an empty registry.
    static void Clear();

private:
    struct Entry {
        std::string name;
        Hook hook;
    };
    static std::vector<Entry>& Group(StartupHookGroup group);
    static inline std::vector<Entry> _groups[3];
    static inline bool _ran[3] = {false, false, false};
};

} // namespace Frostmere
