#pragma once
// The shipped hills of the run until level scenes come from the levels feature: a snowy slope
// along +z that flattens out, with kickers, built as a terrain from numbers.
#include "engine/core/Math.h"

#include <vector>

namespace Engine {
class GameObject;
class Scene;
} // namespace Engine

namespace Frostmere {

struct HillDescription {
    float width = 64.0f;
    float length = 520.0f;
    float startHeight = 100.0f;
    float startGrade = 0.7f;  // drop per metre at the top
    float endGrade = 0.12f;   // and at the bottom
    float finishZ = 480.0f;
    Engine::Vector3 slingshotPosition{0, 0, 2};
    std::vector<float> kickers;     // z of each kicker's lip
    std::vector<float> checkpoints; // z of each checkpoint
    float kickerHeight = 2.2f;
    float kickerLength = 14.0f;
};

class RunHill {
public:
    static constexpr float StartZ = -20.0f;

    // The hill of an overall level index; later levels are longer and gentler.
    static HillDescription Describe(int overallIndex);
    // Surface height at z (kickers included).
    static float HeightAt(const HillDescription& hill, float z);
    // A root object with the terrain and its collider; the slingshot position gets its height.
    static Engine::GameObject& Build(Engine::Scene& scene, HillDescription& hill);
};

} // namespace Frostmere
