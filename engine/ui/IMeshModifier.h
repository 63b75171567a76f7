#pragma once
// A component that changes the mesh of the graphic on its object (shadow, outline).
namespace Engine {

class UiMesh;

class IMeshModifier {
public:
    virtual ~IMeshModifier() = default;
    virtual void ModifyMesh(UiMesh& mesh) = 0;
};

} // namespace Engine
