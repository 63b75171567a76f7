/*
 * Deactivates its object on enable unless the list names the running platform; an empty list hides
 * it everywhere.
 */
#include "game/shell/overlays/ShowOnPlatform.h"

#include "engine/core/GameObject.h"

#include <algorithm>

namespace Frostmere {

void ShowOnPlatform::OnEnable() {
    if (std::find(platforms.begin(), platforms.end(), s_platform) == platforms.end()) GetGameObject().SetActive(false);
}

} // namespace Frostmere
