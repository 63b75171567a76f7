#pragma once
// GLSL of the built-in shaders, written once for GL 3.3 core and GLES 3.0: the version line
// and precision are prepended when the program is compiled.
#include "engine/render/Material.h"

namespace Engine::ShaderSources {

const char* Vertex(ShaderKind kind);
const char* Fragment(ShaderKind kind);
// The grass shader's halves (GrassShaderSources.cpp); the fragment half lacks the fog helper.
const char* GrassVertex();
const char* GrassFragment();

} // namespace Engine::ShaderSources
