#pragma once
// The next level's sled as a 3D model on a small stage of its own, seen by a camera into a
// picture the level-complete window shows. The sled catalogue's side builds the models.
#include <functional>
#include <memory>

namespace Engine {
class GameObject;
class UiTexture;
} // namespace Engine

namespace Frostmere::UI {

class INextSledPreview {
public:
    virtual ~INextSledPreview() = default;
    // Sleds in the catalogue, keyed 0 … count − 1.
    virtual int SledCount() const = 0;
    // Where the preview model stands.
    virtual Engine::GameObject& Holder() = 0;
    // What the stage's camera sees; none without a renderer.
    virtual std::shared_ptr<Engine::UiTexture> Picture() = 0;
    // Builds the sled of that key under holder at its last visual stage, placed as the shop
    // shows it; done gets the model, or nothing when there is no such sled. May call back later.
    virtual void Build(int key, Engine::GameObject& holder, std::function<void(Engine::GameObject*)> done) = 0;
};

} // namespace Frostmere::UI
