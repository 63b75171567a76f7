#include "game/shell/storage/Persistence.h"

#include "engine/core/ApplicationPaths.h"
#include "engine/core/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "game/shell/storage/Binary.h"
#include "game/shell/storage/LocalStorage.h"

namespace Frostmere {

std::shared_ptr<Engine::KeyValueStore> Persistence::OpenStore(const std::filesystem::path& file) {
    try {
        return std::make_shared<Engine::KeyValueStore>(file);
    } catch (const std::exception& e) {
        const auto aside = std::filesystem::path(file.string() + ".unreadable");
        Engine::Log::Error("[LocalStorage] {} cannot be opened ({}); kept as {} and starting a new one", file.string(),
                           e.what(), aside.string());
        std::error_code ec;
        std::filesystem::rename(file, aside, ec);
        for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(file.string() + suffix, ec);
        return std::make_shared<Engine::KeyValueStore>(file);
    }
}

void Persistence::Start(const Engine::ApplicationPaths& paths) {
    LocalStorage::SetStore(OpenStore(paths.data / DatabaseName));
    Binary::SetDefaultPath(paths.Saves());
}

} // namespace Frostmere
