/*
 * Owns the loaded scenes and decides which one is active. A load by name finds the file, reads it,
 * makes an empty scene, fills it and then tells the SceneLoaded callbacks. Unloading has two
 * stages: UnloadScene marks the scene and asks the runtime to destroy its roots, and
 * ProcessUnloads frees the scene once no roots remain. In between, the marked scene is still in
 * the list, but it cannot be made active, found by name or given moved objects.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Engine {

namespace {
constexpr const char* PersistentSceneName = "DontDestroyOnLoad";
}

SceneManager::SceneManager(Runtime& runtime) : _runtime(&runtime) {}

SceneManager::~SceneManager() = default;

Scene& SceneManager::CreateScene(std::string name) {
    // Handles count up from 1 and are not reused, even after DestroyAll. Each scene has its own
    // allocation, so references to it survive growth of the vector.
    _scenes.push_back(std::make_unique<Scene>(*this, std::move(name), _nextHandle++));
    Scene& scene = *_scenes.back();
    if (!_active && scene.Name() != PersistentSceneName) _active = &scene;
    return scene;
}

void SceneManager::AddSceneFolder(std::filesystem::path folder) {
    // A folder already listed keeps its place. Adding A and then B searches B first.
    if (std::find(_folders.begin(), _folders.end(), folder) == _folders.end())
        _folders.insert(_folders.begin(), std::move(folder)); // newest first: downloads shadow shipped scenes
}

std::filesystem::path SceneManager::FindSceneFile(std::string_view name) const {
    // Scene names are plain names; anything that could leave the folders is refused.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
        name.find("..") != std::string_view::npos)
        return {};
    for (auto& folder : _folders) {
        std::error_code ec;
        auto path = folder / (std::string(name) + ".scene.json");
        // The error_code overload turns a file system error into false instead of a throw, so the
        // search goes on to the next folder.
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return {};
}

Scene* SceneManager::LoadScene(std::string_view name) {
    const auto path = FindSceneFile(name);
    if (path.empty()) {
        Log::Error("[SceneManager] Scene '{}' was not found", name);
        return nullptr;
    }
    auto document = SceneFile::Read(path);
    if (!document) return nullptr;
    return LoadSceneFromJson(std::string(name), *document);
}

Scene* SceneManager::LoadSceneFromJson(std::string name, const nlohmann::json& document) {
    Scene& scene = CreateScene(std::move(name));
    SceneFile::Instantiate(document, scene);
    // Runs over a copy, so a callback may add or remove callbacks.
    for (auto& callback : std::vector(SceneLoaded)) callback(scene);
    return &scene;
}

void SceneManager::UnloadScene(Scene& scene) {
    if (scene._unloading) return;
    // Marked before the callbacks run, so a callback that unloads the same scene again returns at
    // once.
    scene._unloading = true;
    for (auto& callback : std::vector(SceneUnloading)) callback(scene);
    for (auto& root : scene._roots) _runtime->Destroy(*root);
    if (_active == &scene) {
        _active = nullptr;
        // The earliest-made scene that is staying takes over. If there is none, the active scene
        // stays null until CreateScene makes an ordinary one.
        for (auto& s : _scenes)
            if (!s->_unloading && s.get() != _persistent) {
                _active = s.get();
                break;
            }
    }
}

void SceneManager::ProcessUnloads() {
    for (std::size_t i = 0; i < _scenes.size();) {
        Scene& scene = *_scenes[i];
        if (scene._unloading && scene._roots.empty()) {
            if (_persistent == &scene) _persistent = nullptr;
            // The index stays put after an erase, because the next scene slides into this slot.
            _scenes.erase(_scenes.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

Scene* SceneManager::GetSceneByName(std::string_view name) const {
    for (auto& scene : _scenes)
        if (scene->Name() == name && !scene->_unloading) return scene.get();
    return nullptr;
}

void SceneManager::SetActiveScene(Scene& scene) {
    if (scene._unloading) throw std::logic_error("SceneManager::SetActiveScene: the scene is being unloaded");
    _active = &scene;
}

Scene& SceneManager::PersistentScene() {
    if (!_persistent) {
        Scene* previousActive = _active;
        _persistent = &CreateScene(PersistentSceneName);
        _active = previousActive;
    }
    return *_persistent;
}

void SceneManager::MoveGameObjectToScene(GameObject& object, Scene& scene) {
    if (object.Parent()) throw std::logic_error("MoveGameObjectToScene works on root objects only");
    if (scene._unloading) throw std::logic_error("MoveGameObjectToScene: the target scene is being unloaded");
    if (&object.GetScene() == &scene) return;
    auto owned = object.GetScene().ReleaseRoot(object);
    scene.AdoptRoot(std::move(owned));
}

void SceneManager::DontDestroyOnLoad(GameObject& object) { MoveGameObjectToScene(object, PersistentScene()); }

void SceneManager::DestroyAll() {
    // Last loaded first, so that later scenes can still reach the ones they were built on.
    // One batch over every scene: all objects are disabled and destroyed before any is freed.
    std::vector<GameObject*> roots;
    // With scenes A (roots a1, a2) and B (root b1), the order is b1, a2, a1.
    for (auto it = _scenes.rbegin(); it != _scenes.rend(); ++it)
        for (auto r = (*it)->_roots.rbegin(); r != (*it)->_roots.rend(); ++r) roots.push_back(r->get());
    _runtime->DestroyAllOf(roots);
    // Anything made during the teardown goes too.
    for (auto& scene : _scenes)
        while (!scene->_roots.empty()) _runtime->DestroyImmediate(*scene->_roots.back());
    _scenes.clear();
    _active = _persistent = nullptr;
}

} // namespace Engine
