#pragma once
// Drives the UI like a player would, for tests and the headless bot: presses, releases,
// clicks and drags at screen points or on objects named by path ("Canvas/Panel/Play"). Every
// call lays the UI out first, so it acts on what the screen shows now.
#include "engine/core/Math.h"

#include <optional>
#include <string_view>

namespace Engine {

class GameObject;
class UiSystem;

class UiTestDriver {
public:
    explicit UiTestDriver(UiSystem& ui, int pointerId = -2) : _ui(&ui), _pointer(pointerId) {}

    void Move(Vector2 screenPoint);
    void Down(Vector2 screenPoint);
    void Up(Vector2 screenPoint);
    void Click(Vector2 screenPoint);
    void Drag(Vector2 from, Vector2 to, int steps = 8);
    void Scroll(Vector2 screenPoint, Vector2 wheel);

    // Clicks the centre of the object; false when it is missing, hidden, or covered by
    // something else that takes the pointer there.
    bool Click(std::string_view path);
    GameObject* Find(std::string_view path) const;
    std::optional<Vector2> ScreenCenter(std::string_view path) const;
    // The object a click at the point would reach first.
    GameObject* HitAt(Vector2 screenPoint);

private:
    void Send(Vector2 point, bool pressed, Vector2 wheel = {0, 0});

    UiSystem* _ui;
    int _pointer;
    bool _pressed = false;
    double _time = 0;
};

} // namespace Engine
