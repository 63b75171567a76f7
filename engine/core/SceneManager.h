#pragma once
// The loaded scenes, the active scene, additive loading from scene files and deferred unloading.
#include "engine/core/Fwd.h"
#include "engine/core/Scene.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class SceneManager {
public:
    explicit SceneManager(Runtime& runtime);
    ~SceneManager();

    Runtime& GetRuntime() const { return *_runtime; }

    // An empty, loaded scene; the first scene made becomes the active one.
    Scene& CreateScene(std::string name);
    // Additive load of a scene file found by name in the scene folders; null (and a logged
    // error) when the file is missing or does not parse.
    Scene* LoadScene(std::string_view name);
    Scene* LoadSceneFromJson(std::string name, const nlohmann::json& document);
    // Unloading happens at the end of the frame, after the frame's destruction.
    void UnloadScene(Scene& scene);

    void AddSceneFolder(std::filesystem::path folder);
    std::filesystem::path FindSceneFile(std::string_view name) const;

    Scene* GetSceneByName(std::string_view name) const;
    Scene* ActiveScene() const { return _active; }
    void SetActiveScene(Scene& scene);
    std::size_t SceneCount() const { return _scenes.size(); }
    Scene& SceneAt(std::size_t index) const { return *_scenes[index]; }

    // Moves a root object (and everything under it) into another loaded scene.
    void MoveGameObjectToScene(GameObject& object, Scene& scene);

    // Objects kept across scene loads live in this scene, made on first use.
    Scene& PersistentScene();
    void DontDestroyOnLoad(GameObject& object);

    // Callbacks after a scene is loaded and just before one is unloaded.
    std::vector<std::function<void(Scene&)>> SceneLoaded;
    std::vector<std::function<void(Scene&)>> SceneUnloading;

private:
    friend class Runtime;
    void ProcessUnloads();
    void DestroyAll();

    Runtime* _runtime;
    std::vector<std::unique_ptr<Scene>> _scenes;
    std::vector<std::filesystem::path> _folders;
    Scene* _active = nullptr;
    Scene* _persistent = nullptr;
    int _nextHandle = 1;
};

} // namespace Engine
