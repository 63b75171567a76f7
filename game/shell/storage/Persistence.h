#pragma once
// Start-up of the game's persistence: the key-value database in the data folder behind
// LocalStorage, and the saves folder for record files and timers.
#include <filesystem>
#include <memory>

namespace Engine {
class KeyValueStore;
struct ApplicationPaths;
} // namespace Engine

namespace Frostmere {

class Persistence {
public:
    static constexpr const char* DatabaseName = "preferences.db";

    // Sets LocalStorage's store and the saves folder. Throws only when no database can be made at all.
    static void Start(const Engine::ApplicationPaths& paths);

    // A database file that cannot be opened is moved aside ("<name>.unreadable", logged) and a
    // fresh one is made, so a damaged file never stops the game from starting.
    static std::shared_ptr<Engine::KeyValueStore> OpenStore(const std::filesystem::path& file);
};

} // namespace Frostmere
