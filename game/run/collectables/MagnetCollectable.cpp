/*
 * Plays the clip set on the pickup when it is taken, falling back at injection to the "chime"
 * sound; with no clip at all, collection is silent.
 */
#include "game/run/collectables/MagnetCollectable.h"

#include "game/run/collectables/CollectableSounds.h"
#include "game/shell/audio/AudioExtension.h"

namespace Frostmere::Runtime::Features::Magnet {

void MagnetCollectable::Inject(Engine::Container& container) {
    CollectableBase::Inject(container);
    if (!_collectSound) _collectSound = Collectables::CollectableSounds::Get("chime");
}

void MagnetCollectable::OnCollect(bool) {
    if (_collectSound) AudioExtension::Play(_collectSound);
}

} // namespace Frostmere::Runtime::Features::Magnet
