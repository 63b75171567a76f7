/*
 * Maps each ShaderKind to a fixed literal; a value outside the enum falls past the switch and
 * gives "Unknown".
 */
#include "engine/render/Material.h"

namespace Engine {

const char* ShaderKindName(ShaderKind kind) {
    switch (kind) {
    case ShaderKind::Lit: return "Lit";
    case ShaderKind::Unlit: return "Unlit";
    case ShaderKind::Terrain: return "Terrain";
    case ShaderKind::Instanced: return "Instanced";
    case ShaderKind::Particles: return "Particles";
    case ShaderKind::Ui: return "Ui";
    case ShaderKind::Grass: return "Grass";
    }
    return "Unknown";
}

} // namespace Engine
