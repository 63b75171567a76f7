#pragma once
// Clips everything below it to its rectangle (scissor); cheap, axis-aligned only. Graphics
// wholly outside are not drawn at all, which keeps long scroll lists fast.
#include "engine/core/Component.h"

namespace Engine {

class RectMask : public Component {};

} // namespace Engine
