#pragma once
// A scene that exercises every part of the renderer: a snowy terrain under fog, lit props, a
// composed sled, falling snow and an instanced field of small props. Used by the game when
// nothing else is on screen, by the render tests and by the frame benchmark.
#include "engine/core/Fwd.h"

namespace Engine {

class Camera;

struct TestSceneOptions {
    int instancedProps = 10000;
    int terrainResolution = 129;
};

// Builds the scene into scene and returns its camera.
Camera& BuildRenderTestScene(Scene& scene, const TestSceneOptions& options = {});

} // namespace Engine
