#pragma once
// One-time hints of the first runs: steering until the stick first moves, the rocket booster
// once it is owned and until the first boost. Hints that share a screen area form a group that
// shows one at a time, the first among its siblings winning. The hint windows answer the ice
// hint's trigger.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/core/GameObject.h"
#include "engine/di/IInjectable.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

#include <string>
#include <vector>

namespace Frostmere {
class IRunUpgrades;
class InputManager;
class TweenWindow;
struct BoosterStateChangedEvent;
} // namespace Frostmere

namespace Frostmere::Tutorials {

class TutorialGroup;

class Tutorial : public Engine::Component {
public:
    TutorialGroup* _group = nullptr;
    Engine::Ref<Engine::GameObject> _content;

    void SetActive(bool value);
    bool Shown() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    virtual void OnSetActive() {}
    virtual void OnSetDeactive() {}
    friend class TutorialGroup;
};

class TutorialGroup final : public Engine::Component {
public:
    const char* TypeName() const override { return "TutorialGroup"; }
    bool SetActive(Tutorial* tutorial);
    void SetDeactive(Tutorial* tutorial);
    Tutorial* Current() const { return _current; }
    void OnDisable() override;

private:
    Tutorial* _current = nullptr;
};

class MoveTutorial final : public Tutorial, public Engine::IInjectable {
public:
    static constexpr const char* Key = "tutorial_move";
    const char* TypeName() const override { return "MoveTutorial"; }
    void Construct(InputManager* inputManager) { _inputManager = inputManager; }
    void Inject(Engine::Container& container) override;

    Engine::Ref<Engine::CanvasGroup> _canvasGroup;
    // The swiping hand of the hint, swung left and right.
    Engine::Ref<Engine::RectTransform> _hand;
    float _swing = 90, _period = 1.4f;
    float AnimationTime() const { return _animationTime; }

    void OnEnable() override;
    void Update() override;

protected:
    void OnSetActive() override;
    void OnSetDeactive() override;

private:
    void OnMove(Engine::Vector2 v);
    void OnStick(bool pressed);
    void RestartAnimation();

    InputManager* _inputManager = nullptr;
    bool _completed = false;
    float _animationTime = 0;
    Engine::Connection _moved, _pressed;
};

class BoosterTutorial final : public Tutorial, public Engine::IInjectable {
public:
    static constexpr const char* Key = "tutorial_boost";
    const char* TypeName() const override { return "BoosterTutorial"; }
    void Construct(IRunUpgrades* upgrades) { _booster = upgrades; }
    void Inject(Engine::Container& container) override;
    bool _featureEnabled = true;

    void Refresh();
    void OnEnable() override;

protected:
    void OnSetActive() override;
    void OnSetDeactive() override;

private:
    void OnBoosterStateChange(const BoosterStateChangedEvent& e);
    IRunUpgrades* _booster = nullptr;
    bool _completed = false;
    Engine::Connection _boosterState;
};

} // namespace Frostmere::Tutorials

namespace Frostmere::UI {

struct TutorialWindow {
    TweenWindow* window = nullptr;
    std::string ID;
};

class TutorialManagerUI final : public Engine::Component {
public:
    const char* TypeName() const override { return "TutorialManagerUI"; }
    std::vector<TutorialWindow> _window;
    void Show(const std::string& id);
    void Continue();
    void Awake() override;

private:
    std::vector<Engine::Connection> _connections;
};

} // namespace Frostmere::UI
