#include "game/shell/storage/Persistence.h"

#include "engine/core/ApplicationPaths.h"
#include "engine/storage/KeyValueStore.h"
#include "game/shell/storage/Binary.h"
#include "game/shell/storage/LocalStorage.h"

namespace Frostmere {

// The store itself tells damage from a failing disk, restores its backup and never throws for
// either, so a start on a full or read-only disk keeps the player's progress.
std::shared_ptr<Engine::KeyValueStore> Persistence::OpenStore(const std::filesystem::path& file) {
    return std::make_shared<Engine::KeyValueStore>(file);
}

void Persistence::Start(const Engine::ApplicationPaths& paths) {
    LocalStorage::SetStore(OpenStore(paths.data / DatabaseName));
    Binary::SetDefaultPath(paths.Saves());
}

} // namespace Frostmere
