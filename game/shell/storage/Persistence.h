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

    // Sets LocalStorage's store and the saves folder.
    static void Start(const Engine::ApplicationPaths& paths);

    // A damaged database is kept aside ("<name>.damaged") and its backup ("<name>.bak") restored,
    // or a fresh one starts; a disk that refuses writes leaves the file alone and the game runs on,
    // holding new progress in memory. Either way one line in the log says what happened.
    static std::shared_ptr<Engine::KeyValueStore> OpenStore(const std::filesystem::path& file);
};

} // namespace Frostmere
