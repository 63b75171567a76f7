/*
 * Turns moves, clicks, drags and wheel turns into pointer samples for the UI's event system. Every
 * gesture passes through Send, which carries the button state and the clock from one sample to the
 * next, so the order of calls matters. Clicking by path finds a screen centre first, then sends a
 * click there.
 */
#include "engine/ui/UiTestDriver.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace Engine {

void UiTestDriver::Send(Vector2 point, bool pressed, Vector2 wheel) {
    _ui->Refresh();
    // Simulated time: a click's press and release are 0.05 apart however fast the test runs.
    _time += 0.05;
    _ui->Events().ProcessSample({_pointer, point, pressed, wheel}, _time);
    _pressed = pressed;
}

void UiTestDriver::Move(Vector2 p) { Send(p, _pressed); }
void UiTestDriver::Down(Vector2 p) { Send(p, true); }
void UiTestDriver::Up(Vector2 p) { Send(p, false); }

void UiTestDriver::Click(Vector2 p) {
    Send(p, false);
    Send(p, true);
    Send(p, false);
}

void UiTestDriver::Drag(Vector2 from, Vector2 to, int steps) {
    Send(from, false);
    Send(from, true);
    steps = steps < 1 ? 1 : steps;
    // With 4 steps the samples fall at 0.25, 0.5, 0.75 and 1, so the pointer reaches the end still
    // pressed, before the release.
    for (int i = 1; i <= steps; ++i) Send(glm::mix(from, to, static_cast<float>(i) / steps), true);
    Send(to, false);
}

void UiTestDriver::Scroll(Vector2 p, Vector2 wheel) { Send(p, _pressed, wheel); }

GameObject* UiTestDriver::Find(std::string_view path) const {
    // The driver belongs to the runtime that owns the UI system's scenes.
    SceneManager& scenes = _ui->Runtime().Scenes();
    for (std::size_t i = 0; i < scenes.SceneCount(); ++i)
        if (GameObject* o = scenes.SceneAt(i).Find(path)) return o;
    return nullptr;
}

std::optional<Vector2> UiTestDriver::ScreenCenter(std::string_view path) const {
    _ui->Refresh();
    GameObject* o = Find(path);
    if (!o || !o->ActiveInHierarchy()) return std::nullopt;
    auto* rect = o->GetComponent<RectTransform>();
    if (!rect) return std::nullopt;
    auto corners = rect->WorldCorners();
    return (corners[0] + corners[2]) * 0.5f;
}

GameObject* UiTestDriver::HitAt(Vector2 p) {
    _ui->Refresh();
    return _ui->Raycast(p);
}

bool UiTestDriver::Click(std::string_view path) {
    auto center = ScreenCenter(path);
    if (!center) return false;
    GameObject* target = Find(path);
    GameObject* hit = HitAt(*center);
    // A hit on a descendant or an ancestor of the target also counts as reaching it.
    if (!hit || !(hit == target || hit->IsChildOf(*target) || target->IsChildOf(*hit))) return false;
    Click(*center);
    return true;
}

} // namespace Engine
